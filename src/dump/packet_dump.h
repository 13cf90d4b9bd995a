#ifndef TARNWICK_DUMP_PACKET_DUMP_H_
#define TARNWICK_DUMP_PACKET_DUMP_H_

#include <cstdint>

#include "input/packet_input.h"
#include "output/output_buffer.h"
#include "output/print.h"
#include "output/short_text.h"
#include "packet/format.h"

// The dump of one open packet: its header, checked and shown, then its
// records one by one, read from the input and printed to the output it is
// built on. It holds the records, each overwritten by the next read.
class PacketDump {
 public:
  PacketDump(PacketInput& packet, OutputBuffer& output) : input(packet), out(output) {}
  PacketDump(const PacketDump&) = delete;
  PacketDump& operator=(const PacketDump&) = delete;

  // Dumps the packet from its header to its end, each record's text too
  // where printText is set. False when it could not be dumped whole, after
  // the line that says which part could not be read.
  bool Dump(bool printText);

 private:
  bool ReadPacketHeader();
  // One record per call; false when the packet is done.
  bool DumpNextMessage(bool printText);
  bool DumpAddressList(const ShortText<8>& label, std::uint16_t count);
  bool DumpMessageText(bool printText);

  // Prints a failure line, marks the packet as failed and returns false.
  template <FormatText F, typename... Args>
  bool Fail(Format<F> format, const Args&... args) {
    PrintLine(out, format, args...);
    failed = true;
    return false;
  }

  PacketInput& input;
  OutputBuffer& out;
  bool failed = false;
  PacketHeader packetHeader;
  MessageHeader messageHeader;
};

// The blocks of a packet's header and of a record's header, as lines.
void PrintPacketHeader(OutputBuffer& out, const PacketHeader& header);
void PrintMessageHeader(OutputBuffer& out, const MessageHeader& header,
                        const MessageStrings& strings);

#endif  // TARNWICK_DUMP_PACKET_DUMP_H_
