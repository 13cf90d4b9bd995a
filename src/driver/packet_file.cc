#include <cerrno>
#include <cstring>

#include "driver/packet_dumper.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The platform's file calls, kept to these four. Open is read-only, binary,
// never creates and locks nobody out; anything but a directory may be read.
// The size of a regular file comes with the check of what was opened; for
// anything else it is left to a seek (-1: unknown).
int OpenForReading(const char* path, std::int64_t* size) {
#ifdef _WIN32
  int fd = -1;
  if (_sopen_s(&fd, path, _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) != 0) {
    return -1;
  }
  struct _stat64 info;
  if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) == _S_IFDIR) {
    _close(fd);
    return -1;
  }
  *size = (info.st_mode & _S_IFMT) == _S_IFREG ? static_cast<std::int64_t>(info.st_size) : -1;
  return fd;
#else
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return -1;
  }
  *size = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : -1;
  return fd;
#endif
}

// Returns the new offset, or -1 when the input cannot seek.
std::int64_t SeekTo(int fd, bool toEnd) {
#ifdef _WIN32
  return _lseeki64(fd, 0, toEnd ? SEEK_END : SEEK_SET);
#else
  return static_cast<std::int64_t>(lseek(fd, 0, toEnd ? SEEK_END : SEEK_SET));
#endif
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

void CloseFile(int fd) {
#ifdef _WIN32
  _close(fd);
#else
  close(fd);
#endif
}

}  // namespace

void PacketDumper::DumpPacket(const char* path) {
  if (!OpenPacket(path)) {
    Print("\nCan't open file %s\n"_fmt, path);
    failed = true;
    return;
  }
  Print("\nReading packet %s\n"_fmt, path);
  if (ReadPacketHeader()) {
    while (!out.Lost() && DumpNextMessage()) {
    }
  }
  ClosePacket();
  // A packet's dump reaches the screen whole before the next packet, even
  // when the next one comes slowly through a pipe.
  out.Flush();
}

bool PacketDumper::OpenPacket(const char* path) {
  handle = OpenForReading(path, &fileSize);
  if (handle < 0) return false;
  if (fileSize < 0) {
    // A device or a pipe: a seek to the end tells the size where there is
    // one, and fails (-1) where there is none.
    fileSize = SeekTo(handle, true);
    SeekTo(handle, false);
  }
  position = 0;
  inStart = 0;
  inEnd = 0;
  inputEnded = false;
  return true;
}

void PacketDumper::ClosePacket() {
  CloseFile(handle);
  handle = -1;
}

bool PacketDumper::Fill(std::size_t count) {
  if (inputEnded) return false;
  if (inStart > 0) {
    std::memmove(inBuffer, inBuffer + inStart, inEnd - inStart);
    inEnd -= inStart;
    inStart = 0;
  }
  while (inEnd < count) {
    long got = ReadSome(handle, inBuffer + inEnd, sizeof(inBuffer) - inEnd);
    if (got <= 0) {
      inputEnded = true;
      return false;
    }
    inEnd += static_cast<std::size_t>(got);
  }
  return true;
}

bool PacketDumper::AtEndOfInput() { return inEnd == inStart && !Fill(1); }

bool PacketDumper::ReadBytes(void* buffer, std::int32_t count) {
  const unsigned char* bytes = ReadInPlace(count);
  if (bytes == nullptr) return false;
  if (count > 0) std::memcpy(buffer, bytes, static_cast<std::size_t>(count));
  return true;
}

bool PacketDumper::ReadString(unsigned char* buffer, std::int32_t capacity, std::uint8_t* length) {
  unsigned char lengthByte = 0;
  if (!ReadBytes(&lengthByte, 1)) return false;
  if (lengthByte >= capacity) return false;
  if (!ReadBytes(buffer, lengthByte)) return false;
  buffer[lengthByte] = 0;
  *length = lengthByte;
  return true;
}
