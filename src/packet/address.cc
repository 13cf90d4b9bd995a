#include "packet/address.h"

#include <cstdint>

namespace {

char* AppendDecimal(char* out, std::uint16_t value) {
  static const char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[6];
  char* first = digits + sizeof(digits);
  unsigned rest = value;
  while (rest >= 100) {
    unsigned pair = (rest % 100) * 2;
    rest /= 100;
    first -= 2;
    first[0] = kPairs[pair];
    first[1] = kPairs[pair + 1];
  }
  if (rest >= 10) {
    first -= 2;
    first[0] = kPairs[rest * 2];
    first[1] = kPairs[rest * 2 + 1];
  } else {
    *--first = static_cast<char>('0' + rest);
  }
  while (first < digits + sizeof(digits)) *out++ = *first++;
  return out;
}

}  // namespace

char* FormatAddress(char* buffer, const NetAddress& address) {
  AppendAddress(buffer, address);
  return buffer;
}

char* AppendAddress(char* out, const NetAddress& address) {
  out = AppendDecimal(out, address.zone);
  *out++ = ':';
  out = AppendDecimal(out, address.net);
  *out++ = '/';
  out = AppendDecimal(out, address.node);
  if (address.point != 0) {
    *out++ = '.';
    out = AppendDecimal(out, address.point);
  }
  *out = '\0';
  return out;
}
