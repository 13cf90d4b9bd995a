// The developer tools refuse what they do not take before they build or
// write anything: tools/fuzz, bench/memory and bench/run, each run from a
// copy of the script alone in a folder of its own, which stands for the
// repository, with a TMPDIR of its own.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "run_tarnwick.h"

namespace {

using test_support::RunOptions;
using test_support::RunResult;
using test_support::RunTarnwick;
using test_support::TempDir;

const std::string kFuzzUsage =
    "usage: tools/fuzz [-name=value ...]\n"
    "  builds the fuzz target, makes the seed corpus and fuzzes for 10 minutes;\n"
    "  each -name=value is a libFuzzer flag, which wins over the defaults\n"
    "  (-max_total_time, -max_len, -runs, -jobs and -workers take a whole number);\n"
    "  every file it makes stays in build-fuzz/fuzz/\n";

const std::string kMemoryUsage =
    "usage: bench/memory\n"
    "  builds the release program and measures the memory of its runs on packets\n"
    "  of 1 MiB and 1 GiB that it makes in TMPDIR; it takes no argument\n";

const std::string kRunUsage = "usage: bench/run [--against REV | instructions]\n";

// Every path under a folder, itself left out.
std::vector<std::string> Tree(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    paths.push_back(entry.path().lexically_relative(folder).string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

struct Row {
  const char* script;                    // its path in the repository
  std::vector<std::string> environment;  // NAME=value
  std::vector<std::string> args;
  int status;
  std::string err;
  std::string out = {};
};

TEST(ToolsTest, RefuseWhatTheyDoNotTakeBeforeTheyBuildOrWrite) {
  const std::string kNoFlag = "tools/fuzz: not a flag of the form -name=value: ";
  const std::string kRuns = "bench/run: RUNS is a whole number of rounds from 1 to 1000, not ";
  const std::string kSeconds =
      "bench/run: MIN_SECONDS is a number of seconds from 0.01 to 60, not ";
  const Row rows[] = {
      // A folder or a file would be taken for a corpus to write into.
      {"tools/fuzz", {}, {"build-fuzz"}, 2, kNoFlag + "build-fuzz\n" + kFuzzUsage},
      {"tools/fuzz", {}, {"tools/fuzz"}, 2, kNoFlag + "tools/fuzz\n" + kFuzzUsage},
      {"tools/fuzz", {}, {"-max_total_time=60", "corpus"}, 2, kNoFlag + "corpus\n" + kFuzzUsage},
      {"tools/fuzz", {}, {"--max_len=100"}, 2, kNoFlag + "--max_len=100\n" + kFuzzUsage},
      {"tools/fuzz", {}, {"-max_len="}, 2, kNoFlag + "-max_len=\n" + kFuzzUsage},
      {"tools/fuzz", {}, {"-help"}, 2, kNoFlag + "-help\n" + kFuzzUsage},
      // A number that the fuzzer would read as none, and run with no limit.
      {"tools/fuzz",
       {},
       {"-max_total_time=abc"},
       2,
       "tools/fuzz: -max_total_time takes a whole number, not abc\n" + kFuzzUsage},
      {"tools/fuzz",
       {},
       {"-max_len=8k"},
       2,
       "tools/fuzz: -max_len takes a whole number, not 8k\n" + kFuzzUsage},
      {"tools/fuzz",
       {},
       {"-dict=x", "-runs=-1"},
       2,
       "tools/fuzz: -runs takes a whole number, not -1\n" + kFuzzUsage},
      {"tools/fuzz",
       {},
       {"-jobs=two"},
       2,
       "tools/fuzz: -jobs takes a whole number, not two\n" + kFuzzUsage},
      {"tools/fuzz",
       {},
       {"-workers=1.5"},
       2,
       "tools/fuzz: -workers takes a whole number, not 1.5\n" + kFuzzUsage},
      {"tools/fuzz", {}, {"-h"}, 0, "", kFuzzUsage},
      {"tools/fuzz", {}, {"-max_len=100", "--help"}, 0, "", kFuzzUsage},
      {"bench/memory", {}, {"-h"}, 0, "", kMemoryUsage},
      {"bench/memory", {}, {"--help"}, 0, "", kMemoryUsage},
      {"bench/memory", {}, {"-t"}, 2, "bench/memory: takes no argument: -t\n" + kMemoryUsage},
      {"bench/memory",
       {},
       {"big.pkt"},
       2,
       "bench/memory: takes no argument: big.pkt\n" + kMemoryUsage},
      {"bench/memory",
       {},
       {"--help", "x"},
       2,
       "bench/memory: takes no argument: --help\n" + kMemoryUsage},
      {"bench/run", {"RUNS=abc"}, {}, 2, kRuns + "abc\n"},
      {"bench/run", {"RUNS=0"}, {}, 2, kRuns + "0\n"},
      {"bench/run", {"RUNS=1001"}, {}, 2, kRuns + "1001\n"},
      {"bench/run", {"RUNS=2.5"}, {"instructions"}, 2, kRuns + "2.5\n"},
      {"bench/run", {"RUNS=-3"}, {}, 2, kRuns + "-3\n"},
      // 2^64 + 5, which a shell's arithmetic would take as 5.
      {"bench/run", {"RUNS=18446744073709551621"}, {}, 2, kRuns + "18446744073709551621\n"},
      {"bench/run", {"MIN_SECONDS=abc"}, {}, 2, kSeconds + "abc\n"},
      {"bench/run", {"MIN_SECONDS=0"}, {}, 2, kSeconds + "0\n"},
      {"bench/run", {"MIN_SECONDS=0.009"}, {}, 2, kSeconds + "0.009\n"},
      {"bench/run", {"MIN_SECONDS=60.5"}, {}, 2, kSeconds + "60.5\n"},
      {"bench/run", {"MIN_SECONDS=1e1"}, {}, 2, kSeconds + "1e1\n"},
      {"bench/run", {"MIN_SECONDS=-1"}, {}, 2, kSeconds + "-1\n"},
      {"bench/run", {"RUNS=3", "MIN_SECONDS=0.5s"}, {}, 2, kSeconds + "0.5s\n"},
      // Numbers it takes, before an argument it does not.
      {"bench/run", {"RUNS=1000", "MIN_SECONDS=60"}, {"table", "x"}, 2, kRunUsage},
      {"bench/run", {"RUNS=1", "MIN_SECONDS=.01"}, {"frobnicate"}, 2, kRunUsage},
      {"bench/run", {}, {"instructions", "again"}, 2, kRunUsage},
      {"bench/run", {}, {"--against"}, 2, "usage: bench/run --against REV\n"},
  };
  for (const Row& row : rows) {
    std::string command;
    for (const std::string& setting : row.environment) command += setting + " ";
    command += row.script;
    for (const std::string& arg : row.args) command += " '" + arg + "'";
    TempDir repo;
    TempDir tmp;
    const std::string script = repo.path() + "/" + row.script;
    std::filesystem::create_directories(std::filesystem::path(script).parent_path());
    std::filesystem::copy_file(std::string(TARNWICK_SOURCE_DIR) + "/" + row.script, script);
    const std::vector<std::string> before = Tree(repo.path());
    // The variables the scripts read are set by the row alone.
    std::vector<std::string> args = {"-u", "RUNS", "-u", "MIN_SECONDS", "TMPDIR=" + tmp.path()};
    args.insert(args.end(), row.environment.begin(), row.environment.end());
    args.push_back("bash");
    args.push_back(script);
    args.insert(args.end(), row.args.begin(), row.args.end());
    RunOptions options;
    options.program = "/usr/bin/env";
    options.workDir = repo.path();
    RunResult result = RunTarnwick(args, options);
    EXPECT_EQ(result.status, row.status) << command;
    EXPECT_EQ(result.err, row.err) << command;
    EXPECT_EQ(result.out, row.out) << command;
    // Nothing made: no build folder, no input, no file at all.
    EXPECT_EQ(Tree(repo.path()), before) << command;
    EXPECT_EQ(Tree(tmp.path()), std::vector<std::string>{}) << command;
  }
}

}  // namespace
