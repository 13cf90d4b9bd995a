// The asserts that state what the output's fast paths need. The sanitizer
// and fuzz builds run them; a build that compiles them out (NDEBUG) skips
// these tests, and one that is meant to run them and does not fails here.

#include <cstdint>
#include <cstdio>

#include "driver/output_buffer.h"
#include "driver/print.h"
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

  // Output that goes nowhere: only the checks matter here.
  struct Sink {
    Sink() : file(std::tmpfile()), out(file) {}
    ~Sink() { std::fclose(file); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    std::FILE* file;
    OutputBuffer out;
  };
};

// A line may end anywhere within what it reserved, and not one byte past.
TEST_F(ChecksDeathTest, ALineEndsWithinItsReservation) {
  Sink sink;
  char* line = sink.out.BeginLine(10);
  EXPECT_DEATH(sink.out.EndLine(line + 11), "limit_");
  EXPECT_DEATH(sink.out.EndLine(line - 1), "fill_");
  sink.out.EndLine(line + 10);

  char* lines = sink.out.BeginLines(100);
  EXPECT_DEATH(sink.out.EndLines(lines + 101), "limit_");
  sink.out.EndLines(lines + 100);

  // Extended, the reservation ends where the extension says.
  line = sink.out.BeginLine(5);
  ASSERT_TRUE(sink.out.ExtendLine(line + 5, 20));
  EXPECT_DEATH(sink.out.EndLine(line + 26), "limit_");
  EXPECT_DEATH(sink.out.ExtendLine(line + 26, 1), "limit_");
  sink.out.EndLine(line + 25);
}

// The line after a text written through the buffer is reserved by the
// library's own code, which checks the room asked for too.
TEST_F(ChecksDeathTest, NoLineAsksForMoreThanTheMostRoom) {
  Sink sink;
  char* line = sink.out.BeginLine(0);
  EXPECT_DEATH(sink.out.WriteThrough(line, "x", 1, OutputBuffer::kMaxLineRoom + 1), "kMaxLineRoom");
  line = sink.out.WriteThrough(line, "x", 1, OutputBuffer::kMaxLineRoom);
  sink.out.EndLine(line + OutputBuffer::kMaxLineRoom);
}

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

// A value that writes more than the most it claims would run past the
// line's reservation.
struct WritesMoreThanItSays {
  static constexpr std::size_t kMaxLength = 2;
  char* WriteTo(char* out) const {
    for (char c : {'a', 'b', 'c'}) *out++ = c;
    return out;
  }
};
struct WritesWhatItSays {
  static constexpr std::size_t kMaxLength = 3;
  char* WriteTo(char* out) const {
    for (char c : {'a', 'b', 'c'}) *out++ = c;
    return out;
  }
};

TEST_F(ChecksDeathTest, AValueWritesAtMostItsMaxLength) {
  Sink sink;
  EXPECT_DEATH(PrintLine(sink.out, "[%s]"_fmt, WritesMoreThanItSays{}), "kMaxLength");
  PrintLine(sink.out, "[%s]"_fmt, WritesWhatItSays{});
}

}  // namespace
