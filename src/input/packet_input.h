#ifndef TARNWICK_INPUT_PACKET_INPUT_H_
#define TARNWICK_INPUT_PACKET_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "input/padded_bytes.h"
#include "output/output_buffer.h"
#include "packet/format.h"

// The characters of a command-line argument: on Windows the wide string the
// system passes, so that a name is never narrowed to a code page on its way
// in; elsewhere the bytes the process received.
#ifdef _WIN32
using PathChar = wchar_t;
#else
using PathChar = char;
#endif

// What an opened path is, from its status's file type bits. Only a regular
// file has a size to go by; a directory is no packet; all else (a pipe, a
// device, a socket) is read until its input ends, since a seek on it may
// seem to succeed and tell nothing.
enum class InputKind { kRegularFile, kDirectory, kStream };
InputKind KindOfInput(unsigned mode);

// The six strings of a record, where the read-ahead buffer holds them, each
// the bytes after its length byte (a string may itself hold zero bytes).
// Each is PaddedBytes, so that a block may be read from a string's start
// past its end. Only the input makes them, and they stay valid until its
// next read.
class MessageStrings {
 public:
  PaddedBytes Text(std::size_t slot) const { return PaddedBytes(text_[slot], length_[slot]); }

 private:
  friend class PacketInput;
  MessageStrings() = default;
  // Takes six strings that follow one another from the first of bytes on,
  // each after its length byte, and gives the bytes they occupy, their
  // length bytes included. REQUIRES: they lie within bytes.
  std::size_t LayOut(PaddedBytes bytes);

  const unsigned char* text_[kStringCount] = {};
  std::uint8_t length_[kStringCount] = {};
};

// The open packet file, read through a read-ahead buffer. Every read is of
// an exact count and adds it to the position, whether or not it succeeds; a
// read that falls short prints nothing, and what did arrive is gone.
class PacketInput {
 public:
  // How much of a packet is read at a time, where it is a regular file.
  static constexpr std::size_t kReadAheadSize = std::size_t{256} * 1024;
  // The most that one read asks for: the six strings of a record, each a
  // length byte and up to 255 bytes, which are held until the last is read.
  static constexpr std::size_t kMaxRead = kStringCount * (1 + 255);

  // pending is written out before each read that may wait for a writer.
  explicit PacketInput(OutputBuffer& pending) : pending_(pending) {}
  PacketInput(const PacketInput&) = delete;
  PacketInput& operator=(const PacketInput&) = delete;

  // Takes the size and sets the position to 0; false when the path cannot
  // be opened as a file.
  bool Open(const PathChar* path);
  void Close();

  // The bytes asked for since the open: while every read succeeds, the
  // offset of the next byte.
  std::int64_t position() const { return position_; }
  // True when a record start finds no byte left: a file at or past the size
  // it had at the open, or an input without one whose end a read meets.
  bool AtEnd();
  // An input without a size is read exactly, no byte past what each read
  // asks for, until this is called: a packet header that is rejected then
  // leaves the input just past it, for whatever opens the same pipe next.
  void ReadAhead() { exactReads_ = false; }

  // The bytes where the read-ahead buffer holds them, valid until the next
  // read; nothing when the read falls short. REQUIRES: count <= kMaxRead.
  std::optional<PaddedBytes> Read(std::size_t count) {
    position_ += static_cast<std::int64_t>(count);
    if (end_ - start_ < count && !Fill(count)) {
      start_ = end_;
      return std::nullopt;
    }
    start_ += count;
    return buffer_.Bytes(start_ - count, count);
  }
  // The same bytes where the read-ahead buffer holds all of them already,
  // of any count; nothing, and nothing read, where a refill would have to
  // come first.
  std::optional<PaddedBytes> ReadHeld(std::size_t count) {
    if (end_ - start_ < count) return std::nullopt;
    position_ += static_cast<std::int64_t>(count);
    start_ += count;
    return buffer_.Bytes(start_ - count, count);
  }
  // The same bytes copied into buffer.
  bool ReadBytes(void* buffer, std::size_t count) {
    std::optional<PaddedBytes> bytes = Read(count);
    if (bytes && count > 0) std::memcpy(buffer, bytes->data(), count);
    return bytes.has_value();
  }
  // The six strings of a record, each a length byte and that many bytes,
  // left where the read-ahead buffer holds them, valid until the next read;
  // nothing when one falls short, and the strings after it are not read.
  const MessageStrings* ReadStrings();

 private:
  static constexpr std::size_t kReadAlignment = 64;

  // Makes count bytes available, unless the input ends or fails first.
  // REQUIRES: fewer than count are there.
  bool Fill(std::size_t count);

  OutputBuffer& pending_;
  int handle_ = -1;
  std::int64_t fileSize_ = 0;  // -1 when it is no regular file (a pipe)
  std::int64_t position_ = 0;
  // Bytes [start_, end_) are read and not yet consumed; while holding, a
  // refill keeps those from heldStart_ on too.
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool holding_ = false;
  std::size_t heldStart_ = 0;
  bool ended_ = false;  // a read met the end of the input or an error
  bool exactReads_ = false;
  MessageStrings strings_;  // the last that ReadStrings gave
  // Each read lands on a kReadAlignment boundary, for the system's copy.
  alignas(kReadAlignment) PaddedBuffer<kReadAheadSize> buffer_;
};

#endif  // TARNWICK_INPUT_PACKET_INPUT_H_
