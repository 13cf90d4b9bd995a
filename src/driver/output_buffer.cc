/*
 * Moves buffered output to the stdio stream, in pieces when a text outgrows the buffer.
 */
#include "driver/output_buffer.h"

#include <cassert>
#include <cstring>

char* OutputBuffer::WriteThrough(char* at, const char* text, std::size_t length, std::size_t room) {
  assert(at >= buffer_ + fill_ && at <= limit_);
  fill_ = static_cast<std::size_t>(at - buffer_);
  while (length > 0) {
    // Emptying a full buffer first keeps take above 0, so the loop always advances.
    if (fill_ == kCapacity) Flush();
    std::size_t take = kCapacity - fill_ < length ? kCapacity - fill_ : length;
    std::memcpy(buffer_ + fill_, text, take);
    fill_ += take;
    text += take;
    length -= take;
  }
  return BeginLine(room);
}

void OutputBuffer::Flush() {
  if (fill_ > 0) std::fwrite(buffer_, 1, fill_, stream_);
  fill_ = 0;
  std::fflush(stream_);
  // The error indicator is sticky, so one check covers both fwrite and fflush.
  if (std::ferror(stream_) != 0) lost_ = true;
}

bool OutputBuffer::FinishedCleanly() {
  Flush();
  return std::ferror(stream_) == 0;
}
