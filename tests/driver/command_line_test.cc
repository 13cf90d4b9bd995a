// The command line, packet files and the exit status, end to end.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "golden.h"
#include "gtest/gtest.h"
#include "packet_builder.h"
#include "run_tarnwick.h"

namespace {

using packet_builder::EncodePacket;
using packet_builder::Header;
using packet_builder::Record;
using test_support::kBanner;
using test_support::kHeaderBlock;
using test_support::kRecordBlock;
using test_support::kRecordLists;
using test_support::kRecordText;
using test_support::MessageAt;
using test_support::ReadFile;
using test_support::Reading;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::RunTarnwick;
using test_support::TempDir;

const std::string kUsage =
    "\nUsage: tarnwick [-t] pktname pktname ...\n   -t  Print message text\n\n";

// A packet name with ESC, LF, TAB and CR in it.
const char kControlName[] = "e\x1b[2J\nForged\tline\r.pkt";
// One with CSI alone and in UTF-8, U+201B, DEL and a sequence cut short.
const char kC1Name[] =
    "c\x9b"
    "2J\xc2\x9b"
    "2J\xe2\x80\x9b\x7f\xe2\x80.pkt";

// a.pkt: one record; h.pkt: a header and no record.
std::string DumpA(bool text) {
  return Reading("a.pkt") + kHeaderBlock + MessageAt("126 7Eh") + kRecordBlock + kRecordLists +
         (text ? kRecordText : "");
}
const std::string kDumpH = Reading("h.pkt") + kHeaderBlock;

// cut.pkt: a.pkt cut inside its first seen-by.
const std::string kDumpCut = Reading("cut.pkt") + kHeaderBlock + MessageAt("126 7Eh") +
                             kRecordBlock + "\nSeenBys:\nError reading address list\n";

#ifndef TARNWICK_WINE_PROGRAM
// A switch of 100,000 characters: far more than a line's room, and three
// of them more than the output buffer holds. (A Windows command line holds
// at most 32767 characters.)
std::string LongSwitch(char letter) { return "-" + std::string(99999, letter); }
#endif

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string expected;  // after the banner
  int status;
};

const Case kCases[] = {
    {"NoArguments", {}, kUsage, 2},
    {"SwitchOnly", {"-t"}, "", 0},
    {"LoneMinus", {"-", "h.pkt"}, "\nUnknown switch: -\n" + kDumpH, 2},
    {"UnknownSwitches",
     {"-T", "--t", "-x", "h.pkt"},
     "\nUnknown switch: -T\n\nUnknown switch: --t\n\nUnknown switch: -x\n" + kDumpH,
     2},
    {"TextOn", {"-t", "a.pkt"}, DumpA(true), 0},
    {"TextOnWithTrailingLetters", {"-tx", "a.pkt"}, DumpA(true), 0},
    {"TextOffWithTrailingLetters", {"-t", "-t-x", "a.pkt"}, DumpA(false), 0},
    {"SwitchActsOnLaterPaths",
     {"a.pkt", "-t", "a.pkt", "-t-", "a.pkt", "-t"},
     DumpA(false) + DumpA(true) + DumpA(false),
     0},
    {"MissingFileThenNext",
     {"missing.pkt", "h.pkt"},
     "\nCan't open file missing.pkt\n\n" + kDumpH,
     1},
    {"DirectoryIsFailedOpen", {"dir"}, "\nCan't open file dir\n\n", 1},
    {"EmptyArgument", {""}, "\nCan't open file \n\n", 1},
    {"WildcardIsAPlainName", {"*.pkt"}, "\nCan't open file *.pkt\n\n", 1},
    {"FailureOutranksMisuse",
     {"-q", "missing.pkt"},
     "\nUnknown switch: -q\n\nCan't open file missing.pkt\n\n",
     1},
#ifndef TARNWICK_WINE_PROGRAM
    // A Windows command line holds at most 32767 characters.
    {"SwitchesLongerThanTheOutputBuffer",
     {LongSwitch('a'), LongSwitch('b'), LongSwitch('c'), "h.pkt"},
     "\nUnknown switch: " + LongSwitch('a') + "\n\nUnknown switch: " + LongSwitch('b') +
         "\n\nUnknown switch: " + LongSwitch('c') + "\n" + kDumpH,
     2},
#endif
    {"PacketCutShortThenNext", {"cut.pkt", "a.pkt"}, kDumpCut + DumpA(false), 1},
    {"EmptyFileIsRejectedHeader",
     {"empty.pkt"},
     Reading("empty.pkt") + "Can't read packet header\n",
     1},
    // A name's bytes below 0x20 are shown with the escapes of packet text,
    // and DEL and the C1 controls in UTF-8 as the values of their bytes, so
    // that no name can clear the screen or forge a line; all others, UTF-8
    // included, as they are.
    {"ControlBytesInAPacketName",
     {kControlName},
     Reading("e<27>[2J<nl>Forged<09>line<cr>.pkt") + kHeaderBlock,
     0},
    {"ControlBytesInAMissingName",
     {"\x01\x1f \x7f\xc3\xa9\x1b[2J\n\r\t\xc2\x9b"
      "2J\xc2\x85.pkt"},
     "\nCan't open file <01><31> <127>\xc3\xa9<27>[2J<nl><cr><09><194><155>2J<194><133>.pkt\n\n",
     1},
    // U+0800 to U+0FFF take the lead byte E0 and two more; the last may be
    // 80 to 9F, as in U+0915, and belongs to the character.
    {"ThreeByteCharacterFromE0InAName",
     {"\xe0\xa4\x95 \xe0\xa0\x80.pkt"},
     "\nCan't open file \xe0\xa4\x95 \xe0\xa0\x80.pkt\n\n",
     1},
    {"ControlBytesInAnUnknownSwitch",
     {"-\x1b[31mred", "-\n",
      "-\x7f\xc2\x9b"
      "31m\xe2\x80\x9b"},
     "\nUnknown switch: -<27>[31mred\n\nUnknown switch: -<nl>\n"
     "\nUnknown switch: -<127><194><155>31m\xe2\x80\x9b\n",
     2},
#ifndef TARNWICK_WINE_PROGRAM
    // A byte 0x80 to 0x9F that no UTF-8 sequence holds is a C1 control too;
    // one that ends a well-formed sequence (U+201B) is not. (Windows takes
    // no such name.)
    {"C1ControlsInAPacketName",
     {kC1Name,
      "-\x9b"
      "1m\x80"},
     Reading("c<155>2J<194><155>2J\xe2\x80\x9b<127>\xe2<128>.pkt") + kHeaderBlock +
         "\nUnknown switch: -<155>1m<128>\n",
     2},
#endif
};

class CommandLineTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    dir_.Write("a.pkt", EncodePacket(Header(), {Record()}));
    dir_.Write("cut.pkt", EncodePacket(Header(), {Record()}).substr(0, 126 + 61 + 20));
    dir_.Write("h.pkt", EncodePacket(Header(), {}));
    dir_.Write("empty.pkt", "");
    dir_.Write(kControlName, EncodePacket(Header(), {}));
#ifndef TARNWICK_WINE_PROGRAM
    dir_.Write(kC1Name, EncodePacket(Header(), {}));
#endif
    mkdir((dir_.path() + "/dir").c_str(), 0700);
  }
  TempDir dir_;
};

TEST_P(CommandLineTest, WholeOutputAndStatus) {
  RunOptions options;
  options.workDir = dir_.path();
  RunResult result = RunTarnwick(GetParam().args, options);
  EXPECT_EQ(result.out, kBanner + GetParam().expected);
  EXPECT_EQ(result.status, GetParam().status);
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string CaseName(const testing::TestParamInfo<Case>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Run, CommandLineTest, testing::ValuesIn(kCases), CaseName);

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += piece;
  return repeated;
}

// Names longer than a line's room, and escaped ones longer than the whole
// output buffer, are written whole, escapes and all, and the lines after
// them follow.
TEST(LongNameTest, WrittenWholeAndEscaped) {
  TempDir dir;
  dir.Write("h.pkt", EncodePacket(Header(), {}));
  const std::string kMixed = Repeat("\x1bxy\n\r\tz", 14285);  // 99,995 bytes
  const std::string kPlain(100000, 'n');
  const std::string kControls(100000, '\x1f');
  RunOptions options;
  options.workDir = dir.path();
  RunResult result = RunTarnwick({"-" + kMixed, "-" + kPlain, kControls, "h.pkt"}, options);
  EXPECT_EQ(result.out, kBanner + ("\nUnknown switch: -" + Repeat("<27>xy<nl><cr><09>z", 14285)) +
                            "\n\nUnknown switch: -" + kPlain + "\n\nCan't open file " +
                            Repeat("<31>", 100000) + "\n\n" + Reading("h.pkt") + kHeaderBlock);
  EXPECT_EQ(result.status, 1);
}

// Why path is not the full device, a character device that refuses every
// write with ENOSPC; empty where it is. The tests whose output is the full
// device check it first: where it is missing, as where a tool has removed
// it and a shell's redirection has made a plain file in its place, their
// output would not be lost.
std::string NotTheFullDevice(const std::string& path) {
  struct stat info = {};
  if (stat(path.c_str(), &info) != 0) return path + " is not there: " + std::strerror(errno);
  if (!S_ISCHR(info.st_mode)) return path + " is not the full device: it is no character device";
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return path + " cannot be opened for writing: " + std::strerror(errno);
  const char byte = 'x';
  const ssize_t written = write(fd, &byte, 1);
  const int error = errno;
  close(fd);
  if (written >= 0 || error != ENOSPC) {
    return path + " is not the full device: a write was not refused with ENOSPC";
  }
  return "";
}

TEST(FullDeviceTest, TellsTheFullDeviceFromOthers) {
  TempDir dir;
  const std::string plain = dir.Write("full", "");
  EXPECT_EQ(NotTheFullDevice("/dev/full"), "");
  EXPECT_EQ(NotTheFullDevice(plain), plain + " is not the full device: it is no character device");
  EXPECT_EQ(NotTheFullDevice("/dev/null"),
            "/dev/null is not the full device: a write was not refused with ENOSPC");
  EXPECT_EQ(NotTheFullDevice(dir.path() + "/none"),
            dir.path() + "/none is not there: No such file or directory");
  EXPECT_EQ(ReadFile(plain), "");
}

TEST(OutputTest, UnwritableOutputFailsTheRun) {
  ASSERT_EQ(NotTheFullDevice("/dev/full"), "");
  TempDir dir;
  dir.Write("a.pkt", EncodePacket(Header(), {Record()}));
  RunOptions options;
  options.workDir = dir.path();
  options.stdoutPath = "/dev/full";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-t", "a.pkt"}, {}}) {
    RunResult result = RunTarnwick(args, options);
    EXPECT_EQ(result.status, 1);
#ifndef TARNWICK_WINE_PROGRAM
    EXPECT_EQ(result.err, "tarnwick: can't write standard output: No space left on device\n");
#endif
  }
}

// Writes the bytes a few at a time, pausing between writes, so that reads
// come back short although more is on its way.
void Trickle(int fd, const std::string& bytes, std::size_t step) {
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    std::size_t n = std::min(step, bytes.size() - at);
    if (write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  close(fd);
}

// Writes the bytes in pieces of step, each once the reader has taken all
// of the one before, so that every read finds one piece or the rest of it;
// stops early when the reader is gone.
void DeliverInPieces(int fd, const std::string& bytes, std::size_t step) {
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    std::size_t n = std::min(step, bytes.size() - at);
    if (write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) break;
    pollfd writer = {fd, POLLOUT, 0};
    int waiting = 0;
    while (ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0 && poll(&writer, 1, 0) >= 0 &&
           (writer.revents & POLLERR) == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
  close(fd);
}

TEST(PipeTest, PacketThroughAPipeDumpsAsTheFileDoes) {
  Record second;
  second.text = std::string(2500, 'x');
  std::string packet = EncodePacket(Header(), {Record(), second, Record()});
  TempDir dir;
  dir.Write("p.pkt", packet);
  RunOptions fromFile;
  fromFile.workDir = dir.path();
  RunResult file = RunTarnwick({"-t", "p.pkt"}, fromFile);
  ASSERT_EQ(file.status, 0);

  for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{64}}) {
    RunOptions fromPipe;
    fromPipe.feedStdin = [&](int fd) { Trickle(fd, packet, step); };
    RunResult pipe = RunTarnwick({"-t", "/dev/stdin"}, fromPipe);
    std::string expected = file.out;
    expected.replace(expected.find("p.pkt"), 5, "/dev/stdin");
    EXPECT_EQ(pipe.out, expected) << "step " << step;
    EXPECT_EQ(pipe.status, 0) << "step " << step;
  }
}

// Bytes after the last record that make no whole record, one of them as
// much as three, fail as they do in a file, in one write or in pieces.
TEST(PipeTest, BytesThatMakeNoWholeRecordFailInAPipe) {
  for (const char* tail : {"abc", "\x1a"}) {
    std::string packet = EncodePacket(Header(), {Record()}) + tail;
    for (std::size_t piece : {std::size_t{5}, packet.size()}) {
      RunOptions options;
      options.feedStdin = [&](int fd) { DeliverInPieces(fd, packet, piece); };
      RunResult result = RunTarnwick({"/dev/stdin"}, options);
      EXPECT_EQ(result.out, kBanner + Reading("/dev/stdin") + kHeaderBlock + MessageAt("126 7Eh") +
                                kRecordBlock + kRecordLists + MessageAt("266 10Ah") +
                                "Can't read message header\n")
          << std::strlen(tail) << " bytes after, pieces of " << piece;
      EXPECT_EQ(result.status, 1) << std::strlen(tail) << " bytes after, pieces of " << piece;
    }
  }
}

// A header that a dump rejects is all it takes from a pipe: the same pipe
// named again starts with the byte after it. The bytes come in one write,
// which the first read would take whole, or in pieces whose size does not
// divide the header's, of which a read of more than the header still
// misses would take too much.
TEST(PipeTest, RejectedHeaderLeavesTheRestInThePipe) {
  Header badSize;
  badSize.mainHeaderLen = 0;
  Header badSubSize;
  badSubSize.subHeaderLen = 42;
  const std::string kPacket = EncodePacket(Header(), {Record()});
  const std::string kDump =
      Reading("/dev/stdin") + kHeaderBlock + MessageAt("126 7Eh") + kRecordBlock + kRecordLists;
  const std::pair<Header, const char*> kRejected[] = {
      {badSize, "Bad packet header size: 0"}, {badSubSize, "Bad packet sub-header size: 42"}};
  for (const auto& [header, line] : kRejected) {
    const std::string bytes = EncodePacket(header, {}) + kPacket;
    for (std::size_t piece : {bytes.size(), std::size_t{5}, std::size_t{10}, std::size_t{100}}) {
      RunOptions options;
      options.feedStdin = [&bytes, piece](int fd) { DeliverInPieces(fd, bytes, piece); };
      RunResult result = RunTarnwick({"/dev/stdin", "/dev/stdin"}, options);
      EXPECT_EQ(result.out, kBanner + Reading("/dev/stdin") + line + "\n" + kDump)
          << line << ", pieces of " << piece;
      EXPECT_EQ(result.status, 1) << line << ", pieces of " << piece;
    }
  }
}

// Reads from the pipe until the output holds want bytes or ends.
std::string ReadOutput(int fd, std::size_t want) {
  std::string out;
  char chunk[4096];
  while (out.size() < want) {
    ssize_t got = read(fd, chunk, std::min(sizeof(chunk), want - out.size()));
    if (got <= 0) break;
    out.append(chunk, static_cast<std::size_t>(got));
  }
  return out;
}

// A run on standard input as a pipe whose writer sends first, waits until
// the first `shown` bytes of the output have arrived, then sends last (if
// any) and closes the pipe: the output before and after that point.
struct WaitingWriterRun {
  std::string before;
  std::string after;
  int status;
};
WaitingWriterRun RunWithAWaitingWriter(const std::vector<std::string>& args,
                                       const std::string& first, const std::string& last,
                                       std::size_t shown) {
  std::promise<void> arrived;
  std::thread writer;
  WaitingWriterRun run;
  RunOptions options;
  options.timeoutSeconds = 10;  // a dump that waits for the writer is killed
  options.feedStdin = [&](int fd) {
    writer = std::thread([&, fd] {
      bool whole = write(fd, first.data(), first.size()) == static_cast<ssize_t>(first.size());
      arrived.get_future().wait();
      if (whole && !last.empty()) {
        whole = write(fd, last.data(), last.size()) == static_cast<ssize_t>(last.size());
      }
      close(fd);
      EXPECT_TRUE(whole);
    });
  };
  options.readStdout = [&](int fd) {
    run.before = ReadOutput(fd, shown);
    arrived.set_value();
    run.after = ReadOutput(fd, static_cast<std::size_t>(-1));
    close(fd);
  };
  run.status = RunTarnwick(args, options).status;
  writer.join();
  return run;
}

// The writer stops after the first record until the dump of that record has
// arrived: what was read is shown while the program waits for more.
TEST(PipeTest, OutputComesWhileTheInputWaits) {
  const std::string kFirst = EncodePacket(Header(), {Record()});
  const std::string kRest = packet_builder::EncodeRecord(Record());
  const std::string kFirstDump = kBanner + Reading("/dev/stdin") + kHeaderBlock +
                                 MessageAt("126 7Eh") + kRecordBlock + kRecordLists + kRecordText;
  const std::string kRestDump = MessageAt("266 10Ah") + kRecordBlock + kRecordLists + kRecordText;
  WaitingWriterRun run =
      RunWithAWaitingWriter({"-t", "/dev/stdin"}, kFirst, kRest, kFirstDump.size());
  EXPECT_EQ(run.before, kFirstDump);
  EXPECT_EQ(run.after, kRestDump);
  EXPECT_EQ(run.status, 0);
}

// One stray byte after a piped packet, written only once the last record's
// lines have arrived on standard output, which goes out before a read that
// may wait: the end-of-input test gets that byte on its own, and it is no
// end of the input. Then the same with the byte in the packet's last
// write.
TEST(PipeTest, AStrayByteOnItsOwnIsNoEnd) {
  const std::string kPacket = EncodePacket(Header(), {Record()});
  const std::string kShown = kBanner + Reading("/dev/stdin") + kHeaderBlock + MessageAt("126 7Eh") +
                             kRecordBlock + kRecordLists;
  for (bool alone : {true, false}) {
    const char* name = alone ? "alone" : "in the last write";
    WaitingWriterRun run = RunWithAWaitingWriter({"/dev/stdin"}, alone ? kPacket : kPacket + "\x1a",
                                                 alone ? "\x1a" : "", kShown.size());
    EXPECT_EQ(run.before, kShown) << name;
    EXPECT_EQ(run.after, MessageAt("266 10Ah") + "Can't read message header\n") << name;
    EXPECT_EQ(run.status, 1) << name;
  }
}

// Opens a named pipe for writing once its reader has it open, trying for
// up to ten seconds; -1 when no reader came.
int OpenWriter(const std::string& fifo) {
  for (int tries = 0; tries < 10000; ++tries) {
    int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0 || errno != ENXIO) return fd;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return -1;
}

// The next path is a named pipe that no one writes yet, so that opening it
// waits: all the output before it has arrived by then, a dump or a line of
// the command line. Only once it has does a writer come, with a packet
// header, and the run ends.
TEST(PipeTest, OutputArrivesBeforeTheNextPathOpens) {
  struct Run {
    std::vector<std::string> args;
    std::string before;
    int status;
  };
  const Run kRuns[] = {
      {{"a.pkt", "f.pkt"}, kBanner + DumpA(false), 0},
      {{"-x", "f.pkt"}, kBanner + std::string("\nUnknown switch: -x\n"), 2},
  };
  const std::string kHeader = EncodePacket(Header(), {});
  for (const Run& c : kRuns) {
    TempDir dir;
    dir.Write("a.pkt", EncodePacket(Header(), {Record()}));
    const std::string fifo = dir.path() + "/f.pkt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string before;
    std::string after;
    RunOptions options;
    options.workDir = dir.path();
    options.timeoutSeconds = 10;  // output that never arrives ends in the kill
    options.readStdout = [&](int fd) {
      before = ReadOutput(fd, c.before.size());
      // Less than that is the end of the output: the program is gone.
      int writer = before.size() == c.before.size() ? OpenWriter(fifo) : -1;
      if (writer >= 0) {
        EXPECT_EQ(write(writer, kHeader.data(), kHeader.size()),
                  static_cast<ssize_t>(kHeader.size()));
        close(writer);
      }
      after = ReadOutput(fd, static_cast<std::size_t>(-1));
      close(fd);
    };
    RunResult result = RunTarnwick(c.args, options);
    EXPECT_EQ(before, c.before) << c.args[0];
    EXPECT_EQ(after, Reading("f.pkt") + kHeaderBlock) << c.args[0];
    EXPECT_EQ(result.status, c.status) << c.args[0];
  }
}

// Once output is lost, no later path is opened or read: not a named pipe
// in which 300 bytes wait, which keeps them all, nor one that never gets a
// writer, whose open would wait for ever.
TEST(PipeTest, LostOutputLeavesTheNextPathAlone) {
  ASSERT_EQ(NotTheFullDevice("/dev/full"), "");
  const std::string kWaiting = EncodePacket(Header(), {Record()}) + std::string(34, 'w');
  for (bool bytesWait : {true, false}) {
    TempDir dir;
    dir.Write("a.pkt", EncodePacket(Header(), {Record()}));
    const std::string fifo = dir.path() + "/f.pkt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = -1;
    int writer = -1;
    if (bytesWait) {
      // The test holds both ends, so that the program's open would not wait.
      reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(reader, 0);
      ASSERT_GE(writer, 0);
      ASSERT_EQ(write(writer, kWaiting.data(), kWaiting.size()),
                static_cast<ssize_t>(kWaiting.size()));
    }
    RunOptions options;
    options.workDir = dir.path();
    options.stdoutPath = "/dev/full";
    options.timeoutSeconds = 10;
    EXPECT_EQ(RunTarnwick({"a.pkt", "f.pkt"}, options).status, 1) << bytesWait;
    if (bytesWait) {
      close(writer);
      EXPECT_EQ(ReadOutput(reader, 4096), kWaiting);
      close(reader);
    }
  }
}

#ifndef TARNWICK_WINE_PROGRAM
// Output found lost at the flush before an open, a full one or a closed
// one, ends the run there, and the path is never opened: not a named pipe
// whose writer writes nothing and holds it until the run is over, where a
// read would wait for ever; not one in which a packet waits, which keeps
// every byte of it; not standard input, a pipe whose writer holds it open.
// With standard output closed, an open would get descriptor 1: the bytes
// the named pipe holds after the run are the writer's alone.
TEST(PipeTest, OutputLostBeforeAnOpenOpensNothing) {
  enum class Input { kIdleFifo, kFifoWithAPacket, kHeldStdin };
  struct Row {
    const char* label;
    bool closed;  // standard output closed; else it is /dev/full
    Input input;
    std::vector<std::string> args;
  };
  const Row kRows[] = {
      {"full, idle named pipe", false, Input::kIdleFifo, {"-x", "f.pkt"}},
      {"full, named pipe with a packet", false, Input::kFifoWithAPacket, {"f.pkt"}},
      {"full, held standard input", false, Input::kHeldStdin, {"-t", "/dev/stdin"}},
      {"closed, idle named pipe", true, Input::kIdleFifo, {"f.pkt"}},
      {"closed, named pipe with a packet", true, Input::kFifoWithAPacket, {"-x", "f.pkt"}},
      {"closed, held standard input", true, Input::kHeldStdin, {"/dev/stdin"}},
  };
  ASSERT_EQ(NotTheFullDevice("/dev/full"), "");
  const std::string kPacket = EncodePacket(Header(), {Record()});
  for (const Row& row : kRows) {
    TempDir dir;
    const std::string fifo = dir.path() + "/f.pkt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The test holds both ends of the named pipe, so that the program's
    // open would not wait but its read would.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    const std::string written = row.input == Input::kFifoWithAPacket ? kPacket : "";
    ASSERT_EQ(write(writer, written.data(), written.size()), static_cast<ssize_t>(written.size()));
    int stdinWriter = -1;
    RunOptions options;
    options.workDir = dir.path();
    options.timeoutSeconds = 10;  // a read that waits ends in the kill, status 142
    options.closedStdout = row.closed;
    options.stdoutPath = "/dev/full";
    if (row.input == Input::kHeldStdin) options.feedStdin = [&](int fd) { stdinWriter = fd; };
    RunResult result = RunTarnwick(row.args, options);
    if (stdinWriter >= 0) close(stdinWriter);
    close(writer);
    EXPECT_EQ(result.status, 1) << row.label;
    EXPECT_EQ(result.err, std::string("tarnwick: can't write standard output: ") +
                              (row.closed ? "Bad file descriptor" : "No space left on device") +
                              "\n")
        << row.label;
    EXPECT_EQ(ReadOutput(reader, 4096), written) << row.label;
    close(reader);
  }
}
#endif

#ifndef TARNWICK_WINE_PROGRAM
// Output lost after the packet header, while the packet comes through a
// pipe whose writer holds it open, ends the run: the records are not read
// on to the input's end, where a read would wait for ever. Lost at a
// file-size limit on standard output, or in a pipe whose reader has closed
// it once the lines before the header block had come.
TEST(PipeTest, OutputLostAfterTheHeaderEndsTheRunThoughTheWriterWaits) {
  const std::string kPacket = EncodePacket(Header(), {Record(), Record(), Record()});
  const std::string kBeforeTheBlock = kBanner + Reading("/dev/stdin");
  for (bool closedPipe : {false, true}) {
    TempDir dir;
    int stdinWriter = -1;
    RunOptions options;
    options.timeoutSeconds = 10;  // a read that waits ends in the kill, status 142
    options.feedStdin = [&](int fd) { stdinWriter = fd; };
    std::string out;
    if (closedPipe) {
      options.ignoreSigpipe = true;
      options.readStdout = [&](int fd) {
        out = ReadOutput(fd, kBeforeTheBlock.size());
        close(fd);
        // Only now does the packet come: the header block's write fails.
        EXPECT_EQ(write(stdinWriter, kPacket.data(), kPacket.size()),
                  static_cast<ssize_t>(kPacket.size()));
      };
    } else {
      options.stdoutPath = dir.path() + "/out";
      // Past the lines before the header block, which is longer, and
      // room for the line on standard error, which the limit holds to too.
      options.fileSizeLimit = 100;
      options.feedStdin = [&](int fd) {
        stdinWriter = fd;
        EXPECT_EQ(write(fd, kPacket.data(), kPacket.size()), static_cast<ssize_t>(kPacket.size()));
      };
    }
    RunResult result = RunTarnwick({"-t", "/dev/stdin"}, options);
    close(stdinWriter);
    if (!closedPipe) out = ReadFile(options.stdoutPath).substr(0, kBeforeTheBlock.size());
    EXPECT_EQ(result.status, 1) << closedPipe;
    EXPECT_EQ(result.err, std::string("tarnwick: can't write standard output: ") +
                              (closedPipe ? "Broken pipe" : "File too large") + "\n")
        << closedPipe;
    EXPECT_EQ(out, kBeforeTheBlock) << closedPipe;
  }
}

// Each packet is closed before the next is opened: more packets than the
// descriptors the program may hold are all dumped.
TEST(PacketFileTest, MorePacketsThanDescriptors) {
  TempDir dir;
  std::vector<std::string> names;
  std::string expected = kBanner;
  for (int i = 0; i < 40; ++i) {
    names.push_back("p" + std::to_string(i) + ".pkt");
    dir.Write(names.back(), EncodePacket(Header(), {}));
    expected += Reading(names.back()) + kHeaderBlock;
  }
  RunOptions options;
  options.workDir = dir.path();
  options.descriptorLimit = 16;
  RunResult result = RunTarnwick(names, options);
  EXPECT_EQ(result.out, expected);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}
#endif

TEST(PipeTest, EmptyPipeIsAShortHeader) {
  RunOptions options;
  options.feedStdin = [](int fd) { close(fd); };
  RunResult result = RunTarnwick({"/dev/stdin"}, options);
  EXPECT_EQ(result.out, kBanner + Reading("/dev/stdin") + "Can't read packet header\n");
  EXPECT_EQ(result.status, 1);
}

// A named pipe has no size to go by (its status says 0 bytes): its dump
// ends where the writer stops, as the file's does at its end.
TEST(FifoTest, NamedPipeDumpsAsTheFileDoes) {
  TempDir dir;
  std::string fifo = dir.path() + "/a.pkt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string kPacket = EncodePacket(Header(), {Record()});
  std::thread writer([&] {
    int fd = open(fifo.c_str(), O_WRONLY);  // waits for the program's open
    if (fd < 0) return;
    EXPECT_EQ(write(fd, kPacket.data(), kPacket.size()), static_cast<ssize_t>(kPacket.size()));
    close(fd);
  });
  RunOptions options;
  options.workDir = dir.path();
  options.timeoutSeconds = 10;
  RunResult result = RunTarnwick({"-t", "a.pkt"}, options);
  // Lets the writer go on, should the program never have opened the pipe.
  int release = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer.join();
  if (release >= 0) close(release);
  EXPECT_EQ(result.out, kBanner + DumpA(true));
  EXPECT_EQ(result.status, 0);
}

// A packet whose dump is many times what a pipe holds.
std::string BigDumpPacket() {
  Record record;
  record.text = std::string(3 << 20, 'x');
  for (std::size_t at = 70; at < record.text.size(); at += 71) record.text[at] = '\r';
  return EncodePacket(Header(), {record});
}

// Writes the big packet into dir and returns its dump into a file, with
// options set to run it from dir once more, into a pipe.
std::string BigDumpIntoAFile(const TempDir& dir, RunOptions& options) {
  dir.Write("big.pkt", BigDumpPacket());
  options.workDir = dir.path();
  options.stdoutPath = dir.path() + "/expected";
  EXPECT_EQ(RunTarnwick({"-t", "big.pkt"}, options).status, 0);
  std::string expected = test_support::ReadFile(options.stdoutPath);
  options.stdoutPath.clear();
  return expected;
}

// A parent may share a pipe whose descriptor is non-blocking; while its
// reader is slow, a write that finds the pipe full waits, and the whole
// dump arrives.
TEST(PipeTest, NonBlockingOutputLosesNothing) {
  TempDir dir;
  RunOptions options;
  const std::string expected = BigDumpIntoAFile(dir, options);
  std::string out;
  options.nonBlockingStdout = true;
  options.readStdout = [&](int fd) {
    // The program fills the pipe long before the reader begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    out = ReadOutput(fd, static_cast<std::size_t>(-1));
    close(fd);
  };
  RunResult result = RunTarnwick({"-t", "big.pkt"}, options);
  EXPECT_EQ(out.size(), expected.size());
  EXPECT_TRUE(out == expected);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

#ifdef F_SETPIPE_SZ
// Where the system refuses to grow the output's pipe, the pipe keeps its
// size, and a reader that begins only once the program has long filled it
// gets the whole dump, from a blocking pipe and from a non-blocking one.
TEST(PipeTest, APipeThatCannotGrowGetsTheWholeDump) {
  TempDir dir;
  RunOptions options;
  const std::string expected = BigDumpIntoAFile(dir, options);
  options.pipesCannotGrow = true;
  for (bool nonBlocking : {false, true}) {
    std::string out;
    int sizeBefore = 0;
    int sizeAfter = 0;
    options.nonBlockingStdout = nonBlocking;
    options.readStdout = [&](int fd) {
      sizeBefore = fcntl(fd, F_GETPIPE_SZ);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      out = ReadOutput(fd, static_cast<std::size_t>(-1));
      sizeAfter = fcntl(fd, F_GETPIPE_SZ);
      close(fd);
    };
    RunResult result = RunTarnwick({"-t", "big.pkt"}, options);
    if (result.status == 125) GTEST_SKIP() << "no seccomp filter here to refuse a pipe's growth";
    EXPECT_EQ(sizeAfter, sizeBefore) << nonBlocking;
    EXPECT_EQ(out.size(), expected.size()) << nonBlocking;
    EXPECT_TRUE(out == expected) << nonBlocking;
    EXPECT_EQ(result.err, "") << nonBlocking;
    EXPECT_EQ(result.status, 0) << nonBlocking;
  }
}
#endif

// A packet that grows while it is dumped, as one a mailer is still writing,
// is dumped as it was at the open, with the record that was being written
// then and no record after it. The output pipe holds the program back,
// well inside the first record, until the rest has been written.
TEST(PipeTest, AGrowingFileEndsWithTheRecordBeingWrittenAtTheOpen) {
  Record written;
  written.text = "written after the open\r";
  const std::string kWhole = BigDumpPacket() + packet_builder::EncodeRecord(written) +
                             packet_builder::EncodeRecord(Record());
  const std::size_t kOpenSize = kWhole.size() - packet_builder::EncodeRecord(Record()).size() - 20;
  TempDir dir;
  const std::string path = dir.Write("g.pkt", kWhole.substr(0, kOpenSize));
  TempDir expectedDir;
  expectedDir.Write("g.pkt", kWhole.substr(0, kOpenSize + 20));
  RunOptions options;
  options.workDir = expectedDir.path();
  const RunResult expected = RunTarnwick({"-t", "g.pkt"}, options);
  ASSERT_EQ(expected.status, 0);

  std::string out;
  options.workDir = dir.path();
  options.readStdout = [&](int fd) {
    // The banner is written before the open; once a byte after it comes,
    // the file is open and its size taken.
    out = ReadOutput(fd, std::strlen(kBanner) + 1);
    std::ofstream(path, std::ios::binary | std::ios::app) << kWhole.substr(kOpenSize);
    out += ReadOutput(fd, static_cast<std::size_t>(-1));
    close(fd);
  };
  RunResult result = RunTarnwick({"-t", "g.pkt"}, options);
  EXPECT_EQ(out.size(), expected.out.size());
  EXPECT_TRUE(out == expected.out);
  EXPECT_EQ(result.status, 0);
}

}  // namespace
