#include "driver/packet_dumper.h"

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
  bool outputWritten = out.FinishedCleanly();
  if (failed || !outputWritten) return kExitFailure;
  if (misused) return kExitUsage;
  return kExitOk;
}
