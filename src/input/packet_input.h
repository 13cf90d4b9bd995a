#ifndef TARNWICK_INPUT_PACKET_INPUT_H_
#define TARNWICK_INPUT_PACKET_INPUT_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "input/padded_bytes.h"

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

// The open packet file, read through a read-ahead buffer. Every read is of
// an exact count and adds it to the position, whether or not it succeeds; a
// read that falls short prints nothing, and what did arrive is gone.
class PacketInput {
 public:
  // How much of a packet is read at a time, where it is a regular file.
  static constexpr std::size_t kReadAheadSize = std::size_t{256} * 1024;
  // The most that a read asks for, with the bytes that a hold keeps before
  // it: a small part of the read-ahead buffer, so that a refill always has
  // room to read into after the bytes it keeps.
  static constexpr std::size_t kMaxHeld = std::size_t{2} * 1024;

  // beforeWait is called before each read that may wait for a writer.
  explicit PacketInput(std::function<void()> beforeWait) : beforeWait_(std::move(beforeWait)) {}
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
  // read; nothing when the read falls short. REQUIRES: count, with the bytes
  // a hold keeps before it, is at most kMaxHeld.
  std::optional<PaddedBytes> Read(std::size_t count) {
    position_ += static_cast<std::int64_t>(count);
    if (end_ - start_ < count && !Fill(count)) {
      start_ = end_;
      return std::nullopt;
    }
    start_ += count;
    return buffer_.Bytes(start_ - count, count);
  }
  // How many refills there were. Bytes that a read gave stay where they are,
  // unchanged, for as long as this stays the same.
  std::uint64_t refills() const { return refills_; }
  // The next count bytes where the read-ahead buffer holds all of them
  // already, of any count, left unread; nothing where a refill would have
  // to come first.
  std::optional<PaddedBytes> Ahead(std::size_t count) const {
    if (end_ - start_ < count) return std::nullopt;
    return buffer_.Bytes(start_, count);
  }
  // The same bytes, read; nothing, and nothing read, where a refill would
  // have to come first.
  std::optional<PaddedBytes> ReadHeld(std::size_t count) {
    std::optional<PaddedBytes> bytes = Ahead(count);
    if (bytes) {
      position_ += static_cast<std::int64_t>(count);
      start_ += count;
    }
    return bytes;
  }
  // The same bytes copied into buffer.
  bool ReadBytes(void* buffer, std::size_t count) {
    std::optional<PaddedBytes> bytes = Read(count);
    if (bytes && count > 0) std::memcpy(buffer, bytes->data(), count);
    return bytes.has_value();
  }
  // Keeps every byte read from its start on in the read-ahead buffer,
  // through every refill, for as long as it lives. A refill moves the bytes
  // it keeps, so where they are is known only once the last is read.
  class Hold {
   public:
    explicit Hold(PacketInput& input) : input_(input) {
      assert(!input_.holding_ && "one hold at a time");
      input_.holding_ = true;
      input_.heldStart_ = input_.start_;
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { input_.holding_ = false; }
    // Every byte read since the hold began, valid until the next read.
    PaddedBytes Bytes() const {
      return input_.buffer_.Bytes(input_.heldStart_, input_.start_ - input_.heldStart_);
    }

   private:
    PacketInput& input_;
  };

 private:
  static constexpr std::size_t kReadAlignment = 64;

  // Makes count bytes available, unless the input ends or fails first.
  // REQUIRES: fewer than count are there.
  bool Fill(std::size_t count);

  std::function<void()> beforeWait_;
  int handle_ = -1;
  std::int64_t fileSize_ = 0;  // -1 when it is no regular file (a pipe)
  std::int64_t position_ = 0;
  // Bytes [start_, end_) are read and not yet consumed; while holding, a
  // refill keeps those from heldStart_ on too.
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool holding_ = false;
  std::size_t heldStart_ = 0;
  std::uint64_t refills_ = 0;
  bool ended_ = false;  // a read met the end of the input or an error
  bool exactReads_ = false;
  // Each read lands on a kReadAlignment boundary, for the system's copy.
  alignas(kReadAlignment) PaddedBuffer<kReadAheadSize> buffer_;
};

#endif  // TARNWICK_INPUT_PACKET_INPUT_H_
