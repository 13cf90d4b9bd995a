// Print's formats: the conversions the program's formats use, texts of
// every kind, escaped names among them, lines longer than the output
// buffer, and the room a line gets at the buffer's end; and the size of a
// pipe that the buffer writes into.

#include "output/print.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "captured_output.h"
#include "gtest/gtest.h"
#include "output/address_text.h"
#include "output/escape.h"
#include "output/short_text.h"

namespace {

using Lines = test_support::CapturedOutput;

template <FormatText F, typename... Args>
std::string Format(::Format<F> format, const Args&... args) {
  Lines lines;
  PrintLine(lines.out(), format, args...);
  return lines.Text();
}

TEST(PrintTest, Conversions) {
  const std::int64_t big = std::int64_t{1} << 32 | 0xAE;
  EXPECT_EQ(Format("plain"_fmt), "plain\n");
  EXPECT_EQ(Format("\nx\n"_fmt), "\nx\n\n");
  EXPECT_EQ(Format("%s|%s"_fmt, "a%d", ""), "a%d|\n");
  EXPECT_EQ(Format("%-10s|"_fmt, "MsgId:"), "MsgId:    |\n");
  EXPECT_EQ(Format("%-14s|"_fmt, "F.IsFileAttached:"), "F.IsFileAttached:|\n");
  EXPECT_EQ(Format("%hu %hu %hd %hd"_fmt, std::uint16_t{65535}, std::uint8_t{200},
                   std::int16_t{-32768}, std::int16_t{32767}),
            "65535 200 -32768 32767\n");
  EXPECT_EQ(Format("%u %u"_fmt, std::uint8_t{255}, std::uint32_t{4294967295u}), "255 4294967295\n");
  EXPECT_EQ(Format("%d %d %x"_fmt, 43, -5, 43u), "43 -5 2b\n");
  EXPECT_EQ(Format("%-3d|%-3d|%-3d"_fmt, 1, 256, 1536), "1  |256|1536\n");
  EXPECT_EQ(Format("%02X %02X %02X"_fmt, 0u, 0x5u, 0xFFu), "00 05 FF\n");
  EXPECT_EQ(Format("%02d %02d"_fmt, 7, 31), "07 31\n");
  EXPECT_EQ(Format("%ld %lXh"_fmt, big, static_cast<std::uint64_t>(big)),
            "4294967470 1000000AEh\n");
  EXPECT_EQ(Format("%lu %lXh"_fmt, std::uint64_t{4294967344u}, std::uint64_t{4294967344u}),
            "4294967344 100000030h\n");
  EXPECT_EQ(Format("%lu %lX"_fmt, std::uint64_t{0}, std::uint64_t{~0ull}), "0 FFFFFFFFFFFFFFFF\n");
  EXPECT_EQ(Format("100%%"_fmt), "100%\n");
}

// The line that snprintf makes of a format and its values.
template <typename... Values>
std::string Printf(const char* format, Values... values) {
  char text[128];
  std::snprintf(text, sizeof(text), format, values...);
  return std::string(text) + "\n";
}

// Zero-padded decimals at odd and even widths, of values with fewer digits
// than the width, as many and more, as printf prints them.
TEST(PrintTest, ZeroPaddedDecimals) {
  EXPECT_EQ(Format("%05u %05u %05u %05u %05u"_fmt, 0u, 7u, 42u, 12345u, 4294967295u),
            Printf("%05u %05u %05u %05u %05u", 0u, 7u, 42u, 12345u, 4294967295u));
  EXPECT_EQ(Format("%02d %02d %02d %02d %02d"_fmt, 0, 7, 31, -3, 100),
            Printf("%02d %02d %02d %02d %02d", 0, 7, 31, -3, 100));
  EXPECT_EQ(Format("%01u %03u %03d %04d %06d %07d"_fmt, 0u, 5u, -5, 9, -42, 1234),
            Printf("%01u %03u %03d %04d %06d %07d", 0u, 5u, -5, 9, -42, 1234));
  EXPECT_EQ(Format("%09lu %09lu %020lu %021ld"_fmt, std::uint64_t{1}, std::uint64_t{123456789},
                   std::uint64_t{12345678901234567ull}, std::int64_t{-1234567890123}),
            Printf("%09llu %09llu %020llu %021lld", 1ull, 123456789ull, 12345678901234567ull,
                   -1234567890123ll));
}

// Hexadecimal numbers of every count of digits, from the least and the
// most value of each count and a value with every digit, in both cases,
// alone, zero-padded and right-justified, as printf prints them.
TEST(PrintTest, HexadecimalsOfEveryLength) {
  std::vector<std::uint64_t> values = {0};
  for (unsigned digits = 1; digits <= 16; ++digits) {
    values.push_back(std::uint64_t{1} << (4 * (digits - 1)));
    values.push_back(digits == 16 ? ~std::uint64_t{0} : (std::uint64_t{1} << (4 * digits)) - 1);
    values.push_back(0xFEDCBA9876543210ull >> (4 * (16 - digits)));
  }
  for (std::uint64_t value : values) {
    const auto v = static_cast<unsigned long long>(value);
    EXPECT_EQ(
        Format("%lx|%lX|%08lX|%010lx|%12lx|%-9lX|"_fmt, value, value, value, value, value, value),
        Printf("%llx|%llX|%08llX|%010llx|%12llx|%-9llX|", v, v, v, v, v, v))
        << v;
  }
}

// Widths and flags as printf gives them, for numbers and for every kind of
// text, those that write themselves included.
TEST(PrintTest, FieldsOfEveryKind) {
  const char* pointer = "ab";
  const char array[8] = "abc";  // shorter than the array
  const AddressText address{1, 2, 3, 0};
  EXPECT_EQ(Format("[%5s|%-5s|%1s]"_fmt, pointer, pointer, pointer), "[   ab|ab   |ab]\n");
  EXPECT_EQ(Format("[%5s|%-5s]"_fmt, array, std::string_view("xyz", 2)), "[  abc|xy   ]\n");
  EXPECT_EQ(Format("[%8s|%-8s|%2s]"_fmt, address, address, address), "[   1:2/3|1:2/3   |1:2/3]\n");
  EXPECT_EQ(Format("[%5d|%-5d|%05d|%-05d]"_fmt, -42, -42, -42, -42), "[  -42|-42  |-0042|-42  ]\n");
  // The zero flag does nothing in a left-justified field, as in printf.
  EXPECT_EQ(Format("[%-05d|%-05u|%-03X]"_fmt, 42, 42u, 10u), "[42   |42   |A  ]\n");
  EXPECT_EQ(Format("[%d|%d|%ld|%5x|%-4X]"_fmt, std::int32_t{-2147483647 - 1}, 0,
                   std::int64_t{-9223372036854775807 - 1}, 255u, 10u),
            "[-2147483648|0|-9223372036854775808|   ff|A   ]\n");
  // Each value whole, in the sign of its type.
  EXPECT_EQ(Format("%u %d %d %hd"_fmt, std::uint8_t{255}, std::int8_t{-128}, std::int16_t{-1},
                   std::int8_t{-7}),
            "255 -128 -1 -7\n");
}

// A right-justified text that writes itself is moved over by its pad, as
// printf pads a text: pads of none, one byte and several, of texts of
// every kind that writes itself.
TEST(PrintTest, RightJustifiedTextsThatWriteThemselves) {
  const AddressText shortest{1, 2, 3, 0};  // 5 bytes
  const AddressText longest{65535, 65535, 65535, 65535};
  const unsigned char bytes[] = {'a', 0x01, 'b'};
  const EscapedText escaped{bytes, 3};  // "a<01>b", 6 bytes
  constexpr ShortText<16> kLabel = "MsgId:";
  EXPECT_EQ(Format("[%5s|%6s|%7s|%13s|%4s]"_fmt, shortest, shortest, shortest, shortest, shortest),
            Printf("[%5s|%6s|%7s|%13s|%4s]", "1:2/3", "1:2/3", "1:2/3", "1:2/3", "1:2/3"));
  const char* kLongest = "65535:65535/65535.65535";
  EXPECT_EQ(Format("[%23s|%24s|%26s|%40s]"_fmt, longest, longest, longest, longest),
            Printf("[%23s|%24s|%26s|%40s]", kLongest, kLongest, kLongest, kLongest));
  EXPECT_EQ(Format("[%6s|%7s|%9s|%1s]"_fmt, escaped, escaped, escaped, escaped),
            Printf("[%6s|%7s|%9s|%1s]", "a<01>b", "a<01>b", "a<01>b", "a<01>b"));
  EXPECT_EQ(Format("[%6s|%7s|%14s]"_fmt, kLabel, kLabel, kLabel),
            Printf("[%6s|%7s|%14s]", "MsgId:", "MsgId:", "MsgId:"));
}

// The most conversions a format may hold, with no %% to split a piece.
TEST(PrintTest, TwentyThreeConversions) {
  EXPECT_EQ(Format("%d %u %x %X %d %u %x %X %d %u %x %X %d %u %x %X %d %u %x %X %s %s %s."_fmt, 1,
                   2u, 10u, 11u, -5, 6u, 12u, 13u, 9, 10u, 14u, 15u, 13, 14u, 255u, 171u, -17, 18u,
                   4096u, 48879u, "a", std::string_view("b"), AddressText{1, 2, 3, 4}),
            "1 2 a B -5 6 c D 9 10 e F 13 14 ff AB -17 18 1000 BEEF a b 1:2/3.4.\n");
}

// A name shows its control bytes, DEL and C1 controls escaped, and every
// other byte as it is: UTF-8 is well-formed or its bytes stand alone.
TEST(EscapedNameTest, ControlsEscapedAndUtf8AsItIs) {
  const std::pair<std::string, std::string> kNames[] = {
      {"plain.pkt", "plain.pkt"},
      {"\x1b[2J\n\r\t\x01\x1f", "<27>[2J<nl><cr><09><01><31>"},
      {"\x7f", "<127>"},
      {"\x7e\x7f\x80", "\x7e<127><128>"},
      // U+0080, U+009B (CSI) and U+009F in UTF-8; U+00A0 is no control.
      {"\xc2\x80 \xc2\x9b \xc2\x9f \xc2\xa0", "<194><128> <194><155> <194><159> \xc2\xa0"},
      // The bytes 80 to 9F alone, and a byte past them.
      {"\x80\x9b\x9f\xa0\xff", "<128><155><159>\xa0\xff"},
      // 9B ending well-formed sequences of three and four bytes: U+201B,
      // U+101B and U+1001B.
      {"\xe2\x80\x9b \xe1\x80\x9b \xf0\x90\x80\x9b", "\xe2\x80\x9b \xe1\x80\x9b \xf0\x90\x80\x9b"},
      // The lead byte E0, of U+0800 to U+0FFF, whose last byte may be 80 to
      // 9F: U+0800, U+0915 and U+0FDF.
      {"\xe0\xa0\x80 \xe0\xa4\x95 \xe0\xbf\x9f", "\xe0\xa0\x80 \xe0\xa4\x95 \xe0\xbf\x9f"},
      // Cut short, or followed by a byte that no continuation is.
      {"\xe2\x80", "\xe2<128>"},
      {"\xe2\x9b"
       "A",
       "\xe2<155>A"},
      {"\xf0\x9f\x93", "\xf0<159><147>"},
      {"\xc2\xc2\x9b", "\xc2<194><155>"},
      {"\xe2\x82\xc0\x9b", "\xe2<130>\xc0<155>"},
      // Overlong forms of U+001B and U+009B, and of U+0000 in four bytes.
      {"\xc0\x9b \xc1\x9b \xe0\x82\x9b \xf0\x80\x80\x80",
       "\xc0<155> \xc1<155> \xe0<130><155> \xf0<128><128><128>"},
      // The ends of the ranges: U+D7FF and a surrogate, U+10FFFF and past it.
      {"\xed\x9f\xbf \xed\xa0\x80", "\xed\x9f\xbf \xed\xa0<128>"},
      {"\xf4\x8f\xbf\xbf \xf4\x90\x80\x80 \xf5\x80",
       "\xf4\x8f\xbf\xbf \xf4<144><128><128> \xf5<128>"},
      {"Привет 日本語 📦", "Привет 日本語 📦"},
  };
  for (const auto& [name, shown] : kNames) {
    EXPECT_EQ(Format("[%s]"_fmt, EscapedName{name}), "[" + shown + "]\n") << name;
  }
  // A name that ends inside a sequence, whatever follows it in memory.
  EXPECT_EQ(Format("[%s]"_fmt, EscapedName{std::string_view("\xc2\x85", 1)}), "[\xc2]\n");
  // A name whose high bytes are already in the output's form.
  EXPECT_EQ(Format("[%s]"_fmt, EscapedName{"\x7f\x9b\xc2\x9b\x01", false}),
            "[\x7f\x9b\xc2\x9b<01>]\n");
}

// A packet's text at its longest, 255 control bytes of every value, is
// 1020 characters: all of them fit the room its line reserves.
TEST(EscapedTextTest, LongestOfControlBytesFitsItsRoom) {
  const std::string kEscapes =
      "<00><01><02><03><04><05><06><07><08><09><nl><11><12><cr><14><15><16>"
      "<17><18><19><20><21><22><23><24><25><26><27><28><29><30><31>";
  unsigned char bytes[255];
  std::string shown;
  for (std::size_t i = 0; i < sizeof(bytes); ++i) {
    bytes[i] = static_cast<unsigned char>(i % 32);
    shown += kEscapes.substr(i % 32 * 4, 4);
  }
  ASSERT_EQ(shown.size(), 1020u);
  EXPECT_EQ(Format("[%s]"_fmt, EscapedText{bytes, 255}), "[" + shown + "]\n");
}

// A text longer than the buffer's room goes out whole, in order, with the
// rest of its line after it; lines around it are untouched.
TEST(PrintTest, TextLongerThanTheBuffer) {
  for (std::size_t size : {std::size_t{70000}, std::size_t{200000}}) {
    std::string path(size, 'p');
    path[0] = 'A';
    path[size - 1] = 'Z';
    Lines lines;
    for (int i = 0; i < 3000; ++i) PrintLine(lines.out(), "line %d"_fmt, i);
    std::string expected;
    for (int i = 0; i < 3000; ++i) expected += "line " + std::to_string(i) + "\n";
    PrintLine(lines.out(), "\nReading packet %s %-6s|%d\n"_fmt, path.c_str(), "x", 7);
    PrintLine(lines.out(), "after"_fmt);
    expected += "\nReading packet " + path + " x     |7\n\nafter\n";
    EXPECT_EQ(lines.Text(), expected) << size;
  }
}

// Fills the buffer with fill bytes of whole lines, and returns them.
std::string FillTo(OutputBuffer& out, std::size_t fill) {
  std::string text;
  for (std::size_t count = 0; text.size() < fill; ++count) {
    std::size_t length = std::min(fill - text.size(), OutputBuffer::kMaxRoom);
    std::string line = std::string(length - 1, static_cast<char>('a' + count % 26)) + "\n";
    out.Reserve(length).Append(line);
    text += line;
  }
  return text;
}

// Room asked for at the buffer's end is all there, whatever the buffer
// holds: at every fill around the one that the room fills up to the last
// byte, and at a full buffer, lines that take every byte of their room go
// out whole after what came before.
TEST(OutputBufferTest, WholeRoomAtEveryFillNearTheEnd) {
  for (std::size_t room :
       {std::size_t{1}, std::size_t{2}, std::size_t{123}, OutputBuffer::kMaxRoom}) {
    std::size_t exact = OutputBuffer::kCapacity - room;
    std::vector<std::size_t> fills = {OutputBuffer::kCapacity};
    for (std::size_t fill = exact - 8; fill <= exact + 8 && fill < OutputBuffer::kCapacity;
         ++fill) {
      fills.push_back(fill);
    }
    for (std::size_t fill : fills) {
      Lines lines;
      OutputBuffer& out = lines.out();
      std::string expected = FillTo(out, fill);
      std::string line = std::string(room - 1, 'L') + "\n";
      out.Reserve(room).Append(line);
      PrintLine(out, "after"_fmt);
      ASSERT_EQ(lines.Text(), expected + line + "after\n") << room << " at fill " << fill;
    }
  }
}

// A reservation writes out what the buffer holds only when it needs more
// than is left: one that needs exactly what is left takes the buffer to its
// last byte, and one that needs a byte more writes the buffer out first.
TEST(OutputBufferTest, AReservationWritesOutOnlyWhenItDoesNotFit) {
  for (std::size_t room : {std::size_t{1}, std::size_t{123}, OutputBuffer::kMaxRoom - 1}) {
    for (std::size_t more : {std::size_t{0}, std::size_t{1}}) {
      Lines lines;
      OutputBuffer& out = lines.out();
      const std::string before = FillTo(out, OutputBuffer::kCapacity - room);
      const std::string line = std::string(room + more - 1, 'L') + "\n";
      {
        LineWriter writer = out.Reserve(room + more);
        EXPECT_EQ(lines.WrittenOut(), more == 0 ? 0 : before.size()) << room << " + " << more;
        writer.Append(line);
      }
      EXPECT_EQ(lines.WrittenOut(), more == 0 ? 0 : before.size()) << room << " + " << more;
      ASSERT_EQ(lines.Text(), before + line) << room << " + " << more;
    }
  }
}

// A line of an escaped name goes out whole when it ends, with its newline,
// at every byte near the buffer's last, and at the last itself: names that
// end in a plain run, a control byte, DEL, a C1 control in UTF-8 or a lone
// byte of one.
TEST(OutputBufferTest, EscapedNameAtTheBuffersEnd) {
  const std::pair<std::string, std::string> kNames[] = {{"a.pkt", "a.pkt"},
                                                        {"a\x1b", "a<27>"},
                                                        {"a\x7f", "a<127>"},
                                                        {"\xc2\x9b", "<194><155>"},
                                                        {"a\x9b\x01", "a<155><01>"}};
  for (const auto& [name, shown] : kNames) {
    const std::string line = "\nUnknown switch: -" + shown + "\n";
    for (std::size_t past = 0; past <= 24; ++past) {
      Lines lines;
      std::string expected = FillTo(lines.out(), OutputBuffer::kCapacity + 12 - line.size() - past);
      PrintLine(lines.out(), "\nUnknown switch: -%s"_fmt, EscapedName{name});
      PrintLine(lines.out(), "after"_fmt);
      ASSERT_EQ(lines.Text(), expected + line + "after\n") << shown << " " << past;
    }
  }
}

#ifdef F_SETPIPE_SZ
// A pipe that the output goes into is grown to kPipeSize, and one that is
// larger already keeps its size.
TEST(OutputBufferTest, GrowsAPipeToItsSizeAndShrinksNone) {
  int probe[2] = {-1, -1};
  ASSERT_EQ(pipe(probe), 0);
  const int kDefault = fcntl(probe[1], F_GETPIPE_SZ);
  const int kSize = static_cast<int>(OutputBuffer::kPipeSize);
  const bool grows = fcntl(probe[1], F_SETPIPE_SZ, 2 * kSize) == 2 * kSize;
  close(probe[0]);
  close(probe[1]);
  if (!grows) GTEST_SKIP() << "this system lets no pipe of this user grow to " << 2 * kSize;
  for (int before : {kDefault, 2 * kSize}) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(fcntl(ends[1], F_SETPIPE_SZ, before), before);
    std::FILE* stream = fdopen(ends[1], "w");
    ASSERT_NE(stream, nullptr);
    auto out = std::make_unique<OutputBuffer>(stream);
    EXPECT_EQ(fcntl(ends[0], F_GETPIPE_SZ), std::max(before, kSize)) << before;
    std::fclose(stream);
    close(ends[0]);
  }
}
#endif

// A left-justified field stores its whole width after the value, past
// what the line reserved: at the buffer's very end that store falls in the
// buffer's spare room, and only the field's bytes go out.
TEST(PrintTest, WideFieldAtTheBuffersEnd) {
  Lines lines;
  std::size_t room = 100;  // "%-100ld": the width is more than the value's 21
  std::string expected = FillTo(lines.out(), OutputBuffer::kCapacity - (room + 1));
  PrintLine(lines.out(), "%-100ld"_fmt, std::int64_t{-9223372036854775807 - 1});
  PrintLine(lines.out(), "%-3d|"_fmt, 5);
  expected += "-9223372036854775808" + std::string(80, ' ') + "\n5  |\n";
  EXPECT_EQ(lines.Text(), expected);
}

}  // namespace
