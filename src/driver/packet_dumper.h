#ifndef TARNWICK_DRIVER_PACKET_DUMPER_H_
#define TARNWICK_DRIVER_PACKET_DUMPER_H_

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "driver/packet_input.h"
#include "output/escape.h"
#include "output/output_buffer.h"
#include "output/print.h"
#include "output/short_text.h"
#include "packet/format.h"

// Exit statuses of a run.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // a packet failed, or output was lost
constexpr int kExitUsage = 2;    // no arguments, or an unknown switch

// The one object of a run: it walks the command line, opens each packet in
// turn and dumps it. Every record and buffer is a member, so nothing is
// allocated per packet or per record.
class PacketDumper {
 public:
  explicit PacketDumper(std::FILE* output = stdout) : out(output) {}
  PacketDumper(const PacketDumper&) = delete;
  PacketDumper& operator=(const PacketDumper&) = delete;

  // Handles the arguments after the program's name from left to right.
  void Run(int argc, PathChar** argv);
  // Flushes the output and gives the run's exit status.
  int Finish();

  // Renders one chunk of a message's text, at most kTextChunkSize bytes.
  void RenderTextChunk(PaddedBytes chunk);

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
  // A name from the command line as it is printed: the bytes as given, or on
  // Windows the name in the form the output shows, escaped as EscapedName
  // says. Valid until the next call.
  EscapedName ShownName(const PathChar* name);

  // Packet header check and dump.
  bool ReadPacketHeader();
  void PrintPacketHeader(const PacketHeader& header);

  // The message walk: one record per call; false when the packet is done.
  bool DumpNextMessage();
  bool DumpAddressList(const ShortText<8>& label, std::uint16_t count);
  bool DumpMessageText();
  void PrintMessageHeader(const MessageHeader& header, const MessageStrings& strings);

  // Prints a failure line, marks the run as failed and returns false.
  template <FormatText F, typename... Args>
  bool Fail(Format<F> format, const Args&... args) {
    Print(format, args...);
    failed = true;
    return false;
  }

  bool printText = false;
  bool failed = false;   // some packet could not be dumped whole
  bool misused = false;  // the command line was misused
  PacketHeader packetHeader;
  MessageHeader messageHeader;
  MessageStrings messageStrings;
#ifdef _WIN32
  // A name converted for printing: at most 32767 UTF-16 units, each of
  // which takes at most 4 bytes in any code page, or 10 as the escapes of a
  // C1 control's UTF-8 bytes.
  char shownName[10 * 32768];
#endif
  OutputBuffer out;
  PacketInput input{out};
};

#endif  // TARNWICK_DRIVER_PACKET_DUMPER_H_
