#include "dump/escape.h"

char* EscapedText::WriteTo(char* out) const {
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char byte = bytes[i];
    if (IsControlByte(byte)) {
      out = AppendEscape(out, byte);
    } else {
      *out++ = static_cast<char>(byte);
    }
  }
  return out;
}
