#include "output/decimal.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"

// Both ways of writing decimal digits, against the standard library, at
// every value below 20000, at each side of every power of ten and at values
// of up to eight digits whose last four hold zeros among others.
TEST(WriteDecimalTest, EveryDigitCount) {
  std::vector<std::uint64_t> values;
  for (std::uint64_t v = 0; v < 20000; ++v) values.push_back(v);
  values.insert(values.end(), {20304, 450607, 8090000, 10203040, 12345678, 99990001});
  for (std::uint64_t power = 10;; power *= 10) {
    values.insert(values.end(), {power - 1, power, power + 1});
    if (power > ~std::uint64_t{0} / 10) break;
  }
  values.push_back(~std::uint64_t{0});
  for (std::uint64_t v : values) {
    char out[32];
    std::string expected = std::to_string(v);
    EXPECT_EQ(std::string(out, WriteDecimal(out, v)), expected);
    EXPECT_EQ(DecimalDigits(v), expected.size()) << v;
    EXPECT_EQ(std::string(out, WriteDecimal(out, v, 22)),
              std::string(22 - expected.size(), '0') + expected);
  }
}

// A value below 10000 stores kShortStore bytes, past its digits where it
// has fewer, and nothing after them; a longer one only its digits.
TEST(WriteDecimalTest, StoresNoFurtherThanItsRoom) {
  const std::uint64_t kValues[] = {0,    7,     10,    99,     100,      999,       1000,
                                   9999, 10000, 65535, 123456, 99999999, 100000000, 123456789};
  for (std::uint64_t v : kValues) {
    char out[32];
    std::memset(out, '#', sizeof(out));
    std::string digits = std::to_string(v);
    std::size_t room = v < 10000 ? kShortStore : digits.size();
    ASSERT_EQ(WriteDecimal(out, v), out + digits.size());
    EXPECT_EQ(std::string(out, digits.size()), digits);
    EXPECT_EQ(std::string(out + room, 8), std::string(8, '#')) << v;
  }
}
