// Replays the inputs that once broke the dump, and the fuzzer's seed
// corpus, through the checks the fuzz target makes.

#include <filesystem>
#include <string>
#include <vector>

#include "dump_invariants.h"
#include "gtest/gtest.h"
#include "run_tarnwick.h"

namespace {

// Looks only at the top level of dir, and the order of the result is unspecified. The iterator
// throws when dir does not exist, so the regressions folder must be there even while it holds no
// packet.
std::vector<std::filesystem::path> Packets(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".pkt") files.push_back(entry.path());
  }
  return files;
}

// Dumps each file twice, text off and then on, since CheckDumps compares the pair. A broken
// invariant is reported with the file's name and the loop goes on, so one run shows every input
// that fails a check.
void Replay(const std::vector<std::filesystem::path>& files) {
  for (const auto& file : files) {
    std::string bytes = test_support::ReadFile(file.string());
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    fuzz_support::Dump plain = fuzz_support::DumpBytes(data, bytes.size(), false);
    fuzz_support::Dump withText = fuzz_support::DumpBytes(data, bytes.size(), true);
    EXPECT_EQ(fuzz_support::CheckDumps(plain, withText), "") << file;
  }
}

// One test for both, so that an empty folder of kept inputs skips nothing.
TEST(FuzzRegressionTest, SeedsAndKeptInputs) {
  test_support::TempDir dir;
  test_support::RunOptions options;
  options.program = TARNWICK_MAKE_PACKETS;
  ASSERT_EQ(test_support::RunTarnwick({"seeds", dir.path()}, options).status, 0);
  auto files = Packets(dir.path());
  // Pins the number of seeds, so that a generator that writes fewer cannot shrink the replay
  // unnoticed; adding a seed means changing this count.
  ASSERT_EQ(files.size(), 22u);
  for (const auto& kept :
       Packets(std::filesystem::path(TARNWICK_SOURCE_DIR) / "tests/fuzz/regressions")) {
    files.push_back(kept);
  }
  Replay(files);
}

// The checks themselves: each broken dump is caught, so that a silent
// fuzz run means something.
TEST(FuzzRegressionTest, ChecksCatchBrokenDumps) {
  const std::string head = "\nReading packet fuzz.pkt\n\n";
  const fuzz_support::Dump good{head + "Can't read packet header\n", 1};
  EXPECT_EQ(fuzz_support::CheckDumps(good, good), "");
  struct Broken {
    fuzz_support::Dump plain;
    fuzz_support::Dump withText;
    const char* why;
  };
  // CheckDumps returns the first fault it finds, so each case has to pass the checks made before
  // the one it names. In the last, dropping the text section leaves exactly the plain dump, so
  // only the 90-character line, one over the limit of 89, is at fault.
  const Broken cases[] = {
      {{head + "Can't read packet header", 1}, good, "output is not whole lines"},
      {{head + "a\x1b[2Jb\n", 0}, {head + "a\x1b[2Jb\n", 0}, "raw control byte in the output"},
      {{head + "Can't read packet header\n", 0}, good, "exit status does not match the last line"},
      {{head + "Can't read message header\nx\n", 1},
       {head + "Can't read message header\nx\n", 1},
       "failure line before the end: Can't read message header"},
      {good, {head + "Can't read packet header\n", 0}, "text switch changes the exit status"},
      {{head + "x\n", 0}, {head + "y\n", 0}, "text switch changes more than the text"},
      {{head + "x\n", 0},
       {head + "x\n\nMessage text:\n\n" + std::string(90, 'a') + "\n", 0},
       "text line of more than 89 characters"},
  };
  for (const Broken& c : cases) {
    EXPECT_EQ(fuzz_support::CheckDumps(c.plain, c.withText), c.why);
  }
}

}  // namespace
