#include "driver/packet_dumper.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "dump/packet_walk.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#endif

void PacketDumper::Run(int argc, PathChar** argv) {
  if (argc < 2) {
    PrintUsage();
    misused = true;
    return;
  }
  // Once the output is lost (a closed pipe, a full disk) nothing more can
  // be shown, so the rest of the command line is left alone.
  for (int i = 1; i < argc && !out.Lost(); ++i) {
    const PathChar* arg = argv[i];
    if (arg[0] != '-') {
      DumpPacket(arg);
    } else if (arg[1] == 't') {
      // "-t" turns the text on, "-t-" off; nothing after that is looked at.
      printText = arg[2] != '-';
    } else {
      Print("\nUnknown switch: %s"_fmt, ShownName(arg));
      misused = true;
    }
  }
}

void PacketDumper::PrintUsage() {
  Print("\nUsage: tarnwick [-t] pktname pktname ...\n   -t  Print message text\n"_fmt);
}

int PacketDumper::Finish() {
  if (!out.FinishedCleanly()) {
    // Standard output is what failed, so the reason goes to standard
    // error; should that fail too, nothing more is tried.
    std::fprintf(stderr, "tarnwick: can't write standard output: %s\n", std::strerror(out.error()));
    return kExitFailure;
  }
  if (failed) return kExitFailure;
  return misused ? kExitUsage : kExitOk;
}

void PacketDumper::DumpPacket(const PathChar* path) {
  EscapedName shown = ShownName(path);
  // An open may wait, as that of a named pipe does for its writer: what
  // came before it is shown first. Should that find the output lost, the
  // run ends here, and the path is never opened: a pipe keeps its bytes,
  // and an open that would wait for a writer is not made.
  out.Flush();
  if (out.Lost()) return;
  if (!input.Open(path)) {
    Print("\nCan't open file %s\n"_fmt, shown);
    failed = true;
    return;
  }
  Print("\nReading packet %s\n"_fmt, shown);
  if (!DumpOpenPacket(input, out, printText)) failed = true;
  input.Close();
  // A packet's dump reaches the screen whole before the next packet, even
  // when the next one comes slowly through a pipe.
  out.Flush();
}

#ifdef _WIN32
namespace {

// Names are printed in the code page the output is shown in: the console's
// output code page where standard output, the program's one output, is a
// console window, and UTF-8 where it is a file or a pipe.
UINT NameCodePage() {
  static const UINT codePage = [] {
    DWORD mode = 0;
    HANDLE output = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
    return GetConsoleMode(output, &mode) != 0 ? GetConsoleOutputCP() : UINT{CP_UTF8};
  }();
  return codePage;
}

}  // namespace

// DEL and the C1 controls are shown as the escapes of their UTF-8 bytes,
// since in a console's code page the bytes 0x7F to 0x9F may be letters; the
// runs between them are converted. (A run of none converts to nothing.)
EscapedName PacketDumper::ShownName(const wchar_t* name) {
  UINT codePage = NameCodePage();
  char* at = shownName;
  for (const wchar_t* next = name;; ++next) {
    const wchar_t* run = next;
    while (*next != 0 && (*next < 0x7F || *next > 0x9F)) ++next;
    int count = static_cast<int>(next - run);
    int size = static_cast<int>(shownName + sizeof(shownName) - at);
    int converted = 0;
    if (codePage != CP_UTF8) {
      // A character the code page lacks becomes '?', never a look-alike
      // ("Ω" is not shown as "O", which names another file).
      converted =
          WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, run, count, at, size, "?", nullptr);
    }
    if (converted == 0) {
      // UTF-8, and the few code pages that take no flags. An unpaired
      // surrogate, which no keyboard gives, becomes U+FFFD in UTF-8.
      converted = WideCharToMultiByte(codePage, 0, run, count, at, size, nullptr, nullptr);
    }
    at += converted;
    if (*next == 0) break;
    if (*next > 0x7F) at = AppendHighEscape(at, 0xC2);
    at = AppendHighEscape(at, static_cast<unsigned char>(*next));
  }
  return EscapedName{std::string_view(shownName, static_cast<std::size_t>(at - shownName)), false};
}
#else
EscapedName PacketDumper::ShownName(const char* name) { return EscapedName{name}; }
#endif
