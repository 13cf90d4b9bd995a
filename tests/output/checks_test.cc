// The asserts that state what the output's fast paths need. Every test
// build runs them, whatever its build type: the tests link a copy of the
// program's code built with its asserts on.

#include <cstdint>
#include <cstdio>
#include <string>

#include "gtest/gtest.h"
#include "output/decimal.h"
#include "output/output_buffer.h"
#include "output/print.h"

// The tests are built with their asserts on; a build that lost them must
// not pass over the checks.
#ifdef NDEBUG
#error "the tests are built to run their asserts, but NDEBUG is set"
#endif

namespace {

class ChecksDeathTest : public testing::Test {
 protected:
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

// A line may end anywhere within what it reserved, and not one byte past;
// a text of any length moves the end to what it asked for after it.
TEST_F(ChecksDeathTest, ALineEndsWithinItsReservation) {
  Sink sink;
  LineWriter line = sink.out.Reserve(10);
  auto by = [](std::size_t count) { return [count](char* at) { return at + count; }; };
  EXPECT_DEATH(line.Write(by(11)), "limit_");
  line.Append("12345");
  EXPECT_DEATH(line.Append("123456"), "limit_");
  line.AppendAnyLength("text", 20);
  EXPECT_DEATH(line.Write(by(21)), "limit_");
  line.Write(by(20));
}

// No reservation, nor the room after a text of any length, asks for more
// than the most room.
TEST_F(ChecksDeathTest, NoLineAsksForMoreThanTheMostRoom) {
  Sink sink;
  EXPECT_DEATH(sink.out.Reserve(OutputBuffer::kMaxRoom + 1), "kMaxRoom");
  LineWriter line = sink.out.Reserve(OutputBuffer::kMaxRoom);
  EXPECT_DEATH(line.AppendAnyLength("x", OutputBuffer::kMaxRoom + 1), "kMaxRoom");
  line.AppendAnyLength(std::string(OutputBuffer::kCapacity, 'x'), OutputBuffer::kMaxRoom);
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
