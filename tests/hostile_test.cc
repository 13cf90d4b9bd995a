// Damaged, lying and unfriendly inputs, end to end: every one ends with its
// one failure line (or none) and the right status, without a hang.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "golden.h"
#include "gtest/gtest.h"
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
using test_support::MessageAt;
using test_support::Reading;
using test_support::RenderedXs;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::RunTarnwick;
using test_support::TempDir;
using test_support::Xs;

std::string Offsets(std::size_t at) {
  char text[40];
  std::snprintf(text, sizeof(text), "%zu %zXh", at, at);
  return text;
}

// One read of the walk as the reader of a dump sees it: what is printed
// before the read, what after it when it is whole, and the failure line
// when the input ends inside it.
struct Step {
  std::size_t end;  // offset just past the bytes the read needs
  std::string before;
  std::string after;
  const char* failure;
};

// The reads of a record at start, holding the default strings and lists
// and the given text, whose rendered chunks are given.
std::vector<Step> RecordSteps(std::size_t start, const std::string& block,
                              const std::vector<std::string>& chunks, std::size_t textBytes) {
  const char* kLists = "Error reading address list";
  std::size_t strings = start + 43 + 18;
  std::vector<Step> steps = {
      {start + 43, "", "", "Can't read message header"},
      {strings, "", block, "Error reading message header strings"},
      {strings + 40, "\nSeenBys:\n", "   1:100/1 1:100/2 1:100/3 1:100/4 1:100/5\n", kLists},
      {strings + 56, "", "   1:100/6 1:100/7\n", kLists},
      {strings + 72, "\nPaths:\n", "   1:100/7.3 1:100/1\n", kLists},
  };
  std::size_t at = strings + 72;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    std::size_t size = textBytes - i * 1000 < 1000 ? textBytes - i * 1000 : 1000;
    at += size;
    steps.push_back(
        {at, i == 0 ? "\nMessage text:\n\n" : "", chunks[i], "Error reading message text"});
  }
  return steps;
}

// Three records: the default one, one whose 1200-byte text takes two
// chunks, and the default one again.
TEST(CutPacketTest, EveryCutPrintsWhatWasWholeThenItsFailureLine) {
  Record twoChunks;
  twoChunks.text = Xs(1200);
  std::string packet = EncodePacket(Header(), {Record(), twoChunks, Record()});
  ASSERT_EQ(packet.size(), 126u + 140 + 1333 + 140);

  std::string twoChunkBlock = kRecordBlock;
  twoChunkBlock.replace(twoChunkBlock.find("   TextBytes:"), std::string::npos,
                        "   TextBytes:     1200 4B0h\n"
                        "   Total size:    1333 535h\n");

  const std::size_t starts[] = {126, 266, 1599};
  std::vector<std::vector<Step>> records = {
      RecordSteps(126, kRecordBlock, {"Hi all<cr>\n"}, 7),
      RecordSteps(266, twoChunkBlock, {RenderedXs(1000), RenderedXs(200)}, 1200),
      RecordSteps(1599, kRecordBlock, {"Hi all<cr>\n"}, 7)};

  std::set<std::size_t> cuts;
#ifdef TARNWICK_WINE_PROGRAM
  // A run under wine takes some 40 ms, and all 1740 cuts more than a
  // minute: there the sweep takes the cuts at each read's end, a byte
  // before it and a byte after, the packet header's and the file's ends
  // among them. The native suite takes every cut.
  std::set<std::size_t> ends = {0, 126, packet.size()};
  for (const std::vector<Step>& steps : records) {
    for (const Step& step : steps) ends.insert(step.end);
  }
  for (std::size_t end : ends) {
    for (std::size_t cut = end > 0 ? end - 1 : 0; cut <= end + 1 && cut <= packet.size(); ++cut) {
      cuts.insert(cut);
    }
  }
#else
  for (std::size_t cut = 0; cut <= packet.size(); ++cut) cuts.insert(cut);
#endif

  TempDir dir;
  RunOptions options;
  options.workDir = dir.path();
  for (std::size_t cut : cuts) {
    dir.Write("cut.pkt", packet.substr(0, cut));
    std::string expected = kBanner + Reading("cut.pkt");
    int status = 0;
    if (cut < 126) {
      expected += "Can't read packet header\n";
      status = 1;
    } else {
      expected += kHeaderBlock;
      for (std::size_t r = 0; r < records.size() && status == 0; ++r) {
        if (cut == starts[r]) break;
        expected += MessageAt(Offsets(starts[r]));
        for (const Step& step : records[r]) {
          expected += step.before;
          if (cut < step.end) {
            expected += std::string(step.failure) + "\n";
            status = 1;
            break;
          }
          expected += step.after;
        }
      }
    }
    RunResult result = RunTarnwick({"-t", "cut.pkt"}, options);
    ASSERT_EQ(result.out, expected) << "cut at " << cut;
    ASSERT_EQ(result.status, status) << "cut at " << cut;
  }
}

std::string AddressLines(std::uint16_t zone, int count) {
  std::string lines;
  for (int i = 1; i <= count; ++i) {
    lines += (i % 5 == 1 ? "   " : " ") + std::to_string(zone) + ":" + std::to_string(zone) + "/" +
             std::to_string(i);
    if (i % 5 == 0 || i == count) lines += "\n";
  }
  return lines;
}

struct LyingCase {
  const char* name;
  Record record;
  std::string expected;  // after the offset line
};

Record Lying(long long seenBys, long long paths, long long text) {
  Record record;
  record.seenByCount = seenBys;
  record.pathCount = paths;
  record.textBytes = text;
  return record;
}

// Each file is exactly 1 KiB; its counts claim far more.
std::vector<LyingCase> LyingCases() {
  std::vector<LyingCase> cases;
  Record seenBys = Lying(65535, -1, 0);
  seenBys.seenBys = NumberedAddresses(1, 104);  // 837 bytes follow the strings
  seenBys.paths = {};
  seenBys.text = "12345";
  cases.push_back({"SeenBys", seenBys,
                   kRecordBlockTop +
                       "   SeenBys:       n=65535 size=524280 7FFF8h\n"
                       "   Paths:         n=0 size=0 0h\n"
                       "   TextBytes:     0 0h\n"
                       "   Total size:    524341 80035h\n"
                       "\nSeenBys:\n" +
                       AddressLines(1, 100) + "Error reading address list\n"});
  Record paths = Lying(0, 65535, 0);
  paths.seenBys = {};
  paths.paths = NumberedAddresses(2, 104);
  paths.text = "12345";
  cases.push_back({"Paths", paths,
                   kRecordBlockTop +
                       "   SeenBys:       n=0 size=0 0h\n"
                       "   Paths:         n=65535 size=524280 7FFF8h\n"
                       "   TextBytes:     0 0h\n"
                       "   Total size:    524341 80035h\n"
                       "\nPaths:\n" +
                       AddressLines(2, 100) + "Error reading address list\n"});
  Record text = Lying(-1, -1, 4294967295LL);
  text.text = Xs(1024 - 126 - 133);
  cases.push_back({"TextBytes", text,
                   kRecordBlockTop +
                       "   SeenBys:       n=7 size=56 38h\n"
                       "   Paths:         n=2 size=16 10h\n"
                       "   TextBytes:     4294967295 FFFFFFFFh\n"
                       "   Total size:    4294967428 100000084h\n" +
                       test_support::kRecordLists +
                       "\nMessage text:\n\nError reading message text\n"});
  return cases;
}

class LyingCountTest : public testing::TestWithParam<LyingCase> {};

TEST_P(LyingCountTest, EndsAtOnceAtTheEndOfTheFile) {
  std::string packet = EncodePacket(Header(), {GetParam().record});
  ASSERT_EQ(packet.size(), 1024u);
  TempDir dir;
  dir.Write("lie.pkt", packet);
  RunOptions options;
  options.workDir = dir.path();
  options.timeoutSeconds = 10;
  RunResult result = RunTarnwick({"-t", "lie.pkt"}, options);
  EXPECT_EQ(result.out, kBanner + Reading("lie.pkt") + kHeaderBlock + MessageAt("126 7Eh") +
                            GetParam().expected);
  EXPECT_EQ(result.status, 1);
}

// Through a pipe that stays open no longer than the file's bytes.
TEST_P(LyingCountTest, ThroughAPipeEndsWithTheBytes) {
  std::string packet = EncodePacket(Header(), {GetParam().record});
  RunOptions options;
  options.timeoutSeconds = 10;
  options.feedStdin = [&packet](int fd) {
    ssize_t written = write(fd, packet.data(), packet.size());
    close(fd);
    ASSERT_EQ(written, static_cast<ssize_t>(packet.size()));
  };
  RunResult result = RunTarnwick({"-t", "/dev/stdin"}, options);
  EXPECT_EQ(result.out, kBanner + Reading("/dev/stdin") + kHeaderBlock + MessageAt("126 7Eh") +
                            GetParam().expected);
  EXPECT_EQ(result.status, 1);
}

void PrintTo(const LyingCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Lying, LyingCountTest, testing::ValuesIn(LyingCases()),
                         [](const testing::TestParamInfo<LyingCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(DeviceTest, EndlessZerosAndAnEmptyDevice) {
  RunOptions options;
  options.timeoutSeconds = 10;
  RunResult zero = RunTarnwick({"/dev/zero"}, options);
  EXPECT_EQ(zero.out, kBanner + Reading("/dev/zero") + "Bad packet header size: 0\n");
  EXPECT_EQ(zero.status, 1);
  RunResult null = RunTarnwick({"/dev/null"}, options);
  EXPECT_EQ(null.out, kBanner + Reading("/dev/null") + "Can't read packet header\n");
  EXPECT_EQ(null.status, 1);
}

#if defined(__linux__) && !defined(TARNWICK_WINE_PROGRAM)
// A read that fails for good, not for a signal, ends the part being read
// with its failure line, and the run goes on to the next path. Linux's
// /proc/self/mem is a regular file of size 0 whose first page, never
// mapped, fails every read with EIO.
TEST(DeviceTest, ReadErrorEndsThePacketAndTheRunGoesOn) {
  TempDir dir;
  dir.Write("h.pkt", EncodePacket(Header(), {}));
  RunOptions options;
  options.workDir = dir.path();
  options.timeoutSeconds = 10;
  RunResult result = RunTarnwick({"/proc/self/mem", "h.pkt"}, options);
  EXPECT_EQ(result.out, kBanner + Reading("/proc/self/mem") + "Can't read packet header\n" +
                            Reading("h.pkt") + kHeaderBlock);
  EXPECT_EQ(result.status, 1);
}
#endif

// Names are shown as given: '%' and spaces are no format to the program,
// and bytes that are not UTF-8 pass through untouched (where the platform
// hands them over as they are).
void ExpectNameShownAsGiven(const std::string& name) {
  TempDir dir;
  dir.Write(name, EncodePacket(Header(), {}));
  RunOptions options;
  options.workDir = dir.path();
  RunResult result = RunTarnwick({name, "missing %n%s.pkt"}, options);
  EXPECT_EQ(result.out,
            kBanner + Reading(name) + kHeaderBlock + "\nCan't open file missing %n%s.pkt\n\n");
  EXPECT_EQ(result.status, 1);
}

TEST(PathTest, PercentAndSpaces) { ExpectNameShownAsGiven("100% %s %d .pkt"); }

TEST(PathTest, BytesThatAreNotUtf8) { ExpectNameShownAsGiven("odd \xff\xfe\xc3(.pkt"); }

// Names in scripts that no one code page holds, as a packet, a switch and a
// missing file; the Windows build takes them as wide strings, and prints
// them as UTF-8 where output is a file.
TEST(PathTest, NamesInAnyScript) {
  for (const std::string name : {"Привет.pkt", "日本語.pkt", "📦.pkt"}) {
    TempDir dir;
    dir.Write(name, EncodePacket(Header(), {}));
    RunOptions options;
    options.workDir = dir.path();
    RunResult result = RunTarnwick({name, "-" + name, "no " + name}, options);
    EXPECT_EQ(result.out, kBanner + Reading(name) + kHeaderBlock + "\nUnknown switch: -" + name +
                              "\n\nCan't open file no " + name + "\n\n")
        << name;
    EXPECT_EQ(result.status, 1) << name;
  }
}

// "Ω" has a look-alike "O" in the code pages that lack it; the file with the
// "O" beside it is never the one dumped.
TEST(PathTest, LookAlikeOfANameIsNeverOpened) {
  const std::string name = "caf\xc3\xa9 \xc3\xbc \xce\xa9.pkt";  // "café ü Ω.pkt" in UTF-8
  Header decoy;
  decoy.productName = "decoy";
  TempDir dir;
  dir.Write("café ü O.pkt", EncodePacket(decoy, {}));
  RunOptions options;
  options.workDir = dir.path();
  RunResult missing = RunTarnwick({name}, options);
  EXPECT_EQ(missing.out, kBanner + ("\nCan't open file " + name) + "\n\n");
  EXPECT_EQ(missing.status, 1);

  dir.Write(name, EncodePacket(Header(), {}));
  RunResult named = RunTarnwick({name}, options);
  EXPECT_EQ(named.out, kBanner + Reading(name) + kHeaderBlock);
  EXPECT_EQ(named.status, 0);
}

// A sparse packet of 4 GiB whose one record is all text: a dump of some
// 16 GB, of which the reader takes one line.
std::string WriteHugeTextPacket(const TempDir& dir) {
  Record huge;
  huge.seenBys = {};
  huge.paths = {};
  huge.text = "";
  huge.textBytes = 4294967295LL;
  std::string path = dir.Write("big.pkt", EncodePacket(Header(), {huge}));
  if (truncate(path.c_str(), 126 + 61 + 4294967295LL) != 0) return "";
  return path;
}

void ReadOneLineAndClose(int fd) {
  char byte = 0;
  while (read(fd, &byte, 1) == 1 && byte != '\n') {
  }
  close(fd);
}

TEST(ClosedPipeTest, OutputIntoAClosedPipeEndsAtOnce) {
  TempDir dir;
  std::string path = WriteHugeTextPacket(dir);
  ASSERT_FALSE(path.empty());
  RunOptions options;
  options.timeoutSeconds = 20;
  options.readStdout = ReadOneLineAndClose;
  // Killed by the signal, as a pipeline's writer is.
  RunResult killed = RunTarnwick({"-t", path}, options);
  EXPECT_EQ(killed.status, 128 + SIGPIPE);
  EXPECT_EQ(killed.err, "");
  // With the signal ignored, the first failed write ends the run, and says
  // why on standard error.
  options.ignoreSigpipe = true;
  RunResult failed = RunTarnwick({"-t", path, path}, options);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "tarnwick: can't write standard output: Broken pipe\n");
}

TEST(ControlByteTest, StringsAndTextOfControlBytesStayInTheLayout) {
  std::string all;
  for (int c = 0; c < 0x20; ++c) all.push_back(static_cast<char>(c));
  Record record;
  for (std::string& s : record.strings) s = all;
  record.strings[4] = "Re: \r\nMessage at 0 0h\r\n";
  record.seenBys = {};
  record.paths = {};
  record.text = all + all;
  TempDir dir;
  dir.Write("c.pkt", EncodePacket(Header(), {record}));
  RunOptions options;
  options.workDir = dir.path();
  RunResult result = RunTarnwick({"-t", "c.pkt"}, options);

  const std::string escaped =
      "<00><01><02><03><04><05><06><07><08><09><nl><11><12><cr><14><15><16>"
      "<17><18><19><20><21><22><23><24><25><26><27><28><29><30><31>";
  std::string block = kRecordBlock.substr(0, kRecordBlock.find("   ReplyTo:"));
  for (const char* label : {"ReplyTo:", "MsgId:", "MsgFrom:", "MsgTo:"}) {
    std::string padded = label;
    padded.resize(11, ' ');
    block += "   " + padded + "33  '" + escaped + "'\n";
  }
  block += "   MsgSubj:   24  'Re: <cr><nl>Message at 0 0h<cr><nl>'\n";
  block += "   EchoArea:  33  '" + escaped + "'\n";
  block +=
      "   ---\n"
      "   Header size:   43 2bh\n"
      "   String size:   189 bdh\n"
      "   SeenBys:       n=0 size=0 0h\n"
      "   Paths:         n=0 size=0 0h\n"
      "   TextBytes:     64 40h\n"
      "   Total size:    296 128h\n";
  const std::string text =
      "<00><01><02><03><04><05><06><07><08><09><nl>\n"
      "<11><12><cr>\n"
      "<14><15><16><17><18><19><20><21><22><23><24><25><26><27><28><29><30>"
      "<31><00><01><02><03>\n"
      "<04><05><06><07><08><09><nl>\n"
      "<11><12><cr>\n"
      "<14><15><16><17><18><19><20><21><22><23><24><25><26><27><28><29><30>"
      "<31>\n";
  EXPECT_EQ(result.out, kBanner + Reading("c.pkt") + kHeaderBlock + MessageAt("126 7Eh") + block +
                            "\nMessage text:\n\n" + text);
  EXPECT_EQ(result.status, 0);
}

}  // namespace
