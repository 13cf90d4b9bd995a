#include "driver/packet_dumper.h"

#include <cstdio>
#include <cstring>

#include "driver/shown_name.h"
#include "dump/packet_walk.h"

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
