#include "packet/address.h"

#include <cstddef>
#include <cstdint>

#include "packet/digit_pairs.h"

namespace {

// Writes the two digits of a value below 100.
inline char* AppendPair(char* out, unsigned value) {
  std::size_t at = std::size_t{2} * value;
  out[0] = kDigitPairs[at];
  out[1] = kDigitPairs[at + 1];
  return out + 2;
}

// Writes a value below 100 without a leading zero.
inline char* AppendSmall(char* out, unsigned value) {
  if (value < 10) {
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  return AppendPair(out, value);
}

char* AppendDecimal(char* out, std::uint16_t value) {
  unsigned rest = value;
  if (rest < 100) return AppendSmall(out, rest);
  if (rest < 10000) return AppendPair(AppendSmall(out, rest / 100), rest % 100);
  out = AppendSmall(out, rest / 10000);
  rest %= 10000;
  return AppendPair(AppendPair(out, rest / 100), rest % 100);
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
