#include "output/output_buffer.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace {

// Writes all count bytes. On Windows through the stream, in the text mode
// whose line ends are CR LF. Elsewhere on its descriptor, in a loop of its
// own: a short write goes on from where it stopped, an interrupted one is
// tried again, and on a descriptor that another program left non-blocking
// a write that would wait does wait, until the descriptor takes more.
// False on any other failure, errno telling why where the system says.
bool WriteAll(std::FILE* stream, const char* bytes, std::size_t count) {
#ifdef _WIN32
  return std::fwrite(bytes, 1, count, stream) == count && std::fflush(stream) == 0;
#else
  int fd = fileno(stream);
  while (count > 0) {
    ssize_t written = write(fd, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd writable = {fd, POLLOUT, 0};
      poll(&writable, 1, -1);
    } else if (written == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
#endif
}

}  // namespace

OutputBuffer::OutputBuffer(std::FILE* stream) : stream_(stream) {
#ifdef F_SETPIPE_SZ
  // A pipe of Linux holds 64 KiB: a write of the whole buffer into one
  // waits for its reader to take a part of it again and again, and every
  // wait puts one side to sleep and wakes it (doc/benchmark.md). A pipe
  // larger already is left so; where the system refuses (a user over its
  // limit of pipe memory), the output goes through the pipe as it is. On a
  // file or a terminal the first call fails.
  static_assert(kPipeSize <= std::size_t{1024} * 1024,
                "within what Linux lets any user give a pipe, by default");
  int fd = fileno(stream);
  int size = fcntl(fd, F_GETPIPE_SZ);
  if (size > 0 && static_cast<std::size_t>(size) < kPipeSize) {
    fcntl(fd, F_SETPIPE_SZ, static_cast<int>(kPipeSize));
  }
#endif
}

char* OutputBuffer::WriteThrough(char* at, std::string_view text, std::size_t rest) {
  fill_ = static_cast<std::size_t>(at - buffer_);
  while (!text.empty()) {
    if (fill_ == kCapacity) Flush();
    std::size_t take = std::min(kCapacity - fill_, text.size());
    std::memcpy(buffer_ + fill_, text.data(), take);
    fill_ += take;
    text.remove_prefix(take);
  }
  if (rest > kCapacity - fill_) Flush();
  return buffer_ + fill_;
}

void OutputBuffer::Flush() {
  if (error_ == 0 && fill_ > 0 && !WriteAll(stream_, buffer_, fill_)) error_ = errno ? errno : EIO;
  ++flushes_;
  fill_ = 0;
}

bool OutputBuffer::FinishedCleanly() {
  Flush();
  return error_ == 0;
}
