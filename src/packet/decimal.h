#ifndef TARNWICK_PACKET_DECIMAL_H_
#define TARNWICK_PACKET_DECIMAL_H_

#include <cstddef>
#include <cstdint>

// Decimal digits for the whole program: addresses, counts, sizes and
// offsets are all written by WriteDecimal.

// The number of decimal digits of value, 1 for 0.
inline unsigned DecimalDigits(std::uint64_t value) {
  unsigned digits = 1;
  for (; value >= 10000; value /= 10000) digits += 4;
  if (value >= 1000) return digits + 3;
  if (value >= 100) return digits + 2;
  if (value >= 10) return digits + 1;
  return digits;
}

// Writes the last `digits` decimal digits of value at out, with leading
// zeros where value has fewer, and returns the end. Two digits are taken at
// a time from a table of the pairs 00 to 99.
// REQUIRES: out holds `digits` bytes.
inline char* WriteDecimal(char* out, std::uint64_t value, unsigned digits) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* end = out + digits;
  char* at = end;
  for (; digits >= 2; digits -= 2) {
    std::size_t pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    at -= 2;
    at[0] = kPairs[pair];
    at[1] = kPairs[pair + 1];
  }
  if (digits == 1) *--at = static_cast<char>('0' + value % 10);
  return end;
}

// Writes value in as many digits as it has.
inline char* WriteDecimal(char* out, std::uint64_t value) {
  return WriteDecimal(out, value, DecimalDigits(value));
}

#endif  // TARNWICK_PACKET_DECIMAL_H_
