#ifndef TARNWICK_OUTPUT_ADDRESS_TEXT_H_
#define TARNWICK_OUTPUT_ADDRESS_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <limits>

#include "output/decimal.h"

// An address as the text of a %s: zone:net/node.point, or zone:net/node
// when point is 0.
struct AddressText {
  std::uint16_t zone;
  std::uint16_t net;
  std::uint16_t node;
  std::uint16_t point;

  // The longest, 65535:65535/65535.65535.
  static constexpr std::size_t kPartDigits =
      DecimalDigits(std::numeric_limits<std::uint16_t>::max());
  static constexpr std::size_t kMaxLength = 4 * kPartDigits + 3;
  // A part's store ends no further than its longest digits would, so that
  // the text's stores stay within kMaxLength bytes, however short its parts.
  // The zone and the net are written with the separators after them; the
  // net's store begins at most kPartDigits + 1 bytes in.
  static_assert(kShortStore <= kPartDigits, "a part stores past where its longest would end");
  static_assert(kPartDigits + 1 + kSeparatedStore <= kMaxLength,
                "the net's store ends past the longest text");
  char* WriteTo(char* out) const {
    out = WriteDecimalThen<':'>(out, zone);
    out = WriteDecimalThen<'/'>(out, net);
    out = WriteDecimal(out, node);
    if (point != 0) {
      *out++ = '.';
      out = WriteDecimal(out, point);
    }
    return out;
  }
};

#endif  // TARNWICK_OUTPUT_ADDRESS_TEXT_H_
