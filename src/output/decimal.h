#ifndef TARNWICK_OUTPUT_DECIMAL_H_
#define TARNWICK_OUTPUT_DECIMAL_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The number of decimal digits of value, 1 for 0.
inline unsigned DecimalDigits(std::uint64_t value) {
  unsigned digits = 1;
  for (; value >= 10000; value /= 10000) digits += 4;
  if (value >= 1000) return digits + 3;
  if (value >= 100) return digits + 2;
  if (value >= 10) return digits + 1;
  return digits;
}

namespace decimal_detail {

// The four digits of each value below 10000, leading zeros included, made
// while compiling.
inline constexpr auto kDigits = [] {
  struct {
    char digits[10000 * 4 + 4] = {};
  } table;
  for (std::size_t v = 0; v < 10000; ++v) {
    std::size_t rest = v;
    for (std::size_t i = 4; i-- > 0; rest /= 10) {
      table.digits[4 * v + i] = static_cast<char>('0' + rest % 10);
    }
  }
  return table;
}();

// Writes the two digits of a value below 100.
inline char* WritePair(char* out, std::uint32_t value) {
  std::memcpy(out, kDigits.digits + std::size_t{4} * value + 2, 2);
  return out + 2;
}

}  // namespace decimal_detail

// Writes value in `digits` decimal digits at out, with leading zeros where
// value has fewer, and returns the end. Two digits are taken at a time, in
// 32-bit steps once value fits 32 bits.
// REQUIRES: out holds `digits` bytes; digits >= DecimalDigits(value).
inline char* WriteDecimal(char* out, std::uint64_t value, unsigned digits) {
  // Too few digits would take `digits` below 0, and the stores before out.
  assert(digits >= DecimalDigits(value));
  char* end = out + digits;
  char* at = end;
  for (; value > 0xFFFFFFFFu; digits -= 2) {
    at -= 2;
    decimal_detail::WritePair(at, static_cast<std::uint32_t>(value % 100));
    value /= 100;
  }
  auto small = static_cast<std::uint32_t>(value);
  for (; digits >= 2; digits -= 2) {
    std::uint32_t rest = small / 100;
    at -= 2;
    decimal_detail::WritePair(at, small - rest * 100);
    small = rest;
  }
  if (digits == 1) *--at = static_cast<char>('0' + small);
  return end;
}

// Writes value in as many digits as it has. Values below 10000, which most
// numbers of a packet are (the parts of an address, counts, dates), are
// copied from the table of their four digits.
inline char* WriteDecimal(char* out, std::uint64_t value) {
  if (value >= 10000) return WriteDecimal(out, value, DecimalDigits(value));
  const char* digits = decimal_detail::kDigits.digits + 4 * value;
  if (value >= 1000) {
    std::memcpy(out, digits, 4);
    return out + 4;
  }
  if (value >= 100) {
    std::memcpy(out, digits + 1, 3);
    return out + 3;
  }
  if (value >= 10) {
    std::memcpy(out, digits + 2, 2);
    return out + 2;
  }
  *out = digits[3];
  return out + 1;
}

#endif  // TARNWICK_OUTPUT_DECIMAL_H_
