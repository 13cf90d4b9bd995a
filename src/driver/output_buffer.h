#ifndef TARNWICK_DRIVER_OUTPUT_BUFFER_H_
#define TARNWICK_DRIVER_OUTPUT_BUFFER_H_

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>

// Collects output in a fixed buffer and hands it to a stdio stream in large
// blocks. Every line is written between BeginLine and EndLine: BeginLine
// reserves room for a line, the caller writes the line there, and EndLine
// takes the end of what was written, which must lie within the reservation,
// and adds the newline. Nothing else is written to the buffer between the
// two. Write errors are not reported per call: the stream's error state is
// looked at when the run ends.
class OutputBuffer {
 public:
  // How much output is gathered before it is handed to the stream.
  static constexpr std::size_t kCapacity = std::size_t{256} * 1024;
  // The most room that one BeginLine may ask for.
  static constexpr std::size_t kMaxLineRoom = std::size_t{8} * 1024;
  // Bytes past the end of every reservation that a writer may store into as
  // scratch, such as a block copy that runs past the bytes it means to
  // write, or a pad stored at its field's full width, but that never count
  // as written. The storage holds them after kCapacity, so that they are
  // inside the buffer even after a reservation at its very end, and a store
  // past them is outside it, where a sanitizer sees it.
  static constexpr std::size_t kSpareRoom = 128;

  explicit OutputBuffer(std::FILE* stream) : stream_(stream) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Reserves room bytes for a line and its newline after them.
  // REQUIRES: room is at most kMaxLineRoom.
  char* BeginLine(std::size_t room) {
    assert(room <= kMaxLineRoom);
    if (room + 1 > kCapacity - fill_) Flush();
    Reserve(buffer_ + fill_ + room);
    return buffer_ + fill_;
  }
  // REQUIRES: end is within the line's reservation.
  void EndLine(char* end) {
    assert(end >= buffer_ + fill_ && end <= limit_);
    *end++ = '\n';
    fill_ = static_cast<std::size_t>(end - buffer_);
  }
  // Several whole lines built in place, each with the newline that ends
  // it: BeginLines reserves room for all of them, and EndLines takes the
  // end of the last. REQUIRES: room is at most kMaxLineRoom.
  char* BeginLines(std::size_t room) {
    assert(room <= kMaxLineRoom);
    if (room > kCapacity - fill_) Flush();
    Reserve(buffer_ + fill_ + room);
    return buffer_ + fill_;
  }
  // REQUIRES: end is within the lines' reservation.
  void EndLines(char* end) {
    assert(end >= buffer_ + fill_ && end <= limit_);
    fill_ = static_cast<std::size_t>(end - buffer_);
  }
  // Makes the current line's reservation end room bytes after at, and
  // returns true, if the buffer holds that many and the line's newline
  // after them; returns false, and leaves the reservation as it was, if
  // not. REQUIRES: at is within the line's reservation.
  bool ExtendLine(const char* at, std::size_t room) {
    assert(at >= buffer_ + fill_ && at <= limit_);
    if (room > static_cast<std::size_t>(buffer_ + kCapacity - 1 - at)) return false;
    Reserve(at + room);
    return true;
  }
  // For a text too long for the buffer: keeps the line up to at, writes
  // the text after it in as many blocks as it takes, and goes on with the
  // line where the text ends, reserving room more bytes for it.
  // REQUIRES: at is within the line's reservation; room is at most
  // kMaxLineRoom.
  char* WriteThrough(char* at, const char* text, std::size_t length, std::size_t room);
  // Appends a text of any length to the line at at, with room for room
  // more bytes after it: copied in place where the buffer has room for
  // both, written through where not. Gives where the line goes on.
  // REQUIRES: as for WriteThrough.
  char* Append(char* at, const char* text, std::size_t length, std::size_t room) {
    if (!ExtendLine(at, length + room)) return WriteThrough(at, text, length, room);
    std::memcpy(at, text, length);
    return at + length;
  }

  // Writes what is buffered to the stream and flushes the stream.
  void Flush();
  // Flushes, then tells whether every write to the stream succeeded.
  bool FinishedCleanly();
  // True once a flush found the stream in error: nothing more will arrive.
  bool Lost() const { return lost_; }

 private:
  // Remembers where the current reservation ends, for the asserts alone: a
  // build without them spends no store on it.
  void Reserve([[maybe_unused]] const char* limit) {
#ifndef NDEBUG
    limit_ = limit;
#endif
  }

  std::FILE* stream_;
  bool lost_ = false;
  std::size_t fill_ = 0;
  // The end of the current reservation, newline aside; kept only where
  // asserts are on.
  [[maybe_unused]] const char* limit_ = buffer_;
  char buffer_[kCapacity + kSpareRoom];
};

#endif  // TARNWICK_DRIVER_OUTPUT_BUFFER_H_
