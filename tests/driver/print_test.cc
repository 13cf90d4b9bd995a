// The formatter behind Print: the conversions the program's formats use.

#include "driver/print.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "gtest/gtest.h"

namespace {

// Formats through a temporary file and returns the bytes that reached it, the closing newline of
// FormatLine included, so each expected text below ends in one.
std::string Format(const char* format, std::initializer_list<PrintArg> args) {
  std::FILE* file = std::tmpfile();
  std::string text;
  {
    // The inner scope flushes and ends the buffer before the file is rewound and read.
    OutputBuffer out(file);
    FormatLine(out, format, args.begin(), args.size());
    out.Flush();
  }
  std::rewind(file);
  // An int, so that a byte 0xFF stays distinct from EOF.
  int c;
  while ((c = std::fgetc(file)) != EOF) text.push_back(static_cast<char>(c));
  std::fclose(file);
  return text;
}

TEST(PrintTest, Conversions) {
  struct Row {
    const char* format;
    std::initializer_list<PrintArg> args;
    const char* expected;
  };
  // The shift binds before the or: 4294967296 + 174 = 4294967470, a value that 32 bits would cut
  // to 174.
  const std::int64_t big = std::int64_t{1} << 32 | 0xAE;
  // A width pads but does not cut: the 17 characters of F.IsFileAttached: pass whole through
  // %-14s. The h in %hu keeps the low 16 bits, so 70000 prints as 70000 - 65536 = 4464.
  const Row rows[] = {
      {"plain", {}, "plain\n"},
      {"\nx\n", {}, "\nx\n\n"},
      {"%s|%s", {"a%d", ""}, "a%d|\n"},
      {"%-10s|", {"MsgId:"}, "MsgId:    |\n"},
      {"%-14s|", {"F.IsFileAttached:"}, "F.IsFileAttached:|\n"},
      {"%hu %hu", {std::uint16_t{65535}, 70000}, "65535 4464\n"},
      {"%u %u", {std::uint8_t{255}, std::uint32_t{4294967295u}}, "255 4294967295\n"},
      {"%d %d %x", {43, -5, 43}, "43 -5 2b\n"},
      {"%-3d|%-3d|%-3d", {1, 256, 1536}, "1  |256|1536\n"},
      {"%02X %02X %02X", {0, 0x5, 0xFF}, "00 05 FF\n"},
      {"%02d %02d", {7, 31}, "07 31\n"},
      {"%ld %lXh", {big, big}, "4294967470 1000000AEh\n"},
      {"%lu %lXh",
       {std::uint64_t{4294967344u}, std::uint64_t{4294967344u}},
       "4294967344 100000030h\n"},
      {"%lu %lX", {std::uint64_t{0}, std::uint64_t{~0ull}}, "0 FFFFFFFFFFFFFFFF\n"},
      {"100%%", {}, "100%\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Format(row.format, row.args), row.expected) << row.format;
  }
}

}  // namespace
