#ifndef TARNWICK_DRIVER_OUTPUT_BUFFER_H_
#define TARNWICK_DRIVER_OUTPUT_BUFFER_H_

#include <cstddef>
#include <cstdio>

// Collects output in a fixed buffer and hands it to a stdio stream in large
// blocks. Every line is written between BeginLine and EndLine: BeginLine
// gives room for a line, the caller writes the line there, and EndLine
// takes the end of what was written and adds the newline. Nothing else is
// written to the buffer between the two. Write errors are not reported per
// call: the stream's error state is looked at when the run ends.
class OutputBuffer {
 public:
  // How much output is gathered before it is handed to the stream.
  static constexpr std::size_t kCapacity = std::size_t{256} * 1024;
  // The most room that one BeginLine may ask for.
  static constexpr std::size_t kMaxLineRoom = std::size_t{8} * 1024;
  // Bytes after every reservation that a writer may store into as scratch, never written out.
  static constexpr std::size_t kSpareRoom = 128;

  explicit OutputBuffer(std::FILE* stream) : stream_(stream) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // REQUIRES: room is at most kMaxLineRoom.
  char* BeginLine(std::size_t room) {
    if (room + 1 > kCapacity - fill_) Flush();
    return buffer_ + fill_;
  }
  void EndLine(char* end) {
    *end++ = '\n';
    fill_ = static_cast<std::size_t>(end - buffer_);
  }
  // Several whole lines built in place, each with the newline that ends
  // it: BeginLines gives room for all of them, and EndLines takes the end
  // of the last. REQUIRES: room is at most kMaxLineRoom.
  char* BeginLines(std::size_t room) {
    if (room > kCapacity - fill_) Flush();
    return buffer_ + fill_;
  }
  void EndLines(char* end) { fill_ = static_cast<std::size_t>(end - buffer_); }
  // The room from at, within the current line, that is left after keeping
  // one byte for its newline.
  std::size_t RoomFrom(const char* at) const {
    return static_cast<std::size_t>(buffer_ + kCapacity - 1 - at);
  }
  // For a text too long for the line's room: keeps the line up to at,
  // writes the text after it in as many blocks as it takes, and goes on
  // with the line where the text ends, with room for room more bytes.
  char* WriteThrough(char* at, const char* text, std::size_t length, std::size_t room);

  // Writes what is buffered to the stream and flushes the stream.
  void Flush();
  // Flushes, then tells whether every write to the stream succeeded.
  bool FinishedCleanly();
  // True once a flush found the stream in error: nothing more will arrive.
  bool Lost() const { return lost_; }

 private:
  std::FILE* stream_;
  bool lost_ = false;
  std::size_t fill_ = 0;
  char buffer_[kCapacity];
};

#endif  // TARNWICK_DRIVER_OUTPUT_BUFFER_H_
