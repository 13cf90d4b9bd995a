/*
 * Checks the text form of a network address, the loading of 16-bit and 32-bit values from
 * little-endian bytes, and the writing of decimal digits. The expected results are literals, or
 * come from std::to_string for the digits. The digit test gathers its values first, then puts each
 * through the plain and the zero-padded form.
 */
#include "packet/address.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "packet/decimal.h"
#include "packet/format.h"

namespace {

TEST(FormatAddressTest, PointDecidesTheForm) {
  struct Row {
    NetAddress address;
    const char* text;
  };
  const Row rows[] = {
      {{1, 2, 3, 0}, "1:2/3"},
      {{1, 2, 3, 4}, "1:2/3.4"},
      {{1, 2, 3, 1}, "1:2/3.1"},
      {{0, 0, 0, 0}, "0:0/0"},
      {{0, 0, 0, 3}, "0:0/0.3"},
      {{65535, 65535, 65535, 65535}, "65535:65535/65535.65535"},
      {{10, 100, 1000, 10000}, "10:100/1000.10000"},
      {{9, 99, 999, 9999}, "9:99/999.9999"},
      {{10001, 1002, 103, 20304}, "10001:1002/103.20304"},
  };
  for (const Row& row : rows) {
    char buffer[kAddressTextSize];
    // The fill leaves no zero byte, so the text compares equal only if FormatAddress wrote its own
    // terminator.
    std::memset(buffer, 'q', sizeof(buffer));
    EXPECT_EQ(FormatAddress(buffer, row.address), buffer);
    EXPECT_STREQ(buffer, row.text);
  }
}

TEST(LoadNetAddressTest, FieldsAreLittleEndianAtTheirOffsets) {
  // Bytes with the high bit set would show a sign extension: 01 80 must load as 0x8001.
  const unsigned char bytes[] = {0x01, 0x80, 0xFF, 0x7F, 0x00, 0xFF, 0x34, 0x12};
  NetAddress a = LoadNetAddress(bytes);
  EXPECT_EQ(a.zone, 0x8001);
  EXPECT_EQ(a.net, 0x7FFF);
  EXPECT_EQ(a.node, 0xFF00);
  EXPECT_EQ(a.point, 0x1234);
  const unsigned char word[] = {0xFE, 0xDC, 0xBA, 0x98};
  EXPECT_EQ(LoadLe32(word), 0x98BADCFEu);
}

}  // namespace

// Both ways of writing decimal digits, against the standard library, at
// every value below 20000 and at each side of every power of ten.
TEST(WriteDecimalTest, EveryDigitCount) {
  std::vector<std::uint64_t> values;
  for (std::uint64_t v = 0; v < 20000; ++v) values.push_back(v);
  for (std::uint64_t power = 10;; power *= 10) {
    values.insert(values.end(), {power - 1, power, power + 1});
    // Stops at 10^19, since another multiplication by ten would wrap 64 bits and the loop would go
    // on with wrong values.
    if (power > ~std::uint64_t{0} / 10) break;
  }
  values.push_back(~std::uint64_t{0});
  for (std::uint64_t v : values) {
    char out[32];
    std::string expected = std::to_string(v);
    EXPECT_EQ(std::string(out, WriteDecimal(out, v)), expected);
    EXPECT_EQ(DecimalDigits(v), expected.size()) << v;
    // Width 22 is two past the longest value's 20 digits, so even that one gets leading zeros.
    EXPECT_EQ(std::string(out, WriteDecimal(out, v, 22)),
              std::string(22 - expected.size(), '0') + expected);
  }
}
