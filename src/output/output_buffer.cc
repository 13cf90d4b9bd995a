#include "output/output_buffer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

void LineWriter::WriteThrough(std::string_view text, std::size_t rest) {
  assert(at_ <= limit_);
  std::size_t& fill = out_.fill_;
  fill = static_cast<std::size_t>(at_ - out_.buffer_);
  while (!text.empty()) {
    if (fill == OutputBuffer::kCapacity) out_.Flush();
    std::size_t take = std::min(OutputBuffer::kCapacity - fill, text.size());
    std::memcpy(out_.buffer_ + fill, text.data(), take);
    fill += take;
    text.remove_prefix(take);
  }
  if (rest > OutputBuffer::kCapacity - fill) out_.Flush();
  at_ = out_.buffer_ + fill;
  limit_ = at_ + rest;
}

void OutputBuffer::Flush() {
  if (fill_ > 0) std::fwrite(buffer_, 1, fill_, stream_);
  fill_ = 0;
  std::fflush(stream_);
  if (std::ferror(stream_) != 0) lost_ = true;
}

bool OutputBuffer::FinishedCleanly() {
  Flush();
  return std::ferror(stream_) == 0;
}
