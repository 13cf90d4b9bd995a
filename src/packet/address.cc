#include "packet/address.h"

#include <cstdint>

namespace {

char* AppendDecimal(char* out, std::uint16_t value) {
  char digits[5];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value = static_cast<std::uint16_t>(value / 10);
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

}  // namespace

char* FormatAddress(char* buffer, const NetAddress& address) {
  char* out = AppendDecimal(buffer, address.zone);
  *out++ = ':';
  out = AppendDecimal(out, address.net);
  *out++ = '/';
  out = AppendDecimal(out, address.node);
  if (address.point != 0) {
    *out++ = '.';
    out = AppendDecimal(out, address.point);
  }
  *out = '\0';
  return buffer;
}
