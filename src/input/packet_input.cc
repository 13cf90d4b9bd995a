#include "input/packet_input.h"

#include <cassert>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <cstdint>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

InputKind KindOfInput(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return InputKind::kRegularFile;
    case S_IFDIR:
      return InputKind::kDirectory;
    default:
      return InputKind::kStream;
  }
}

namespace {

void CloseFile(int fd) {
#ifdef _WIN32
  _close(fd);
#else
  close(fd);
#endif
}

// The platform's file calls, kept to these three. Open is read-only,
// binary, never creates and locks nobody out; anything but a directory may
// be read. The status that checks what was opened gives the size of a
// regular file; anything else has none (-1).
int OpenForReading(const PathChar* path, std::int64_t* size) {
#ifdef _WIN32
  // The exact wide name, with read, write and delete sharing: other
  // programs may go on writing the packet, and rename or delete it, while
  // it is dumped. A directory cannot be opened this way.
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    return -1;
  }
  struct _stat64 info;
  bool known = _fstat64(fd, &info) == 0;
#else
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  bool known = fstat(fd, &info) == 0;
#endif
  // A path whose status cannot be taken fails to open, as a directory does.
  InputKind kind = known ? KindOfInput(info.st_mode) : InputKind::kDirectory;
  if (kind == InputKind::kDirectory) {
    CloseFile(fd);
    return -1;
  }
  *size = kind == InputKind::kRegularFile ? static_cast<std::int64_t>(info.st_size) : -1;
  return fd;
}

// One read request: the number of bytes delivered, 0 at the end of the
// input, negative on an error other than an interruption.
long ReadSome(int fd, unsigned char* buffer, std::size_t count) {
  for (;;) {
#ifdef _WIN32
    long got = _read(fd, buffer, static_cast<unsigned>(count));
#else
    long got = static_cast<long>(read(fd, buffer, count));
#endif
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace

bool PacketInput::Open(const PathChar* path) {
  handle_ = OpenForReading(path, &fileSize_);
  if (handle_ < 0) return false;
  position_ = 0;
  start_ = 0;
  end_ = 0;
  ended_ = false;
  exactReads_ = fileSize_ < 0;
  return true;
}

void PacketInput::Close() {
  CloseFile(handle_);
  handle_ = -1;
}

bool PacketInput::Fill(std::size_t count) {
  // The bytes kept, from where the hold began or the read's first, are
  // moved to end on a kReadAlignment boundary: the largest read must fit
  // after them, for no refill to ask for 0 bytes, which would look like the
  // end of the input.
  static_assert(kReadAlignment - 1 + kMaxHeld <= kReadAheadSize);
  std::size_t from = holding_ ? heldStart_ : start_;
  assert(end_ - start_ < count && start_ - from + count <= kMaxHeld);
  if (ended_) return false;
  ++refills_;
  // Each read then lands on a boundary, and so, in a regular file, does the
  // offset it reads from.
  std::size_t kept = end_ - from;
  std::size_t to = (kReadAlignment - kept % kReadAlignment) % kReadAlignment;
  unsigned char* bytes = buffer_.data();
  if (from != to) {
    std::memmove(bytes + to, bytes + from, kept);
    start_ = to + (start_ - from);
    if (holding_) heldStart_ = to;
    end_ = to + kept;
  }
  while (end_ - start_ < count) {
    if (fileSize_ < 0) beforeWait_();
    std::size_t room = exactReads_ ? count - (end_ - start_) : kReadAheadSize - end_;
    long got = ReadSome(handle_, bytes + end_, room);
    if (got <= 0) {
      ended_ = true;
      return false;
    }
    end_ += static_cast<std::size_t>(got);
  }
  return true;
}

bool PacketInput::AtEnd() {
  // A file that grows while it is dumped, as one a mailer is still
  // writing, is dumped as it was at the open: its records up to that size,
  // the last of them whole if its bytes have come since.
  if (fileSize_ >= 0) return position_ >= fileSize_;
  return end_ == start_ && !Fill(1);
}
