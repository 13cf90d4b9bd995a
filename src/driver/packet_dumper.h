#ifndef TARNWICK_DRIVER_PACKET_DUMPER_H_
#define TARNWICK_DRIVER_PACKET_DUMPER_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "driver/print.h"
#include "packet/format.h"

// Exit statuses of a run.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // a packet failed, or output was lost
constexpr int kExitUsage = 2;    // no arguments, or an unknown switch

constexpr std::int32_t kTextChunkSize = 1000;

// The one object of a run: it walks the command line, opens each packet in
// turn and dumps it. Every record and buffer is a member, so nothing is
// allocated per packet or per record.
class PacketDumper {
 public:
  PacketDumper() : PacketDumper(stdout) {}
  explicit PacketDumper(std::FILE* output) : out(output) {}
  PacketDumper(const PacketDumper&) = delete;
  PacketDumper& operator=(const PacketDumper&) = delete;

  // Handles the arguments after the program's name from left to right.
  void Run(int argc, char** argv);
  void PrintUsage();
  // Dumps one packet file; reports its own failures.
  void DumpPacket(const char* path);
  // Flushes the output and gives the run's exit status.
  int Finish();

  // Opening and closing a packet file. OpenPacket takes the size and sets
  // position to 0; it returns false when the path cannot be opened as a file.
  bool OpenPacket(const char* path);
  void ClosePacket();

  // Exact-count reads from the open packet; they print nothing. ReadInPlace
  // is the one read: it adds the whole count to position, whether or not the
  // read succeeds, and keeps reading until it has count bytes, the end of
  // the input or an error. It leaves the bytes in the read-ahead buffer and
  // returns where they are, valid until the next read; null when the read
  // falls short. ReadBytes copies them out; ReadString reads a length byte
  // and that many bytes into buffer, terminates them and stores the length
  // byte.
  const unsigned char* ReadInPlace(std::int32_t count) {
    position += count;
    std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
    if (inEnd - inStart < wanted && !Fill(wanted)) {
      // As with a single short read, what did arrive is consumed and gone.
      inStart = inEnd;
      return nullptr;
    }
    const unsigned char* bytes = inBuffer + inStart;
    inStart += wanted;
    return bytes;
  }
  bool ReadBytes(void* buffer, std::int32_t count);
  bool ReadString(unsigned char* buffer, std::int32_t capacity, std::uint8_t* length);
  std::int64_t Position() const { return position; }

  // Packet header check and dump.
  bool ReadPacketHeader();
  void PrintPacketHeader(const PacketHeader& header);

  // The message walk: one record per call; false when the packet is done.
  bool DumpNextMessage();
  bool DumpAddressList(const char* label, std::uint16_t count);
  bool DumpMessageText();
  void PrintMessageHeader(const MessageHeader& header, const MessageStrings& strings);
  void RenderTextChunk(const unsigned char* chunk, std::uint32_t length);

  // Writes one line: the format, one of the program's literals with the
  // suffix _fmt, with its arguments, then a newline.
  template <FormatText F, typename... Args>
  void Print(Format<F> format, const Args&... args) {
    PrintLine(out, format, args...);
  }

 private:
  // Prints a failure line, marks the run as failed and returns false.
  template <FormatText F, typename... Args>
  bool Fail(Format<F> format, const Args&... args) {
    Print(format, args...);
    failed = true;
    return false;
  }
  // Makes at least count bytes available in the read-ahead buffer, unless
  // the input ends or fails first. REQUIRES: fewer than count are there.
  bool Fill(std::size_t count);
  // True when a record start finds no byte left in the input.
  bool AtEndOfInput();

  bool printText = false;
  std::int32_t handle = -1;
  std::int64_t fileSize = 0;  // -1 when the input cannot seek (a pipe)
  std::int64_t position = 0;
  PacketHeader packetHeader;
  MessageHeader messageHeader;
  MessageStrings messageStrings;

  bool failed = false;   // some packet could not be dumped whole
  bool misused = false;  // the command line was misused
  // Read-ahead of the open packet: bytes [inStart, inEnd) are read from the
  // file and not yet consumed; inputEnded is set once a read meets the end
  // of the input or an error.
  std::size_t inStart = 0;
  std::size_t inEnd = 0;
  bool inputEnded = false;
  unsigned char inBuffer[64 * 1024];
  OutputBuffer out;
};

#endif  // TARNWICK_DRIVER_PACKET_DUMPER_H_
