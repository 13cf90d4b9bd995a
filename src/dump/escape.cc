#include "dump/escape.h"

std::size_t EscapeBytes(const unsigned char* bytes, std::size_t count, char* out) {
  char* start = out;
  for (std::size_t i = 0; i < count; ++i) {
    if (IsControlByte(bytes[i])) {
      out = AppendEscape(out, bytes[i]);
    } else {
      *out++ = static_cast<char>(bytes[i]);
    }
  }
  *out = '\0';
  return static_cast<std::size_t>(out - start);
}
