// The message walk: offsets, address lists, the text read in chunks, and
// the failure lines of a record cut short, end to end.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dump_in_process.h"
#include "golden.h"
#include "gtest/gtest.h"
#include "input/packet_input.h"
#include "output/output_buffer.h"
#include "packet_builder.h"
#include "run_tarnwick.h"

namespace {

using packet_builder::EncodePacket;
using packet_builder::EncodeRecord;
using packet_builder::Header;
using packet_builder::NumberedAddresses;
using packet_builder::Record;
using test_support::kBanner;
using test_support::kHeaderBlock;
using test_support::kRecordBlock;
using test_support::kRecordBlockTop;
using test_support::kRecordLists;
using test_support::MessageAt;
using test_support::Reading;
using test_support::RenderedXs;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::RunTarnwick;
using test_support::TempDir;
using test_support::Xs;

// Runs the dumper over hand-built packets and compares everything it prints, and its status, with
// the expected text. A table of cases drives one parameterized test: each case builds its bytes,
// they are written to a temporary directory, and the output must be the banner, the reading line,
// the header block and the case's own tail. The later tests build larger files and work out record
// positions from three sizes: 126 bytes of packet header, 61 for a record with default strings and
// no lists or text, and 140 for a default record. Changing the builder's defaults therefore shifts
// expected offsets and totals.
Record Lists(int seenBys, int paths, const std::string& text = "") {
  Record record;
  record.seenBys = NumberedAddresses(1, seenBys);
  record.paths = NumberedAddresses(2, paths);
  record.text = text;
  return record;
}

// The packet header is the default one, so the output up to the first message is fixed and the
// first record starts at 126. With no records the result is the bare header, to which cases append
// a record, or part of one, by hand.
std::string Packet(const std::vector<Record>& records) { return EncodePacket(Header(), records); }

// One row of the table: the bytes to dump, how to run the dumper on them, and what must come out.
struct Case {
  const char* name;
  // Adds the -t switch, which makes the dump show the message text after the lists.
  bool text;
  // Called in the test body, so the table itself holds no packet bytes.
  std::function<std::string()> packet;
  std::string expected;  // after the packet header block
  int status;
};

// Total size is 61 plus 8 for each address plus the text: Lists(5, 6) gives 61 + 40 + 48 = 149. In
// a record cut short, the sizes shown are those the record claims, not what the file holds. Text
// is rendered in chunks of 1000 bytes and the end of a chunk also ends a line, so 2500 bytes give
// two full chunks and one of 500, which is five lines of 86 and one of 70.
const Case kCases[] = {
    {"TwoRecords", false,
     [] {
       // A default record takes 61 + 7 * 8 + 2 * 8 + 7 = 140 bytes, which puts the second one at
       // 126 + 140 = 266.
       return Packet({Record(), Record()});
     },
     MessageAt("126 7Eh") + kRecordBlock + kRecordLists + MessageAt("266 10Ah") + kRecordBlock +
         kRecordLists,
     0},
    {"ListsOfFiveAndSix", false, [] { return Packet({Lists(5, 6)}); },
     MessageAt("126 7Eh") + kRecordBlockTop +
         "   SeenBys:       n=5 size=40 28h\n"
         "   Paths:         n=6 size=48 30h\n"
         "   TextBytes:     0 0h\n"
         "   Total size:    149 95h\n"
         "\nSeenBys:\n   1:1/1 1:1/2 1:1/3 1:1/4 1:1/5\n"
         "\nPaths:\n   2:2/1 2:2/2 2:2/3 2:2/4 2:2/5\n   2:2/6\n",
     0},
    {"ListOfTenNoPaths", false, [] { return Packet({Lists(10, 0)}); },
     MessageAt("126 7Eh") + kRecordBlockTop +
         "   SeenBys:       n=10 size=80 50h\n"
         "   Paths:         n=0 size=0 0h\n"
         "   TextBytes:     0 0h\n"
         "   Total size:    141 8Dh\n"
         "\nSeenBys:\n   1:1/1 1:1/2 1:1/3 1:1/4 1:1/5\n"
         "   1:1/6 1:1/7 1:1/8 1:1/9 1:1/10\n",
     0},
    {"EmptyTextShowsOnlyTheHeading", true, [] { return Packet({Lists(0, 0)}); },
     MessageAt("126 7Eh") + kRecordBlockTop +
         "   SeenBys:       n=0 size=0 0h\n"
         "   Paths:         n=0 size=0 0h\n"
         "   TextBytes:     0 0h\n"
         "   Total size:    61 3Dh\n"
         "\nMessage text:\n\n",
     0},
    {"TextOfTwoAndAHalfChunks", true, [] { return Packet({Lists(0, 0, Xs(2500))}); },
     MessageAt("126 7Eh") + kRecordBlockTop +
         "   SeenBys:       n=0 size=0 0h\n"
         "   Paths:         n=0 size=0 0h\n"
         "   TextBytes:     2500 9C4h\n"
         "   Total size:    2561 A01h\n"
         "\nMessage text:\n\n" +
         RenderedXs(1000) + RenderedXs(1000) + Xs(86) + "\n" + Xs(86) + "\n" + Xs(86) + "\n" +
         Xs(86) + "\n" + Xs(86) + "\n" + Xs(70) + "\n",
     0},
    {"EndsInsideMessageHeader", false,
     [] { return Packet({Record()}) + EncodeRecord(Record()).substr(0, 30); },
     MessageAt("126 7Eh") + kRecordBlock + kRecordLists + MessageAt("266 10Ah") +
         "Can't read message header\n",
     1},
    {"OneByteAfterTheLastRecord", false, [] { return Packet({Record()}) + "\x1a"; },
     MessageAt("126 7Eh") + kRecordBlock + kRecordLists + MessageAt("266 10Ah") +
         "Can't read message header\n",
     1},
    {"FortyTwoBytesAfterTheLastRecord", false,
     [] { return Packet({Record()}) + std::string(42, '\0'); },
     MessageAt("126 7Eh") + kRecordBlock + kRecordLists + MessageAt("266 10Ah") +
         "Can't read message header\n",
     1},
    {"EndsInsideStrings", false, [] { return Packet({}) + EncodeRecord(Record()).substr(0, 50); },
     MessageAt("126 7Eh") + "Error reading message header strings\n", 1},
    {"EndsInsideSeenBys", false,
     [] {
       // Seven addresses are stored but twelve are claimed. The dump goes out in rows of five, so
       // the first row appears, while addresses 6 and 7, though present in the file, belong to a
       // row that cannot be completed and are not shown.
       Record record = Lists(7, 0);
       // Set after the list is filled, so that only the claimed count grows: the size line says 12
       // * 8 = 96 and the total 61 + 96 = 157.
       record.seenByCount = 12;
       return Packet({record});
     },
     MessageAt("126 7Eh") + kRecordBlockTop +
         "   SeenBys:       n=12 size=96 60h\n"
         "   Paths:         n=0 size=0 0h\n"
         "   TextBytes:     0 0h\n"
         "   Total size:    157 9Dh\n"
         "\nSeenBys:\n   1:1/1 1:1/2 1:1/3 1:1/4 1:1/5\n"
         "Error reading address list\n",
     1},
    {"EndsInsidePaths", false,
     [] {
       // The first list is complete and the second is short, so the failure must come after the
       // whole SeenBys list and the Paths heading. The single stored path is not shown, because
       // its row of three never fills.
       Record record = Lists(2, 1);
       record.pathCount = 3;
       return Packet({record});
     },
     MessageAt("126 7Eh") + kRecordBlockTop +
         "   SeenBys:       n=2 size=16 10h\n"
         "   Paths:         n=3 size=24 18h\n"
         "   TextBytes:     0 0h\n"
         "   Total size:    101 65h\n"
         "\nSeenBys:\n   1:1/1 1:1/2\n\nPaths:\nError reading address list\n",
     1},
    {"TextCutShortIsReadWithoutSwitch", false,
     [] {
       // Default lists stay in place, so the claimed total is 61 + 56 + 16 + 2500 = 2633. Without
       // the switch no text heading or text may appear, yet the missing 1000 bytes must still be
       // reported and give status 1.
       Record record;
       record.text = Xs(1500);
       record.textBytes = 2500;
       return Packet({record});
     },
     MessageAt("126 7Eh") + kRecordBlockTop +
         "   SeenBys:       n=7 size=56 38h\n"
         "   Paths:         n=2 size=16 10h\n"
         "   TextBytes:     2500 9C4h\n"
         "   Total size:    2633 A49h\n" +
         kRecordLists + "Error reading message text\n",
     1},
    {"TextCutShortRendersWholeChunks", true,
     [] {
       // The same bytes as in the case above, now with the switch. The first 1000 bytes form a
       // whole chunk and are rendered; the 500 after them are part of a chunk that cannot be
       // filled, so the error line takes their place.
       Record record;
       record.text = Xs(1500);
       record.textBytes = 2500;
       return Packet({record});
     },
     MessageAt("126 7Eh") + kRecordBlockTop +
         "   SeenBys:       n=7 size=56 38h\n"
         "   Paths:         n=2 size=16 10h\n"
         "   TextBytes:     2500 9C4h\n"
         "   Total size:    2633 A49h\n" +
         kRecordLists + "\nMessage text:\n\n" + RenderedXs(1000) + "Error reading message text\n",
     1},
};

class MessageWalkTest : public testing::TestWithParam<Case> {};

// The packet is named relative to the work directory, so the reading line is the same whatever the
// temporary path is. Output is compared as one string, so extra lines or a changed order fail as
// well as wrong values.
TEST_P(MessageWalkTest, WholeOutputAndStatus) {
  TempDir dir;
  dir.Write("m.pkt", GetParam().packet());
  RunOptions options;
  options.workDir = dir.path();
  std::vector<std::string> args;
  if (GetParam().text) args.push_back("-t");
  args.push_back("m.pkt");
  RunResult result = RunTarnwick(args, options);
  EXPECT_EQ(result.out, kBanner + Reading("m.pkt") + kHeaderBlock + GetParam().expected);
  EXPECT_EQ(result.status, GetParam().status);
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// GoogleTest puts this after the test's name, so each name in the table must be unique and made of
// characters it accepts, such as letters and digits.
std::string CaseName(const testing::TestParamInfo<Case>& param) { return param.param.name; }

// ValuesIn copies the table's rows, and each becomes a test of its own, such as
// Walk/MessageWalkTest.WholeOutputAndStatus/TwoRecords.
INSTANTIATE_TEST_SUITE_P(Walk, MessageWalkTest, testing::ValuesIn(kCases), CaseName);

// A sparse file of more than 4 GiB: the first record's text of 4294967295
// zero bytes carries the second record past the 4 GiB mark.
TEST(LargePacketTest, RecordPastFourGiB) {
  TempDir dir;
  Record huge = Lists(0, 0);
  // Empty strings still take one byte each, so this record has 43 + 6 = 49 bytes before its text
  // instead of the usual 61.
  for (std::string& s : huge.strings) s.clear();
  // Only the claimed length is set and the text stays empty, so the encoded record is just its
  // first 49 bytes. The value is the largest that 32 bits hold.
  huge.textBytes = 4294967295LL;
  std::string head = Packet({}) + EncodeRecord(huge);
  std::string second = EncodeRecord(Record());
  std::string path = dir.path() + "/big.pkt";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // The first byte after the claimed text: 126 + 49 + 4294967295 = 4294967470, the offset expected
  // in the second message line. The LL suffix makes the sum 64 bits wide.
  const off_t secondAt = 126 + 49 + 4294967295LL;
  // Writing at an offset far past the end leaves a gap that reads back as zero bytes, and these
  // serve as the first record's text without being written.
  bool written =
      write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
      pwrite(fd, second.data(), second.size(), secondAt) == static_cast<ssize_t>(second.size());
  // Closed before the check, because a failed ASSERT returns from the test at once.
  close(fd);
  ASSERT_TRUE(written);

  RunOptions options;
  options.workDir = dir.path();
  RunResult result = RunTarnwick({"big.pkt"}, options);
  // The lines before the strings are the same as for a default record and are taken from the
  // shared block; from ReplyTo on they differ. The total, 4294967295 + 49, no longer fits in 32
  // bits, so a sum cut to that width would show here.
  std::string hugeBlock = kRecordBlock.substr(0, kRecordBlock.find("   ReplyTo:")) +
                          "   ReplyTo:   1   ''\n"
                          "   MsgId:     1   ''\n"
                          "   MsgFrom:   1   ''\n"
                          "   MsgTo:     1   ''\n"
                          "   MsgSubj:   1   ''\n"
                          "   EchoArea:  1   ''\n"
                          "   ---\n"
                          "   Header size:   43 2bh\n"
                          "   String size:   6 6h\n"
                          "   SeenBys:       n=0 size=0 0h\n"
                          "   Paths:         n=0 size=0 0h\n"
                          "   TextBytes:     4294967295 FFFFFFFFh\n"
                          "   Total size:    4294967344 100000030h\n";
  EXPECT_EQ(result.out, kBanner + Reading("big.pkt") + kHeaderBlock + MessageAt("126 7Eh") +
                            hugeBlock + MessageAt("4294967470 1000000AEh") + kRecordBlock +
                            kRecordLists);
  EXPECT_EQ(result.status, 0);
}

// The dump of a record with no lists and textBytes of plain text, from the
// first line of its header block to its last line of text.
std::string PlainTextBlock(std::size_t textBytes) {
  // With a 64-bit size each of the two lines needs at most 57 characters, so both fit with their
  // closing zero.
  char sizes[160];
  std::snprintf(sizes, sizeof(sizes), "   TextBytes:     %zu %zXh\n   Total size:    %zu %zXh\n",
                textBytes, textBytes, textBytes + 61, textBytes + 61);
  // Holds only for a record with the default strings: the 61 in the total counts them, and the
  // shared top block shows them.
  return kRecordBlockTop +
         "   SeenBys:       n=0 size=0 0h\n"
         "   Paths:         n=0 size=0 0h\n" +
         sizes + "\nMessage text:\n\n" + RenderedXs(textBytes);
}

// The decimal and hexadecimal form that MessageAt takes: 266 gives "266 10Ah". The longest 64-bit
// value needs 39 bytes with the closing zero, so 40 are enough.
std::string OffsetsOf(std::size_t position) {
  char text[40];
  std::snprintf(text, sizeof(text), "%zu %zXh", position, position);
  return text;
}

// Input is read ahead PacketInput::kReadAheadSize bytes at a time: a record that
// straddles the edge at each of its offsets dumps as it does anywhere else.
TEST(ReadAheadTest, RecordsAcrossTheEdge) {
  TempDir dir;
  RunOptions options;
  options.workDir = dir.path();
  // The second record is 140 bytes long. At shift 0 it starts exactly on the edge, at 140 it ends
  // exactly there, and at 141 the whole file stops one byte short of it.
  for (std::size_t shift = 0; shift <= 141; ++shift) {
    // The first record's 61 bytes before its text start at 126.
    std::size_t textBytes = PacketInput::kReadAheadSize - shift - 126 - 61;
    Record filler = Lists(0, 0, Xs(textBytes));
    dir.Write("edge.pkt", Packet({filler, Record()}));
    std::string expected = kBanner + Reading("edge.pkt") + kHeaderBlock + MessageAt("126 7Eh") +
                           PlainTextBlock(textBytes) +
                           MessageAt(OffsetsOf(PacketInput::kReadAheadSize - shift)) +
                           kRecordBlock + kRecordLists + test_support::kRecordText;
    RunResult result = RunTarnwick({"-t", "edge.pkt"}, options);
    // An ASSERT rather than an EXPECT, so that a failure stops the loop instead of printing
    // another buffer's worth of text for each shift left.
    ASSERT_EQ(result.out, expected) << "shift " << shift;
    ASSERT_EQ(result.status, 0) << "shift " << shift;
  }
}

// Text is rendered in chunks of 1000 bytes where the read-ahead buffer
// holds them: a chunk that the edge cuts at one of these offsets, after a
// refill that moved its first part, dumps as any other.
TEST(ReadAheadTest, TextChunksAcrossTheEdge) {
  TempDir dir;
  RunOptions options;
  options.workDir = dir.path();
  // Longer than the whole buffer, so no single fill can hold this text.
  const std::size_t kBigText = PacketInput::kReadAheadSize + 464;
  // A cut of 0 would put the edge between two chunks and split none. The values sit close to both
  // ends of a chunk, with a few between.
  const std::size_t kCuts[] = {1, 2, 15, 16, 17, 287, 500, 983, 984, 998, 999};
  for (std::size_t cut : kCuts) {
    // The second record's text starts at 248 + lead, and the edge falls
    // cut bytes into one of its chunks.
    std::size_t lead = (1000 + (PacketInput::kReadAheadSize - 248) % 1000 - cut) % 1000;
    dir.Write("edge.pkt", Packet({Lists(0, 0, Xs(lead)), Lists(0, 0, Xs(kBigText))}));
    std::string expected = kBanner + Reading("edge.pkt") + kHeaderBlock + MessageAt("126 7Eh") +
                           PlainTextBlock(lead) + MessageAt(OffsetsOf(187 + lead)) +
                           PlainTextBlock(kBigText);
    RunResult result = RunTarnwick({"-t", "edge.pkt"}, options);
    ASSERT_EQ(result.out, expected) << "cut " << cut;
    ASSERT_EQ(result.status, 0) << "cut " << cut;
  }
}

// A record's six strings are held in the read-ahead buffer until the last
// is read: six of 255 bytes, the most that one read keeps, with the edge
// at each of these bytes of the last, dump whole with the checks on.
TEST(ReadAheadTest, SixLongestStringsAcrossTheEdge) {
  Record longest;
  std::string lines;
  // In the order of the record's strings, since the loop pairs them by index, and padded to one
  // width as in the dump.
  const char* const kLabels[] = {
      "ReplyTo:  ", "MsgId:    ", "MsgFrom:  ", "MsgTo:    ", "MsgSubj:  ", "EchoArea: "};
  for (std::size_t slot = 0; slot < 6; ++slot) {
    std::string& text = longest.strings[slot];
    text.clear();
    // Each string starts one letter later than the one before, so bytes taken from the wrong
    // string or the wrong place change the output.
    for (std::size_t i = 0; i < 255; ++i) text.push_back(static_cast<char>('a' + (slot + i) % 26));
    lines += std::string("   ") + kLabels[slot] + " 256 '" + text + "'\n";
  }
  // Each string counts 255 bytes of text and one more, so the six take 6 * 256 = 1536. With the
  // default lists and text the total is 43 + 1536 + 56 + 16 + 7 = 1658.
  const std::string kBlock = kRecordBlock.substr(0, kRecordBlock.find("   ReplyTo:")) + lines +
                             "   ---\n"
                             "   Header size:   43 2bh\n"
                             "   String size:   1536 600h\n"
                             "   SeenBys:       n=7 size=56 38h\n"
                             "   Paths:         n=2 size=16 10h\n"
                             "   TextBytes:     7 7h\n"
                             "   Total size:    1658 67Ah\n";
  TempDir dir;
  // At 0 the whole last string lies past the edge; at 254 only its last byte does.
  for (std::size_t before : {std::size_t{0}, std::size_t{1}, std::size_t{128}, std::size_t{254}}) {
    // The last string's bytes, 1324 into their record, begin `before`
    // bytes short of the edge; the record follows the packet header, the
    // filler's 61 bytes and its text.
    std::size_t record = PacketInput::kReadAheadSize - before - 1324;
    std::size_t textBytes = record - 187;
    const std::string path = dir.Write("edge.pkt", Packet({Lists(0, 0, Xs(textBytes)), longest}));
    // This run prints no banner and is given the full path, so the expected output starts with the
    // reading line for that path.
    RunResult result = test_support::DumpInProcess({"-t", path});
    ASSERT_EQ(result.out, Reading(path) + kHeaderBlock + MessageAt("126 7Eh") +
                              PlainTextBlock(textBytes) + MessageAt(OffsetsOf(record)) + kBlock +
                              kRecordLists + test_support::kRecordText)
        << before << " bytes before the edge";
    ASSERT_EQ(result.status, 0) << before << " bytes before the edge";
  }
}

// The lines of count addresses 65535:65535/65535.65535, the longest: five
// to a line, each after a space, the line after three.
std::string LongestAddressLines(std::size_t count) {
  std::string lines;
  for (std::size_t i = 0; i < count; ++i) {
    lines += (i % 5 == 0 ? "   " : " ") + std::string("65535:65535/65535.65535");
    if (i % 5 == 4 || i + 1 == count) lines += "\n";
  }
  return lines;
}

// The header block of a record of the default strings, seenBys and paths
// addresses and no text.
std::string ListsBlock(std::size_t seenBys, std::size_t paths) {
  char sizes[200];
  std::size_t total = 61 + 8 * (seenBys + paths);
  std::snprintf(sizes, sizeof(sizes),
                "   SeenBys:       n=%zu size=%zu %zXh\n"
                "   Paths:         n=%zu size=%zu %zXh\n"
                "   TextBytes:     0 0h\n"
                "   Total size:    %zu %zXh\n",
                seenBys, 8 * seenBys, 8 * seenBys, paths, 8 * paths, 8 * paths, total, total);
  return kRecordBlockTop + sizes;
}

// Lists of the longest addresses, whose full lines take all the room they
// reserve, placed so that the line at the output buffer's end starts at
// each of the last few places from which a full line still fits (its
// newline at the buffer's last byte) or no longer does: the line is
// written there whole, or the buffer goes out first. The line at the end
// is the seen-bys' last, a full one or one of two addresses; a short path
// list follows. The program and, in process, the checked code: a line that
// writes past its reservation stops the checks at once, and in the program
// it may run past the buffer.
TEST(AddressListTest, LongestAddressesAtTheOutputBuffersEnd) {
  // Three spaces, five addresses of 23 characters and the four spaces
  // between them, and the newline.
  constexpr std::size_t kFullLine = 3 + 5 * 23 + 4 + 1;
  constexpr std::size_t kPaths = 7;
  const packet_builder::Address kLongest{65535, 65535, 65535, 65535};
  TempDir dir;
  RunOptions options;
  options.workDir = dir.path();
  for (bool checked : {false, true}) {
    // The name as the dump shows it.
    const std::string shownDir = checked ? dir.path() + "/" : "";
    for (std::size_t left = kFullLine - 8; left <= kFullLine; ++left) {
      for (std::size_t last : {std::size_t{5}, std::size_t{2}}) {
        // What comes before the seen-bys' first line; its counts have as
        // many digits for any list that reaches the buffer's end.
        auto head = [&](const std::string& name, std::size_t seenBys) {
          return Reading(shownDir + name) + kHeaderBlock + MessageAt("126 7Eh") +
                 ListsBlock(seenBys, kPaths) + "\nSeenBys:\n";
        };
        // The name's length moves the lines to where the one at the end
        // starts with `left` bytes of the buffer to go.
        const std::size_t endLine = OutputBuffer::kCapacity - left;
        const std::size_t pad = (endLine - head(".pkt", 10000).size() - 1) % kFullLine + 1;
        const std::string name = std::string(pad, 'n') + ".pkt";
        const std::size_t fullLines = (endLine - head(name, 10000).size()) / kFullLine;
        const std::size_t seenBys = 5 * fullLines + last;
        ASSERT_EQ(head(name, seenBys).size() + kFullLine * fullLines, endLine);

        Record record = Lists(0, 0);
        record.seenBys.assign(seenBys, kLongest);
        record.paths.assign(kPaths, kLongest);
        const std::string path = dir.Write(name, Packet({record}));
        // Only the program prints the banner.
        const std::string expected = (checked ? "" : kBanner) + head(name, seenBys) +
                                     LongestAddressLines(seenBys) + "\nPaths:\n" +
                                     LongestAddressLines(kPaths);
        RunResult result =
            checked ? test_support::DumpInProcess({path}) : RunTarnwick({name}, options);
        const std::string where = std::string(checked ? "checked" : "program") + ", " +
                                  std::to_string(left) + " left, " + std::to_string(last) +
                                  " on the line";
        ASSERT_EQ(result.out.size(), expected.size()) << where;
        ASSERT_TRUE(result.out == expected) << where;
        ASSERT_EQ(result.status, 0) << where;
        std::remove(path.c_str());
      }
    }
  }
}

}  // namespace
