// Exact-count reads and their position accounting, and what an opened path
// counts as.

#include "input/packet_input.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dump_in_process.h"
#include "golden.h"
#include "gtest/gtest.h"
#include "packet_builder.h"
#include "run_tarnwick.h"

// The tests are built with their asserts on; a build that lost them must
// not pass over the checks.
#ifdef NDEBUG
#error "the tests are built to run their asserts, but NDEBUG is set"
#endif

namespace {

using packet_builder::EncodePacket;
using packet_builder::Header;
using packet_builder::Record;
using test_support::DumpInProcess;
using test_support::kHeaderBlock;
using test_support::kRecordBlock;
using test_support::kRecordLists;
using test_support::kRecordText;
using test_support::MessageAt;
using test_support::Reading;
using test_support::TempDir;

class ReadTest : public testing::Test {
 protected:
  // Opens a file holding bytes.
  void Open(const std::string& bytes) { ASSERT_TRUE(input_.Open(dir_.Write("f", bytes).c_str())); }
  void TearDown() override { input_.Close(); }

  TempDir dir_;
  PacketInput input_{[] {}};
};

TEST_F(ReadTest, ReadBytesAddsTheCountWhateverHappens) {
  Open("abcdef");
  unsigned char buffer[16] = {};
  EXPECT_TRUE(input_.ReadBytes(buffer, 0));
  EXPECT_EQ(input_.position(), 0);
  EXPECT_TRUE(input_.ReadBytes(buffer, 4));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "abcd");
  EXPECT_EQ(input_.position(), 4);
  EXPECT_FALSE(input_.ReadBytes(buffer, 3));  // two bytes are left
  EXPECT_EQ(input_.position(), 7);
  EXPECT_FALSE(input_.ReadBytes(buffer, 1));
  EXPECT_EQ(input_.position(), 8);
}

TEST_F(ReadTest, ReadsAcrossTheReadAheadEdge) {
  // Every 1000-byte read must come back whole and in order, however the
  // refills of the read-ahead fall.
  const std::size_t size = 1000 * (3 * PacketInput::kReadAheadSize / 1000);
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(i * 7 + i / 256));
  Open(bytes);
  unsigned char buffer[1000];
  for (std::size_t at = 0; at + 1000 <= bytes.size(); at += 1000) {
    ASSERT_TRUE(input_.ReadBytes(buffer, 1000)) << at;
    ASSERT_EQ(std::string(reinterpret_cast<char*>(buffer), 1000), bytes.substr(at, 1000)) << at;
  }
  EXPECT_TRUE(input_.ReadBytes(buffer, 0));
  EXPECT_FALSE(input_.ReadBytes(buffer, 1));
  EXPECT_EQ(input_.position(), static_cast<std::int64_t>(size) + 1);
}

// A read larger than the largest that the read-ahead makes room for, after
// the bytes a refill keeps, is stopped by its check; the largest itself is
// whole. So is a read that takes a hold past the most it may keep.
using ReadDeathTest = ReadTest;
TEST_F(ReadDeathTest, AReadPastTheLargestIsStopped) {
  const std::string bytes(2 * PacketInput::kMaxHeld, 'x');
  Open(bytes);
  std::optional<PaddedBytes> largest = input_.Read(PacketInput::kMaxHeld);
  ASSERT_TRUE(largest);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(largest->data()), largest->size()),
            bytes.substr(0, PacketInput::kMaxHeld));
  EXPECT_DEATH(input_.Read(PacketInput::kMaxHeld + 1), "kMaxHeld");
  const PacketInput::Hold hold(input_);
  ASSERT_TRUE(input_.Read(PacketInput::kMaxHeld - 1));
  EXPECT_DEATH(input_.Read(2), "kMaxHeld");
}

// A hold's bytes are every byte read since it began, however the refill
// falls among them: reads of 1 to 7 bytes up to the most a hold may keep,
// from a hold that begins at each of these distances before the read-ahead
// buffer's end.
TEST_F(ReadTest, AHoldKeepsEveryByteReadSinceItBegan) {
  std::string bytes;
  for (std::size_t i = 0; i < PacketInput::kReadAheadSize + PacketInput::kMaxHeld; ++i) {
    bytes.push_back(static_cast<char>(i * 13 + i / 251));
  }
  const std::size_t kBefore[] = {0, 1, 2, 7, 63, 64, 65, 1000, PacketInput::kMaxHeld - 1};
  for (std::size_t before : kBefore) {
    Open(bytes);
    const std::size_t at = PacketInput::kReadAheadSize - before;
    for (std::size_t left = at; left > 0;) {
      const std::size_t read = std::min<std::size_t>(left, 1000);
      ASSERT_TRUE(input_.Read(read));
      left -= read;
    }
    {
      const PacketInput::Hold hold(input_);
      std::size_t held = 0;
      for (std::size_t read = 1; held + read <= PacketInput::kMaxHeld; read = read % 7 + 1) {
        ASSERT_TRUE(input_.Read(read));
        held += read;
      }
      const PaddedBytes kept = hold.Bytes();
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept.data()), kept.size()),
                bytes.substr(at, held))
          << before << " bytes before the edge";
    }
    input_.Close();
  }
}

// Only a regular file is sized by its status: a pipe's or a device's says
// nothing of how much it will deliver.
TEST(InputKindTest, OnlyARegularFileHasASize) {
  const std::pair<unsigned, InputKind> kModes[] = {
      {S_IFREG | 0644, InputKind::kRegularFile}, {S_IFDIR | 0755, InputKind::kDirectory},
      {S_IFIFO | 0600, InputKind::kStream},      {S_IFCHR | 0666, InputKind::kStream},
      {S_IFBLK | 0660, InputKind::kStream},      {S_IFSOCK | 0777, InputKind::kStream},
      {S_IFLNK | 0777, InputKind::kStream},      {0, InputKind::kStream},
  };
  for (const auto& [mode, kind] : kModes) {
    EXPECT_EQ(KindOfInput(mode), kind) << std::oct << mode;
  }
}

// A packet of several records through a pipe, dumped by the checked code:
// between records the end-of-input test finds the next record's bytes
// already read ahead, and reads nothing more for them.
TEST(PipeInputTest, SeveralRecordsFromAPipe) {
  const std::string kPacket = EncodePacket(Header(), {Record(), Record(), Record()});
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // All of it fits in the pipe, so that it can be written before the dump.
  ASSERT_EQ(write(fds[1], kPacket.data(), kPacket.size()), static_cast<ssize_t>(kPacket.size()));
  close(fds[1]);
  const std::string path = "/dev/fd/" + std::to_string(fds[0]);
  test_support::RunResult result = DumpInProcess({"-t", path});
  close(fds[0]);
  const std::string kRecord = kRecordBlock + kRecordLists + kRecordText;
  EXPECT_EQ(result.out, Reading(path) + kHeaderBlock + MessageAt("126 7Eh") + kRecord +
                            MessageAt("266 10Ah") + kRecord + MessageAt("406 196h") + kRecord);
  EXPECT_EQ(result.status, 0);
}

// Reads what fd delivers until its end, a little at a time with pauses, so
// that its writer finds the pipe full; gives up after a minute, and then
// says so in ended.
std::string ReadSlowly(int fd, bool* ended) {
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  char block[4096];
  *ended = false;
  for (;;) {
    pollfd readable = {fd, POLLIN, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
    ssize_t got = read(fd, block, sizeof(block));
    *ended = got <= 0;
    if (got <= 0) break;
    out.append(block, static_cast<std::size_t>(got));
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
  }
  return out;
}

void TakeSignal(int) {}

// A program that embeds the dump may take signals with a handler of its
// own, installed without SA_RESTART, so that a read or a write that waits
// when one comes fails with EINTR: each is tried again. A child of the
// test takes SIGALRM every millisecond while it dumps, with the checked
// code, a packet from a pipe that the test fills slowly into a pipe that
// the test empties more slowly still, several times what a pipe holds each
// way: its reads wait for the writer at first, and its writes for the
// reader once the output pipe is full. The dump arrives whole.
TEST(PipeInputTest, InterruptedReadsAndWritesAreTriedAgain) {
  Record big;
  big.text = std::string(std::size_t{200} * 1024, 'x');
  for (std::size_t at = 70; at < big.text.size(); at += 71) big.text[at] = '\r';
  const std::string kPacket = EncodePacket(Header(), {big, Record()});
  TempDir dir;
  const std::string file = dir.Write("p.pkt", kPacket);
  test_support::RunResult expected = DumpInProcess({"-t", file});
  ASSERT_EQ(expected.status, 0);
  expected.out.replace(expected.out.find(file), file.size(), "/dev/stdin");

  // A reader that is gone must not take the test with it.
  signal(SIGPIPE, SIG_IGN);
  int in[2];
  int out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(in[0], 0);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    struct sigaction action = {};
    action.sa_handler = TakeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGALRM, &action, nullptr);
    const itimerval kEveryMillisecond = {{0, 1000}, {0, 1000}};
    setitimer(ITIMER_REAL, &kEveryMillisecond, nullptr);
    std::FILE* output = fdopen(out[1], "w");
    _exit(output != nullptr ? DumpInProcess({"-t", "/dev/stdin"}, output) : 125);
  }
  close(in[0]);
  close(out[1]);
  std::thread feeder([fd = in[1], &kPacket] {
    for (std::size_t at = 0; at < kPacket.size(); at += 4096) {
      std::size_t n = std::min<std::size_t>(4096, kPacket.size() - at);
      if (write(fd, kPacket.data() + at, n) != static_cast<ssize_t>(n)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    close(fd);
  });
  bool ended = false;
  const std::string dumped = ReadSlowly(out[0], &ended);
  close(out[0]);
  // A child whose output has not ended has hung: it is stopped, and fails.
  if (!ended) kill(child, SIGKILL);
  int raw = 0;
  waitpid(child, &raw, 0);
  feeder.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(dumped.size(), expected.out.size());
  EXPECT_TRUE(dumped == expected.out);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
}

}  // namespace
