#ifndef TARNWICK_DRIVER_PACKET_DUMPER_H_
#define TARNWICK_DRIVER_PACKET_DUMPER_H_

#include <cstdio>

#include "input/packet_input.h"
#include "output/output_buffer.h"
#include "output/print.h"

// Exit statuses of a run.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // a packet failed, or output was lost
constexpr int kExitUsage = 2;    // no arguments, or an unknown switch

// The one object of a run: it walks the command line, opens each packet in
// turn, has it dumped, and closes it. The output and the input are members,
// so nothing is allocated per packet or per record.
class PacketDumper {
 public:
  explicit PacketDumper(std::FILE* output = stdout) : out(output) {}
  PacketDumper(const PacketDumper&) = delete;
  PacketDumper& operator=(const PacketDumper&) = delete;

  // Handles the arguments after the program's name from left to right.
  void Run(int argc, PathChar** argv);
  // Flushes the output and gives the run's exit status.
  int Finish();

  // Writes one line: the format, a literal with the suffix _fmt, with its
  // arguments, then a newline.
  template <FormatText F, typename... Args>
  [[gnu::always_inline]] void Print(Format<F> format, const Args&... args) {
    PrintLine(out, format, args...);
  }

 private:
  void PrintUsage();
  // Dumps one packet file; reports its own failures.
  void DumpPacket(const PathChar* path);

  bool printText = false;
  bool failed = false;   // some packet could not be dumped whole
  bool misused = false;  // the command line was misused
  OutputBuffer out;
  // A read that may wait, as one from a pipe does for its writer, shows
  // what came before it first.
  PacketInput input{[this] { out.Flush(); }};
};

#endif  // TARNWICK_DRIVER_PACKET_DUMPER_H_
