// The message header block: flag lines, string lines and the size summary.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "captured_output.h"
#include "dump/header_blocks.h"
#include "dump/message_record.h"
#include "dump/string_text.h"
#include "golden.h"
#include "gtest/gtest.h"
#include "input/padded_bytes.h"
#include "output/escape.h"
#include "packet/format.h"
#include "packet_builder.h"
#include "run_tarnwick.h"

namespace {

using packet_builder::EncodePacket;
using packet_builder::Header;
using packet_builder::Record;
using test_support::kBanner;
using test_support::kHeaderBlock;
using test_support::MessageAt;
using test_support::Reading;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::RunTarnwick;
using test_support::TempDir;

// What the default record's addresses and date print as. The expected blocks share it, so a change
// of those defaults in Record has to be made here too. DestAddr and WrittenAddr show no point
// because theirs is zero.
const std::string kAddressesAndDate =
    "   OrigAddr:      1:100/7.3\n"
    "   DestAddr:      1:100/1\n"
    "   WrittenAddr:   1:100/7\n"
    "   Year:          1998 12 31\n"
    "   Hour:          23 59 58 0\n";

// The attribute bytes of the default record and their flag lines.
const std::string kDefaultFlags =
    "   Attributes:    F=21 R=02 G=05\n"
    "   F.IsKillSent:  1\n   R.IsHold:      1\n"
    "   G.IsLocal:     1\n   G.IsPrivate:   1\n";

// The number is the size in the packet, length byte included, so an empty string counts 1 and six
// of them give the string size of 6 used below.
const std::string kEmptyStrings =
    "   ReplyTo:   1   ''\n"
    "   MsgId:     1   ''\n"
    "   MsgFrom:   1   ''\n"
    "   MsgTo:     1   ''\n"
    "   MsgSubj:   1   ''\n"
    "   EchoArea:  1   ''\n";

// A record with no lists and no text, so that the block is all it prints.
Record Bare() {
  // Addresses, date and attribute bytes keep their defaults, which is why most cases can share the
  // expected texts above.
  Record record;
  for (std::string& s : record.strings) s.clear();
  record.seenBys.clear();
  record.paths.clear();
  record.text.clear();
  return record;
}

// The separator and the six summary lines; the lists and the text are
// empty unless given.
std::string Summary(const std::string& stringSize, const std::string& total,
                    const std::string& seenBys = "n=0 size=0 0h",
                    const std::string& paths = "n=0 size=0 0h",
                    const std::string& textBytes = "0 0h") {
  // The total is passed in, not added up here, so each case states its own sum: 43 for the header
  // plus 6 for empty strings is 49. The header size is the same for every record, whatever its
  // strings hold.
  return "   ---\n   Header size:   43 2bh\n   String size:   " + stringSize +
         "\n   SeenBys:       " + seenBys + "\n   Paths:         " + paths +
         "\n   TextBytes:     " + textBytes + "\n   Total size:    " + total + "\n";
}

// One record with the output and exit status it must give. Both suites of checks below run over
// the same cases, so block must hold nothing that depends on how the dumper is started.
struct Case {
  const char* name;
  Record record;
  std::string block;  // the record's whole output after its offset lines
  int status;
};

// Sets all three attribute bytes, replacing the defaults 21, 02 and 05, so the expected flag lines
// follow from the arguments alone.
Record WithFlags(std::uint8_t f, std::uint8_t r, std::uint8_t g) {
  Record record = Bare();
  record.f = f;
  record.r = r;
  record.g = g;
  return record;
}

// Fills the string slots from the first on and leaves the rest empty. The list may not be longer
// than record.strings, since its index is used as it is.
Record WithStrings(std::vector<std::string> strings) {
  Record record = Bare();
  for (std::size_t i = 0; i < strings.size(); ++i) record.strings[i] = strings[i];
  return record;
}

// The counts claim the most their fields hold while the lists and text stay empty. The summary
// follows the claims: 65535 addresses of 8 bytes are 524280 bytes, and 43 + 6 + 2 * 524280 +
// 4294967295 = 4296015904, a total that no longer fits 32 bits.
Record WithLyingCounts() {
  Record record = Bare();
  record.seenByCount = 65535;
  record.pathCount = 65535;
  record.textBytes = 4294967295LL;
  return record;
}

// Every value at its longest: the block's lines at the most they can take.
Record Longest() {
  Record record = WithLyingCounts();
  record.origAddr = record.destAddr = record.writtenAddr = {65535, 65535, 65535, 65535};
  record.year = 65535;
  record.dateByte1 = record.dateByte2 = record.hour = 255;
  record.timeByte1 = record.timeByte2 = record.timeByte3 = 255;
  record.f = record.r = record.g = 0xFF;
  // An escape byte is printed as <27>, four characters for one byte, so a full string of them
  // takes 1020 characters between its quotes.
  for (std::string& s : record.strings) s = std::string(255, '\x1b');
  return record;
}

// The expected block for Longest, built in the order the dumper prints it: addresses, date, flags,
// strings, summary.
std::string LongestBlock() {
  std::string block;
  for (const char* label : {"OrigAddr:      ", "DestAddr:      ", "WrittenAddr:   "}) {
    block += std::string("   ") + label + "65535:65535/65535.65535\n";
  }
  block += "   Year:          65535 255 255\n   Hour:          255 255 255 255\n";
  block += "   Attributes:    F=FF R=FF G=FF\n";
  // Five flags of F, five of R and four of G have names; the remaining bits of 0xFF show only in
  // the Attributes line.
  for (const char* flag :
       {"F.IsKillSent:  ", "F.IsFileAttached: ", "F.IsFileRequest: ", "F.IsTruncFile: ",
        "F.IsKillFile:  ", "R.IsCrash:     ", "R.IsHold:      ", "R.IsDirect:    ",
        "R.IsExclusive: ", "R.IsImmediate: ", "G.IsLocal:     ", "G.IsSent:      ",
        "G.IsPrivate:   ", "G.IsOrphan:    "}) {
    block += std::string("   ") + flag + "1\n";
  }
  std::string escapes;
  for (int i = 0; i < 255; ++i) escapes += "<27>";
  for (const char* label :
       {"ReplyTo:  ", "MsgId:    ", "MsgFrom:  ", "MsgTo:    ", "MsgSubj:  ", "EchoArea: "}) {
    block += std::string("   ") + label + " 256 '" + escapes + "'\n";
  }
  // Six strings of 256 bytes with their length bytes make 1536, which lifts the total of the lying
  // counts by 1530 to 4296017434. The dump then stops in the first list, so no Paths heading
  // follows.
  return block +
         Summary("1536 600h", "4296017434 10010061Ah", "n=65535 size=524280 7FFF8h",
                 "n=65535 size=524280 7FFF8h", "4294967295 FFFFFFFFh") +
         "\nSeenBys:\nError reading address list\n";
}

const Case kCases[] = {
    {"NoFlags", WithFlags(0, 0, 0),
     kAddressesAndDate + "   Attributes:    F=00 R=00 G=00\n" + kEmptyStrings +
         Summary("6 6h", "49 31h"),
     0},
    {"AllFlags", WithFlags(0xFF, 0xFF, 0xFF),
     kAddressesAndDate +
         "   Attributes:    F=FF R=FF G=FF\n"
         "   F.IsKillSent:  1\n"
         "   F.IsFileAttached: 1\n"
         "   F.IsFileRequest: 1\n"
         "   F.IsTruncFile: 1\n"
         "   F.IsKillFile:  1\n"
         "   R.IsCrash:     1\n"
         "   R.IsHold:      1\n"
         "   R.IsDirect:    1\n"
         "   R.IsExclusive: 1\n"
         "   R.IsImmediate: 1\n"
         "   G.IsLocal:     1\n"
         "   G.IsSent:      1\n"
         "   G.IsPrivate:   1\n"
         "   G.IsOrphan:    1\n" +
         kEmptyStrings + Summary("6 6h", "49 31h"),
     0},
    {"UnnamedBitsOnly", WithFlags(0xE0, 0xE0, 0xF0),
     kAddressesAndDate + "   Attributes:    F=E0 R=E0 G=F0\n" + kEmptyStrings +
         Summary("6 6h", "49 31h"),
     0},
    {"LongestAndEmptyStrings", WithStrings({std::string(255, 'r'), "", "Sysop", "", "", "ECHO"}),
     kAddressesAndDate + kDefaultFlags + "   ReplyTo:   256 '" + std::string(255, 'r') +
         "'\n"
         "   MsgId:     1   ''\n"
         "   MsgFrom:   6   'Sysop'\n"
         "   MsgTo:     1   ''\n"
         "   MsgSubj:   1   ''\n"
         "   EchoArea:  5   'ECHO'\n" +
         Summary("270 10eh", "313 139h"),
     0},
    {"ZeroAndControlBytesInStrings",
     WithStrings({"", std::string("1:2/3\0abc", 9), "a\rb", "x\ny", "\x1b[31m100% 'ok'\x7f\x80\xff",
                  std::string("\0", 1)}),
     kAddressesAndDate + kDefaultFlags +
         "   ReplyTo:   1   ''\n"
         "   MsgId:     10  '1:2/3<00>abc'\n"
         "   MsgFrom:   4   'a<cr>b'\n"
         "   MsgTo:     4   'x<nl>y'\n"
         "   MsgSubj:   18  '<27>[31m100% 'ok'\x7f\x80\xff'\n"
         "   EchoArea:  2   '<00>'\n" +
         Summary("39 27h", "82 52h"),
     0},
    {"StringSizeOfTen", WithStrings({"abcd"}),
     kAddressesAndDate + kDefaultFlags +
         "   ReplyTo:   5   'abcd'\n"
         "   MsgId:     1   ''\n"
         "   MsgFrom:   1   ''\n"
         "   MsgTo:     1   ''\n"
         "   MsgSubj:   1   ''\n"
         "   EchoArea:  1   ''\n" +
         Summary("10 ah", "53 35h"),
     0},
    {"StringSizeOfTwelve", WithStrings({"", "", "", "", "", "abcdef"}),
     kAddressesAndDate + kDefaultFlags +
         "   ReplyTo:   1   ''\n"
         "   MsgId:     1   ''\n"
         "   MsgFrom:   1   ''\n"
         "   MsgTo:     1   ''\n"
         "   MsgSubj:   1   ''\n"
         "   EchoArea:  7   'abcdef'\n" +
         Summary("12 ch", "55 37h"),
     0},
    // Eight bytes, the last of them the highest control byte.
    {"LastControlByteEndsAWord", WithStrings({"", "", "", "", "abcdefg\x1f"}),
     kAddressesAndDate + kDefaultFlags +
         "   ReplyTo:   1   ''\n"
         "   MsgId:     1   ''\n"
         "   MsgFrom:   1   ''\n"
         "   MsgTo:     1   ''\n"
         "   MsgSubj:   9   'abcdefg<31>'\n"
         "   EchoArea:  1   ''\n" +
         Summary("14 eh", "57 39h"),
     0},
    // Strings of a block's length and one byte longer, plain or with a byte
    // to escape last, and the plain bytes nearest the control bytes.
    {"StringsAtTheBlockEdge",
     WithStrings({std::string(32, 'a'), std::string(33, 'b'), std::string(31, 'c') + "\x1f",
                  std::string(32, 'd') + "\r", " \x7f\x80\xff" + std::string(28, 'e'), "\x1f"}),
     kAddressesAndDate + kDefaultFlags + "   ReplyTo:   33  '" + std::string(32, 'a') +
         "'\n   MsgId:     34  '" + std::string(33, 'b') + "'\n   MsgFrom:   33  '" +
         std::string(31, 'c') + "<31>'\n   MsgTo:     34  '" + std::string(32, 'd') +
         "<cr>'\n   MsgSubj:   33  ' \x7f\x80\xff" + std::string(28, 'e') +
         "'\n   EchoArea:  2   '<31>'\n" + Summary("169 a9h", "212 D4h"),
     0},
    // The same at a mark group's edge, where a string is shown from its
    // group or, from its length on, as EscapedText shows it.
    {"StringsAtTheGroupEdge",
     WithStrings({std::string(63, 'a'), std::string(64, 'b'), std::string(62, 'c') + "\x1f",
                  std::string(63, 'd') + "\r", " \x7f\x80\xff" + std::string(59, 'e'), "\x1f"}),
     kAddressesAndDate + kDefaultFlags + "   ReplyTo:   64  '" + std::string(63, 'a') +
         "'\n   MsgId:     65  '" + std::string(64, 'b') + "'\n   MsgFrom:   64  '" +
         std::string(62, 'c') + "<31>'\n   MsgTo:     65  '" + std::string(63, 'd') +
         "<cr>'\n   MsgSubj:   64  ' \x7f\x80\xff" + std::string(59, 'e') +
         "'\n   EchoArea:  2   '<31>'\n" + Summary("324 144h", "367 16Fh"),
     0},
    {"EveryValueAtItsLongest", Longest(), LongestBlock(), 1},
    // The block is the header's claims; the lists then fail at once.
    {"LyingCountsAtTheirLimits", WithLyingCounts(),
     kAddressesAndDate + kDefaultFlags + kEmptyStrings +
         Summary("6 6h", "4296015904 100100020h", "n=65535 size=524280 7FFF8h",
                 "n=65535 size=524280 7FFF8h", "4294967295 FFFFFFFFh") +
         "\nSeenBys:\nError reading address list\n",
     1},
};

class MessageHeaderTest : public testing::TestWithParam<Case> {};

// Runs the program itself and compares everything it prints, banner included, so a stray or lost
// line anywhere fails the case.
TEST_P(MessageHeaderTest, WholeOutputAndStatus) {
  TempDir dir;
  dir.Write("m.pkt", EncodePacket(Header(), {GetParam().record}));
  RunOptions options;
  // With the working directory set, the file can be given by its bare name, and the expected
  // Reading line does not depend on the temporary path.
  options.workDir = dir.path();
  RunResult result = RunTarnwick({"m.pkt"}, options);
  EXPECT_EQ(result.out,
            kBanner + Reading("m.pkt") + kHeaderBlock + MessageAt("126 7Eh") + GetParam().block);
  EXPECT_EQ(result.status, GetParam().status);
}

// The block is written into one reservation of the most its lines can take:
// printed with the asserts on, each line's writes must end within it. The
// record is read as the dump reads it, left in the input.
TEST_P(MessageHeaderTest, SameWithTheChecksOn) {
  TempDir dir;
  const std::string path = dir.Write("m", packet_builder::EncodeRecord(GetParam().record));
  test_support::CapturedOutput captured;
  PacketInput input([] {});
  ASSERT_TRUE(input.Open(path.c_str()));
  bool headerRead = false;
  const std::optional<MessageRecord> record = ReadMessageRecord(input, &headerRead);
  ASSERT_TRUE(record);
  PrintMessageHeader(captured.out(), *record);
  input.Close();
  // The block ends with its last size line; what follows is the lists'.
  const std::string& expected = GetParam().block;
  const std::size_t end = expected.find('\n', expected.find("   Total size:")) + 1;
  EXPECT_EQ(captured.Text(), expected.substr(0, end));
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
std::string CaseName(const testing::TestParamInfo<Case>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Block, MessageHeaderTest, testing::ValuesIn(kCases), CaseName);

// Each named attribute bit set alone, and no other bit: the block shows
// exactly its one flag line.
std::vector<Case> EachFlagAlone() {
  struct Flag {
    const char* name;
    int byte;  // 0 for F, 1 for R, 2 for G
    std::uint8_t bit;
    const char* line;
  };
  const Flag kFlags[] = {
      {"FIsKillSent", 0, 0x01, "F.IsKillSent:  1"},
      {"FIsFileAttached", 0, 0x02, "F.IsFileAttached: 1"},
      {"FIsFileRequest", 0, 0x04, "F.IsFileRequest: 1"},
      {"FIsTruncFile", 0, 0x08, "F.IsTruncFile: 1"},
      {"FIsKillFile", 0, 0x10, "F.IsKillFile:  1"},
      {"RIsCrash", 1, 0x01, "R.IsCrash:     1"},
      {"RIsHold", 1, 0x02, "R.IsHold:      1"},
      {"RIsDirect", 1, 0x04, "R.IsDirect:    1"},
      {"RIsExclusive", 1, 0x08, "R.IsExclusive: 1"},
      {"RIsImmediate", 1, 0x10, "R.IsImmediate: 1"},
      {"GIsLocal", 2, 0x01, "G.IsLocal:     1"},
      {"GIsSent", 2, 0x02, "G.IsSent:      1"},
      {"GIsPrivate", 2, 0x04, "G.IsPrivate:   1"},
      {"GIsOrphan", 2, 0x08, "G.IsOrphan:    1"},
  };
  std::vector<Case> cases;
  for (const Flag& flag : kFlags) {
    std::uint8_t bytes[3] = {0, 0, 0};
    bytes[flag.byte] = flag.bit;
    char attributes[64];
    std::snprintf(attributes, sizeof(attributes), "   Attributes:    F=%02X R=%02X G=%02X\n",
                  bytes[0], bytes[1], bytes[2]);
    cases.push_back({flag.name, WithFlags(bytes[0], bytes[1], bytes[2]),
                     kAddressesAndDate + attributes + "   " + flag.line + "\n" + kEmptyStrings +
                         Summary("6 6h", "49 31h"),
                     0});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachFlagAlone, MessageHeaderTest, testing::ValuesIn(EachFlagAlone()),
                         CaseName);

// A string through one backend's kernels, or EscapedText where it does not
// fit them.
template <typename Backend>
char* WriteThrough(PaddedBytes string, char* out) {
  return StringText<Backend>{string}.WriteTo(out);
}

// Every backend shows each string as the plain path, EscapedText, shows it:
// strings of every length up to the longest, plain or with a byte to escape
// first, last, or at either side of a block's edge or of each group's edge.
// Each is at the end of its buffer, so that its block or its group reads
// the spare bytes after it, which hold control bytes; it is shown into room
// of exactly the most a string may take, filled with a mark first.
TEST(StringTextTest, EveryBackendShowsWhatThePlainPathShows) {
  struct Backend {
    const char* name;
    char* (*write)(PaddedBytes, char*);
  };
  const Backend kEveryBackend[] = {
    {"portable", &WriteThrough<PortableText>},
#if defined(__SSE2__)
    {"SSE2", &WriteThrough<Sse2Text>},
#endif
  };
  constexpr std::size_t kLongest = 255;
  std::vector<std::string> strings;
  const std::string kPlain = " ~\x7f\x80\x9b\xff!az";
  for (std::size_t length = 0; length <= kLongest; ++length) {
    std::string plain;
    for (std::size_t i = 0; i < length; ++i) plain += kPlain[i % kPlain.size()];
    strings.push_back(plain);
    for (std::size_t at :
         {std::size_t{0}, length - 1, kStringBlock - 1, kStringBlock, kMarkGroup - 1, kMarkGroup,
          2 * kMarkGroup - 1, 2 * kMarkGroup, 3 * kMarkGroup - 1, 3 * kMarkGroup}) {
      if (at >= length) continue;
      for (char control : {'\0', '\r', '\n', '\x1f'}) {
        std::string escaped = plain;
        escaped[at] = control;
        strings.push_back(escaped);
      }
    }
  }
  strings.push_back(std::string(kLongest, 'x'));
  strings.push_back(std::string(kLongest - 1, 'x') + "\x1f");
  auto buffer = std::make_unique<PaddedBuffer<kLongest>>();
  std::memset(buffer->data() + kLongest, '\r', PaddedBytes::kSpare);
  const std::unique_ptr<char[]> expected(new char[EscapedText::kMaxLength]);
  const std::unique_ptr<char[]> shown(new char[EscapedText::kMaxLength]);
  for (const Backend& backend : kEveryBackend) {
    for (const std::string& string : strings) {
      const std::size_t start = kLongest - string.size();
      std::memcpy(buffer->data() + start, string.data(), string.size());
      const PaddedBytes bytes = buffer->Bytes(start, string.size());
      char* expectedEnd =
          EscapedText{bytes.data(), static_cast<std::uint8_t>(bytes.size())}.WriteTo(
              expected.get());
      std::memset(shown.get(), '#', EscapedText::kMaxLength);
      char* end = backend.write(bytes, shown.get());
      ASSERT_EQ(std::string(shown.get(), end), std::string(expected.get(), expectedEnd))
          << backend.name << ", a string of " << string.size() << " bytes";
    }
  }
}

// A full 65535-address list is read and printed in lines of five.
TEST(AddressListTest, FullListOf65535) {
  // The list is real here, unlike the lying counts: its length is the largest that a 16-bit count
  // can hold.
  Record record = Bare();
  for (int i = 0; i < 65535; ++i) {
    // The second part runs from 0 to 65534 and makes each address different, so one that is lost,
    // repeated or out of order shows. It also varies the text width from one to five digits.
    record.seenBys.push_back(
        {static_cast<std::uint16_t>(i % 7), static_cast<std::uint16_t>(i), 65535, 65535});
  }
  TempDir dir;
  dir.Write("m.pkt", EncodePacket(Header(), {record}));
  RunOptions options;
  options.workDir = dir.path();
  RunResult result = RunTarnwick({"m.pkt"}, options);
  std::string lists = "\nSeenBys:\n";
  for (int i = 0; i < 65535; ++i) {
    // Three spaces open a line, one space parts its entries, and every fifth entry ends it. As
    // 65535 is a multiple of 5, the last line is full and its newline ends the output.
    lists += (i % 5 == 0 ? "   " : " ") + std::to_string(i % 7) + ":" + std::to_string(i) +
             "/65535.65535" + (i % 5 == 4 ? "\n" : "");
  }
  // The total is 49 + 524280 = 524329. With no paths and no text, nothing follows the SeenBys
  // list, not even a heading.
  EXPECT_EQ(result.out, kBanner + Reading("m.pkt") + kHeaderBlock + MessageAt("126 7Eh") +
                            kAddressesAndDate + kDefaultFlags + kEmptyStrings +
                            Summary("6 6h", "524329 80029h", "n=65535 size=524280 7FFF8h") + lists);
  EXPECT_EQ(result.status, 0);
}

}  // namespace
