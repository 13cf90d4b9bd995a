#include "dump/escape.h"

#include <cstring>

#include "dump/plain_run.h"

std::size_t EscapeBytes(const unsigned char* bytes, std::size_t count, char* out) {
  char* start = out;
  std::size_t i = 0;
  while (i < count) {
    // Most strings are plain text from end to end and are copied at once.
    std::size_t run = PlainRun(bytes + i, count - i, count - i, 0x20);
    std::memcpy(out, bytes + i, run);
    out += run;
    i += run;
    if (i < count) out = AppendEscape(out, bytes[i++]);
  }
  *out = '\0';
  return static_cast<std::size_t>(out - start);
}
