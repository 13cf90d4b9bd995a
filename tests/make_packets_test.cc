// The packet maker refuses a bad argument before it makes a file, and makes
// at least the bytes it is asked for.

#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "packet_builder.h"
#include "run_tarnwick.h"

namespace {

using test_support::ReadFile;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::RunTarnwick;
using test_support::TempDir;

const char kUsage[] =
    "usage: tarnwick_make_packets examples|seeds DIR\n"
    "       tarnwick_make_packets bench text|headers|mail BYTES FILE\n"
    "       tarnwick_make_packets bench many COUNT DIR\n"
    "BYTES, from 1 to 68719476736 (64 GiB): the packet holds at least that many bytes\n"
    "COUNT, from 1 to 1000000: that many packets of about 1 to 10 KiB\n";

RunResult MakePackets(const TempDir& dir, const std::vector<std::string>& args) {
  RunOptions options;
  options.program = TARNWICK_MAKE_PACKETS;
  options.workDir = dir.path();
  return RunTarnwick(args, options);
}

TEST(MakePacketsTest, RefusesBeforeItMakesAFile) {
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string noFolder =
      "tarnwick_make_packets: cannot write into nofolder: No such file or directory\n";
  const Row rows[] = {
      {{"bench", "text", "-5", "y.pkt"}, 2, kUsage},
      {{"bench", "text", "abc", "y.pkt"}, 2, kUsage},
      {{"bench", "text", "12k", "y.pkt"}, 2, kUsage},
      {{"bench", "text", "", "y.pkt"}, 2, kUsage},
      {{"bench", "headers", "0", "y.pkt"}, 2, kUsage},
      // 2^64 + 5, which strtoull would take as the largest number.
      {{"bench", "mail", "18446744073709551621", "y.pkt"}, 2, kUsage},
      // One byte more than 64 GiB.
      {{"bench", "text", "68719476737", "y.pkt"}, 2, kUsage},
      {{"bench", "many", "0", "out"}, 2, kUsage},
      {{"bench", "many", "1000001", "out"}, 2, kUsage},
      {{"bench", "many", "-1", "out"}, 2, kUsage},
      {{"bench", "lines", "1000", "y.pkt"}, 2, kUsage},
      {{"examples"}, 2, kUsage},
      {{"bench", "text", "1000", "nofolder/y.pkt"}, 1, noFolder},
      {{"bench", "many", "3", "nofolder"}, 1, noFolder},
      {{"examples", "nofolder"}, 1, noFolder},
      {{"seeds", "nofolder"}, 1, noFolder},
  };
  for (const Row& row : rows) {
    std::string command;
    for (const std::string& arg : row.args) command += " '" + arg + "'";
    TempDir dir;
    bool many = row.args.size() > 1 && row.args[1] == "many";
    if (many) std::filesystem::create_directory(dir.path() + "/out");
    RunResult result = MakePackets(dir, row.args);
    EXPECT_EQ(result.status, row.status) << command;
    EXPECT_EQ(result.err, row.err) << command;
    EXPECT_EQ(result.out, "") << command;
    // Nothing made: the folder holds what it held before.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      left.push_back(entry.path().lexically_relative(dir.path()).string());
    }
    EXPECT_EQ(left, many ? std::vector<std::string>{"out"} : std::vector<std::string>{}) << command;
  }
}

// Below the packet header's 126 bytes a packet is the header alone; from
// 127 it holds at least a record more.
TEST(MakePacketsTest, MakesAtLeastTheBytesAskedFor) {
  TempDir dir;
  const std::string header = packet_builder::EncodeHeader(packet_builder::Header());
  for (const char* bytes : {"1", "126"}) {
    RunResult result = MakePackets(dir, {"bench", "headers", bytes, "y.pkt"});
    EXPECT_EQ(result.status, 0) << bytes;
    EXPECT_EQ(result.err, "") << bytes;
    EXPECT_TRUE(ReadFile(dir.path() + "/y.pkt") == header) << bytes;
  }
  for (const char* kind : {"text", "headers", "mail"}) {
    for (const char* bytes : {"127", "20000"}) {
      RunResult result = MakePackets(dir, {"bench", kind, bytes, "y.pkt"});
      EXPECT_EQ(result.status, 0) << kind << " " << bytes;
      std::string packet = ReadFile(dir.path() + "/y.pkt");
      EXPECT_GE(packet.size(), std::stoull(bytes)) << kind << " " << bytes;
      EXPECT_EQ(packet.substr(0, header.size()), header) << kind << " " << bytes;
    }
  }
}

}  // namespace
