#ifndef TARNWICK_OUTPUT_DECIMAL_H_
#define TARNWICK_OUTPUT_DECIMAL_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A value below 10000 is written by one store of this many bytes, its
// digits first: one of fewer digits stores past its end.
inline constexpr std::size_t kShortStore = 4;

// A value below 10000 and a separator after it are written by one store of
// this many bytes: the text first, then bytes past its end.
inline constexpr std::size_t kSeparatedStore = 8;

namespace decimal_detail {

// The digits of each value below 10000, no leading zeros, then Separator,
// then zero bytes; and how many of them are digits, and how many the text.
// Each table takes 80,000 bytes of the program's read-only data, a third of
// the program: there is one for the zone's separator and one for the net's,
// whose store of digits and separator at once is worth about 4% on mail,
// and a value without a separator takes the zone's table's digits. (Both
// counts are kept, as a count less one would add a step to the chain of
// each part's place on the line.)
struct SeparatedDigits {
  char text[kSeparatedStore - 2];
  std::uint8_t digits;
  std::uint8_t length;
};
static_assert(sizeof(SeparatedDigits) == kSeparatedStore);
static_assert(kShortStore <= sizeof(SeparatedDigits::text), "a short store reads its entry's text");
template <char Separator>
inline constexpr auto kSeparatedDigits = [] {
  struct {
    SeparatedDigits entries[10000] = {};
  } table;
  for (std::uint32_t v = 0; v < 10000; ++v) {
    SeparatedDigits& entry = table.entries[v];
    entry.digits = static_cast<std::uint8_t>(v < 10 ? 1 : table.entries[v / 10].digits + 1);
    std::uint32_t rest = v;
    for (std::uint32_t i = entry.digits; i-- > 0; rest /= 10) {
      entry.text[i] = static_cast<char>('0' + rest % 10);
    }
    entry.text[entry.digits] = Separator;
    entry.length = static_cast<std::uint8_t>(entry.digits + 1);
  }
  return table;
}();
// The table whose digits a value without a separator takes.
inline constexpr auto& kPlainDigits = kSeparatedDigits<':'>;

// The two digits of each value below 100, a leading zero included.
inline constexpr auto kPairs = [] {
  struct {
    char digits[200] = {};
  } table;
  for (std::size_t v = 0; v < 100; ++v) {
    table.digits[2 * v] = static_cast<char>('0' + v / 10);
    table.digits[2 * v + 1] = static_cast<char>('0' + v % 10);
  }
  return table;
}();

// Writes the two digits of a value below 100.
inline char* WritePair(char* out, std::uint32_t value) {
  std::memcpy(out, kPairs.digits + std::size_t{2} * value, 2);
  return out + 2;
}

}  // namespace decimal_detail

// The number of decimal digits of value, 1 for 0.
constexpr unsigned DecimalDigits(std::uint64_t value) {
  unsigned digits = 0;
  for (; value >= 10000; value /= 10000) digits += 4;
  return digits + decimal_detail::kPlainDigits.entries[value].digits;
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
// address, counts, dates), take one store of the first kShortStore bytes of
// their table entry, whatever their count: the digits, then a separator
// and zero bytes past their end.
// The longer values are the rare ones, and their code is laid out of the
// way, so that a short value's runs straight through.
// REQUIRES: out holds DecimalDigits(value) bytes, and kShortStore if more.
inline char* WriteDecimal(char* out, std::uint64_t value) {
  if (value >= 10000) [[unlikely]] {
    if (value < 100000000) {
      // Five to eight digits, as a record's place in a packet mostly is:
      // those above the last four as a short value, whose store ends
      // within the last four, then the last four as two pairs.
      auto small = static_cast<std::uint32_t>(value);
      std::uint32_t high = small / 10000;
      std::uint32_t low = small - high * 10000;
      std::uint32_t hundreds = low / 100;
      out = WriteDecimal(out, high);
      out = decimal_detail::WritePair(out, hundreds);
      return decimal_detail::WritePair(out, low - hundreds * 100);
    }
    return WriteDecimal(out, value, DecimalDigits(value));
  }
  const decimal_detail::SeparatedDigits& entry = decimal_detail::kPlainDigits.entries[value];
  std::memcpy(out, entry.text, kShortStore);
  return out + entry.digits;
}

// Writes value in as many digits as it has, then Separator, and returns
// their end. A value below 10000 takes one store of its table entry, the
// separator in it.
// REQUIRES: out holds DecimalDigits(value) + 1 bytes, and kSeparatedStore
// if more.
template <char Separator>
inline char* WriteDecimalThen(char* out, std::uint32_t value) {
  if (value >= 10000) [[unlikely]] {
    out = WriteDecimal(out, value);
    *out++ = Separator;
    return out;
  }
  const decimal_detail::SeparatedDigits& entry =
      decimal_detail::kSeparatedDigits<Separator>.entries[value];
  std::memcpy(out, &entry, kSeparatedStore);
  return out + entry.length;
}

#endif  // TARNWICK_OUTPUT_DECIMAL_H_
