#ifndef TARNWICK_DRIVER_PACKET_DUMPER_H_
#define TARNWICK_DRIVER_PACKET_DUMPER_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "driver/print.h"
#include "dump/escape.h"
#include "packet/format.h"

// Exit statuses of a run.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // a packet failed, or output was lost
constexpr int kExitUsage = 2;    // no arguments, or an unknown switch

// A message's text is read and rendered in chunks of this many bytes, the
// last one shorter.
constexpr std::size_t kTextChunkSize = 1000;

// The length of the next chunk of a text with `left` bytes to come: no
// longer than a chunk, whatever is left.
class TextChunkLength {
 public:
  explicit constexpr TextChunkLength(std::uint32_t left)
      : value_(left < kTextChunkSize ? left : std::uint32_t{kTextChunkSize}) {}
  constexpr std::uint32_t value() const { return value_; }

 private:
  std::uint32_t value_;
};

// How much of a packet is read at a time, where it is a regular file.
constexpr std::size_t kReadAheadSize = std::size_t{256} * 1024;
// Bytes after the read-ahead buffer's end that no read fills, so that a
// block copy or a 16-byte load from anywhere in the buffer may read past
// the end of what it needs. What they hold means nothing: they stay zero,
// as the rest of the buffer is until a read fills it.
constexpr std::size_t kReadSpare = 128;
// The most bytes that a refill is asked to have in the buffer at once: the
// six strings of a record, each a length byte and up to 255 bytes, held
// while the last is read. Every other read is a text chunk or less.
constexpr std::size_t kMaxHeldRead = kStringCount * (1 + 255);
static_assert(kTextChunkSize <= kMaxHeldRead, "no text chunk is larger than the held strings");
// The boundary that every read into the read-ahead buffer starts on, for
// the system's copy into it.
constexpr std::size_t kReadAlignment = 64;

// The characters of a command-line argument: on Windows the wide string the
// system passes, so that a name is never narrowed to a code page on its way
// in; elsewhere the bytes the process received.
#ifdef _WIN32
using PathChar = wchar_t;
#else
using PathChar = char;
#endif

// What an opened path is, from the file type bits of its status (st_mode).
// Only a regular file has a size to go by. A directory is no packet. All
// else (a pipe, a device, a socket) is read until its input ends, since a
// seek on it may seem to succeed and tell nothing.
enum class InputKind { kRegularFile, kDirectory, kStream };
InputKind KindOfInput(unsigned mode);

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
  void Run(int argc, PathChar** argv);
  void PrintUsage();
  // Dumps one packet file; reports its own failures.
  void DumpPacket(const PathChar* path);
  // Flushes the output and gives the run's exit status.
  int Finish();

  // Opening and closing a packet file. OpenPacket takes the size and sets
  // position to 0; it returns false when the path cannot be opened as a file.
  bool OpenPacket(const PathChar* path);
  void ClosePacket();
  // A name from the command line as it is printed: the bytes as given, or on
  // Windows the name in the form the output shows, each byte below 0x20
  // escaped. Valid until the next call.
  EscapedName ShownName(const PathChar* name);

  // Exact-count reads from the open packet; they print nothing. ReadInPlace
  // is the one read: it adds the whole count to position, whether or not the
  // read succeeds, and keeps reading until it has count bytes, the end of
  // the input or an error. It leaves the bytes in the read-ahead buffer and
  // returns where they are, valid until the next read, with kReadSpare
  // bytes after them that may be read; null when the read falls short.
  // ReadBytes copies them out. ReadStrings reads the six strings of a
  // record, each a length byte and that many bytes, in order, and stops at
  // the first that falls short; it leaves all six where the read-ahead
  // buffer holds them, valid until the next read.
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
  bool ReadBytes(void* buffer, std::int32_t count) {
    const unsigned char* bytes = ReadInPlace(count);
    if (bytes == nullptr) return false;
    if (count > 0) std::memcpy(buffer, bytes, static_cast<std::size_t>(count));
    return true;
  }
  bool ReadStrings(MessageStrings* strings);
  std::int64_t Position() const { return position; }

  // Packet header check and dump.
  bool ReadPacketHeader();
  void PrintPacketHeader(const PacketHeader& header);

  // The message walk: one record per call; false when the packet is done.
  bool DumpNextMessage();
  bool DumpAddressList(std::string_view label, std::uint16_t count);
  bool DumpMessageText();
  void PrintMessageHeader(const MessageHeader& header, const MessageStrings& strings);
  void RenderTextChunk(const unsigned char* chunk, TextChunkLength length);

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
  // the input ends or fails first. Before each read from an input that is
  // not a regular file, which may wait for its writer, the output so far is
  // flushed. Under exactReads it asks for no byte beyond count.
  // REQUIRES: fewer than count are there, and count together with the
  // bytes held before inStart is at most kMaxHeldRead.
  bool Fill(std::size_t count);
  // True when a record start finds no byte left in the input.
  bool AtEndOfInput();

  bool printText = false;
  std::int32_t handle = -1;
  std::int64_t fileSize = 0;  // -1 when it is no regular file (a pipe)
  std::int64_t position = 0;
  PacketHeader packetHeader;
  MessageHeader messageHeader;
  MessageStrings messageStrings;

  bool failed = false;   // some packet could not be dumped whole
  bool misused = false;  // the command line was misused
  // Read-ahead of the open packet: bytes [inStart, inEnd) are read from the
  // file and not yet consumed; inputEnded is set once a read meets the end
  // of the input or an error. exactReads holds while the packet header of
  // an input without a size is read: a header it rejects then leaves the
  // input just past the header, for whatever opens the same pipe next.
  // While holding, as ReadStrings does, a refill keeps the bytes from
  // heldStart on as well, consumed or not.
  std::size_t inStart = 0;
  std::size_t inEnd = 0;
  bool holding = false;
  std::size_t heldStart = 0;
  bool inputEnded = false;
  bool exactReads = false;
  alignas(kReadAlignment) unsigned char inBuffer[kReadAheadSize + kReadSpare] = {};
#ifdef _WIN32
  // A name converted for printing: at most 32767 UTF-16 units, each of
  // which takes at most 4 bytes in any code page.
  char shownName[4 * 32768];
#endif
  OutputBuffer out;
};

#endif  // TARNWICK_DRIVER_PACKET_DUMPER_H_
