#ifndef TARNWICK_OUTPUT_OUTPUT_BUFFER_H_
#define TARNWICK_OUTPUT_OUTPUT_BUFFER_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

class LineWriter;

// Collects output in a fixed buffer and writes it out in large blocks.
// Lines are written through the LineWriter that Reserve gives, one at a
// time. The first write error loses all output after it.
class OutputBuffer {
 public:
  // How much output is gathered before it is handed to the stream: a file
  // takes one large write for less than several small ones (doc/benchmark.md).
  static constexpr std::size_t kCapacity = std::size_t{256} * 1024;
  // The size a pipe that the output goes into is grown to, where the system
  // lets it be: room for one whole write while the reader still has the one
  // before to take, so that neither waits for the other.
  static constexpr std::size_t kPipeSize = 2 * kCapacity;
  // The most room that one reservation may ask for.
  static constexpr std::size_t kMaxRoom = std::size_t{8} * 1024;
  // Bytes past the end of every reservation that a writer may store into as
  // scratch (a block copy that runs past its bytes, a pad stored at its
  // field's full width) but that never count as written. They follow
  // kCapacity, so that a store past them is outside, where a sanitizer sees.
  static constexpr std::size_t kSpareRoom = 128;

  // Grows stream's pipe, if it is one, to kPipeSize.
  explicit OutputBuffer(std::FILE* stream);
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Room for room bytes of whole lines, their newlines included.
  // REQUIRES: room is at most kMaxRoom.
  LineWriter Reserve(std::size_t room);

  // Writes out what is buffered.
  void Flush();
  // Flushes, then tells whether all output was written.
  bool FinishedCleanly();
  // True once a write failed: nothing more will arrive.
  bool Lost() const { return error_ != 0; }
  // How many times the buffer was emptied: what it holds stays where it is
  // while this stays the same.
  std::uint64_t Flushes() const { return flushes_; }
  // The system's error number of the failed write.
  int error() const { return error_; }

 private:
  friend class LineWriter;
  // Keeps the buffer up to at, writes text after it in as many blocks as it
  // takes, and gives where the line goes on, with room for rest more bytes.
  char* WriteThrough(char* at, std::string_view text, std::size_t rest);

  std::FILE* stream_;
  int error_ = 0;
  std::size_t fill_ = 0;
  std::uint64_t flushes_ = 0;
  char buffer_[kCapacity + kSpareRoom];
};

// Writes into the room that OutputBuffer::Reserve set aside, from a position
// of its own, which it hands back to the buffer when it goes. The asserts
// check that each append ends within the room.
class LineWriter {
 public:
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;
  ~LineWriter() { out_.fill_ = static_cast<std::size_t>(at_ - out_.buffer_); }

  // A text that the room counted.
  void Append(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
    assert(at_ <= limit_);
  }
  // write(at) writes from at within the room, and may store kSpareRoom
  // bytes past it as scratch; it returns the end of what it wrote.
  template <typename Writer>
  void Write(Writer write) {
    at_ = write(at_);
    assert(at_ <= limit_);
  }
  // Where the next byte goes.
  const char* Position() const { return at_; }
  // Copies the bytes [from, end) written earlier, which the buffer holds
  // while its Flushes() stays the same. REQUIRES: it stayed the same since
  // they were written.
  void AppendWritten(const char* from, const char* end) {
    assert(out_.buffer_ <= from && from <= end && end <= at_);
    std::memcpy(at_, from, static_cast<std::size_t>(end - from));
    at_ += end - from;
    assert(at_ <= limit_);
  }
  // A text of any length, and room for rest more bytes after it: copied in
  // place where the buffer holds both, else written through it in blocks.
  // REQUIRES: rest <= kMaxRoom.
  void AppendAnyLength(std::string_view text, std::size_t rest) {
    assert(rest <= OutputBuffer::kMaxRoom);
    if (text.size() + rest >
        static_cast<std::size_t>(out_.buffer_ + OutputBuffer::kCapacity - at_)) {
      at_ = out_.WriteThrough(at_, text, rest);
    } else {
      std::memcpy(at_, text.data(), text.size());
      at_ += text.size();
    }
    limit_ = at_ + rest;
    assert(limit_ <= out_.buffer_ + OutputBuffer::kCapacity);
  }

 private:
  friend class OutputBuffer;
  LineWriter(OutputBuffer& out, std::size_t room)
      : out_(out), at_(out.buffer_ + out.fill_), limit_(at_ + room) {}

  OutputBuffer& out_;
  char* at_;
  char* limit_;
};

inline LineWriter OutputBuffer::Reserve(std::size_t room) {
  assert(room <= kMaxRoom);
  if (room > kCapacity - fill_) Flush();
  return LineWriter(*this, room);
}

#endif  // TARNWICK_OUTPUT_OUTPUT_BUFFER_H_
