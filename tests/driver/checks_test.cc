// The asserts that state what the output's fast paths need. The sanitizer
// and fuzz builds run them; a build that compiles them out (NDEBUG) skips
// these tests, and one that is meant to run them and does not fails here.

#include <cstdint>

#include "gtest/gtest.h"
#include "packet/decimal.h"

namespace {

class ChecksDeathTest : public testing::Test {
 protected:
  void SetUp() override {
#if defined(NDEBUG) && defined(TARNWICK_ASSERTS_EXPECTED)
    FAIL() << "this build is meant to run its asserts, but NDEBUG is set";
#elif defined(NDEBUG)
    GTEST_SKIP() << "asserts are compiled out (NDEBUG)";
#endif
  }
};

TEST_F(ChecksDeathTest, WriteDecimalHasRoomForEveryDigit) {
  struct Case {
    std::uint64_t value;
    unsigned digits;  // one too few
  };
  for (Case c : {Case{0, 0}, Case{100, 2}, Case{4294967295u, 9}, Case{std::uint64_t{1} << 32, 9},
                 Case{~std::uint64_t{0}, 19}}) {
    char digits[24];
    EXPECT_DEATH(WriteDecimal(digits, c.value, c.digits), "DecimalDigits") << c.value;
    EXPECT_EQ(WriteDecimal(digits, c.value, c.digits + 1), digits + c.digits + 1) << c.value;
  }
}

}  // namespace
