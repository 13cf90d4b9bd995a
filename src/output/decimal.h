#ifndef TARNWICK_OUTPUT_DECIMAL_H_
#define TARNWICK_OUTPUT_DECIMAL_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A value below 10000 is written by one store of this many bytes, its
// digits first: one of fewer digits stores past its end.
inline constexpr std::size_t kShortStore = 4;

namespace decimal_detail {

// The four digits of each value below 10000, leading zeros included, made
// while compiling. A short store takes an entry's last digits and the next
// entry's first bytes; the last entry has four digits and needs none.
constexpr std::size_t kEntry = 4;
static_assert(kShortStore == kEntry, "a short store reaches no further than the next entry");
inline constexpr auto kDigits = [] {
  struct {
    char digits[10000 * kEntry] = {};
  } table;
  for (std::size_t v = 0; v < 10000; ++v) {
    std::size_t rest = v;
    for (std::size_t i = kEntry; i-- > 0; rest /= 10) {
      table.digits[kEntry * v + i] = static_cast<char>('0' + rest % 10);
    }
  }
  return table;
}();

// The digit count of each value below 10000.
inline constexpr auto kDigitCounts = [] {
  struct {
    unsigned char counts[10000] = {};
  } table;
  for (std::size_t v = 0; v < 10000; ++v) {
    table.counts[v] = static_cast<unsigned char>(v < 10 ? 1 : table.counts[v / 10] + 1);
  }
  return table;
}();

// Writes the two digits of a value below 100.
inline char* WritePair(char* out, std::uint32_t value) {
  std::memcpy(out, kDigits.digits + kEntry * value + 2, 2);
  return out + 2;
}

}  // namespace decimal_detail

// The number of decimal digits of value, 1 for 0.
constexpr unsigned DecimalDigits(std::uint64_t value) {
  unsigned digits = 0;
  for (; value >= 10000; value /= 10000) digits += 4;
  return digits + decimal_detail::kDigitCounts.counts[value];
}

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

// Writes value in as many digits as it has, and returns their end. Values
// below 10000, which most numbers of a packet are (the parts of an
// address, counts, dates), take one store of their table entry's digits
// and what follows them, whatever their count.
// The longer values are the rare ones, and their code is laid out of the
// way, so that a short value's runs straight through.
// REQUIRES: out holds DecimalDigits(value) bytes, and kShortStore if more.
inline char* WriteDecimal(char* out, std::uint64_t value) {
  if (value >= 10000) [[unlikely]] {
    return WriteDecimal(out, value, DecimalDigits(value));
  }
  std::size_t count = decimal_detail::kDigitCounts.counts[value];
  // The entry's last `count` digits, then the next entry's first bytes.
  std::memcpy(out, decimal_detail::kDigits.digits + decimal_detail::kEntry * (value + 1) - count,
              kShortStore);
  return out + count;
}

#endif  // TARNWICK_OUTPUT_DECIMAL_H_
