#include <cassert>
#include <cerrno>
#include <cstring>

#include "driver/packet_dumper.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <cstdint>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

InputKind KindOfInput(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return InputKind::kRegularFile;
    case S_IFDIR:
      return InputKind::kDirectory;
    default:
      return InputKind::kStream;
  }
}

namespace {

void CloseFile(int fd) {
#ifdef _WIN32
  _close(fd);
#else
  close(fd);
#endif
}

// The platform's file calls, kept to these three. Open is read-only,
// binary, never creates and locks nobody out; anything but a directory may
// be read. The status that checks what was opened gives the size of a
// regular file; anything else has none (-1).
int OpenForReading(const PathChar* path, std::int64_t* size) {
#ifdef _WIN32
  // The exact wide name, with read, write and delete sharing: other
  // programs may go on writing the packet, and rename or delete it, while
  // it is dumped. A directory cannot be opened this way.
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    return -1;
  }
  struct _stat64 info;
  bool known = _fstat64(fd, &info) == 0;
#else
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  bool known = fstat(fd, &info) == 0;
#endif
  // A path whose status cannot be taken fails to open, as a directory does.
  InputKind kind = known ? KindOfInput(info.st_mode) : InputKind::kDirectory;
  if (kind == InputKind::kDirectory) {
    CloseFile(fd);
    return -1;
  }
  *size = kind == InputKind::kRegularFile ? static_cast<std::int64_t>(info.st_size) : -1;
  return fd;
}

// One read request: the number of bytes delivered, 0 at the end of the
// input, negative on an error other than an interruption.
long ReadSome(int fd, unsigned char* buffer, std::size_t count) {
  for (;;) {
#ifdef _WIN32
    long got = _read(fd, buffer, static_cast<unsigned>(count));
#else
    long got = static_cast<long>(read(fd, buffer, count));
#endif
    if (got >= 0 || errno != EINTR) return got;
  }
}

#ifdef _WIN32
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
#endif

}  // namespace

#ifdef _WIN32
EscapedName PacketDumper::ShownName(const wchar_t* name) {
  UINT codePage = NameCodePage();
  int size = static_cast<int>(sizeof(shownName));
  int converted = 0;
  if (codePage != CP_UTF8) {
    // A character the code page lacks becomes '?', never a look-alike
    // ("Ω" is not shown as "O", which names another file).
    converted = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, name, -1, shownName, size, "?",
                                    nullptr);
  }
  if (converted == 0) {
    // UTF-8, and the few code pages that take no flags. An unpaired
    // surrogate, which no keyboard gives, becomes U+FFFD in UTF-8.
    converted = WideCharToMultiByte(codePage, 0, name, -1, shownName, size, nullptr, nullptr);
  }
  // The count includes the terminating zero.
  std::size_t length = converted > 0 ? static_cast<std::size_t>(converted) - 1 : 0;
  return EscapedName{std::string_view(shownName, length)};
}
#else
EscapedName PacketDumper::ShownName(const char* name) { return EscapedName{name}; }
#endif

void PacketDumper::DumpPacket(const PathChar* path) {
  EscapedName shown = ShownName(path);
  if (!OpenPacket(path)) {
    Print("\nCan't open file %s\n"_fmt, shown);
    failed = true;
    return;
  }
  Print("\nReading packet %s\n"_fmt, shown);
  if (ReadPacketHeader()) {
    // Past an accepted header, the dump of an input without a size stops
    // only at the end of the input, or when output is lost and the run
    // ends: the read-ahead takes nothing that a later open in this run
    // would miss.
    exactReads = false;
    while (!out.Lost() && DumpNextMessage()) {
    }
  }
  ClosePacket();
  // A packet's dump reaches the screen whole before the next packet, even
  // when the next one comes slowly through a pipe.
  out.Flush();
}

bool PacketDumper::OpenPacket(const PathChar* path) {
  handle = OpenForReading(path, &fileSize);
  if (handle < 0) return false;
  position = 0;
  inStart = 0;
  inEnd = 0;
  inputEnded = false;
  exactReads = fileSize < 0;
  return true;
}

void PacketDumper::ClosePacket() {
  CloseFile(handle);
  handle = -1;
}

// The bytes kept, moved to end on an alignment boundary, and the rest of
// the largest read leave room for every read that Fill makes: it never asks
// for 0 bytes, which would look like the end of the input.
static_assert(kReadAlignment - 1 + kMaxHeldRead <= kReadAheadSize,
              "the largest read fits after the bytes a refill keeps");

bool PacketDumper::Fill(std::size_t count) {
  // The bytes kept are moved to the start of the buffer so that they end
  // on a kReadAlignment boundary: each read then lands on one, and so, in a
  // regular file, does the offset it reads from.
  std::size_t from = holding ? heldStart : inStart;
  assert(inEnd - inStart < count && inStart - from + count <= kMaxHeldRead);
  if (inputEnded) return false;
  std::size_t kept = inEnd - from;
  std::size_t to = (kReadAlignment - kept % kReadAlignment) % kReadAlignment;
  if (from != to) {
    std::memmove(inBuffer + to, inBuffer + from, kept);
    inStart = to + (inStart - from);
    if (holding) heldStart = to;
    inEnd = to + kept;
  }
  while (inEnd - inStart < count) {
    if (fileSize < 0) out.Flush();
    std::size_t room = exactReads ? count - (inEnd - inStart) : kReadAheadSize - inEnd;
    long got = ReadSome(handle, inBuffer + inEnd, room);
    if (got <= 0) {
      inputEnded = true;
      return false;
    }
    inEnd += static_cast<std::size_t>(got);
  }
  return true;
}

bool PacketDumper::AtEndOfInput() { return inEnd == inStart && !Fill(1); }

bool PacketDumper::ReadStrings(MessageStrings* strings) {
  // A refill moves the bytes it keeps, so where the strings are is known
  // only once all six are read: they follow one another from heldStart,
  // each after its length byte.
  holding = true;
  heldStart = inStart;
  bool complete = true;
  for (std::size_t slot = 0; slot < kStringCount && complete; ++slot) {
    const unsigned char* lengthByte = ReadInPlace(1);
    complete = lengthByte != nullptr;
    if (complete) {
      strings->length[slot] = *lengthByte;
      complete = ReadInPlace(*lengthByte) != nullptr;
    }
  }
  holding = false;
  if (!complete) return false;
  const unsigned char* at = inBuffer + heldStart;
  for (std::size_t slot = 0; slot < kStringCount; ++slot) {
    strings->text[slot] = at + 1;
    at += 1 + strings->length[slot];
  }
  return true;
}
