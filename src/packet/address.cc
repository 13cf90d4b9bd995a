#include "packet/address.h"

#include <cstddef>
#include <cstdint>

namespace {

char* AppendDecimal(char* out, std::uint16_t value) {
  static const char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  std::size_t rest = value;
  std::size_t count = rest >= 10000 ? 5 : rest >= 1000 ? 4 : rest >= 100 ? 3 : rest >= 10 ? 2 : 1;
  char* at = out + count;
  while (rest >= 100) {
    std::size_t pair = (rest % 100) * 2;
    rest /= 100;
    at -= 2;
    at[0] = kPairs[pair];
    at[1] = kPairs[pair + 1];
  }
  if (rest >= 10) {
    at[-2] = kPairs[rest * 2];
    at[-1] = kPairs[rest * 2 + 1];
  } else {
    at[-1] = static_cast<char>('0' + rest);
  }
  return out + count;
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
