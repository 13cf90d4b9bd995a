// The least a dump of many small packets must do: open each file named,
// learn its size, read it whole into a 64 KiB buffer and close it. bench/run
// compiles this with the compiler and -O2 and times it beside tarnwick.
//
//   read_floor FILE...      exits 1 if a file cannot be opened or read

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

char buffer[64 * 1024];

bool ReadWhole(const char* path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0;
  off_t left = ok ? info.st_size : 0;
  while (ok && left > 0) {
    ssize_t got = read(fd, buffer, sizeof(buffer));
    ok = got > 0;
    left -= ok ? got : 0;
  }
  return close(fd) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    if (!ReadWhole(argv[i])) {
      std::fprintf(stderr, "read_floor: cannot read %s\n", argv[i]);
      status = 1;
    }
  }
  return status;
}
