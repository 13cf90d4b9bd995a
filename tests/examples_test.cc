// The bundled example packet is what the packet builder makes, and its dump
// is the one the README shows.

#include <string>

#include "gtest/gtest.h"
#include "run_tarnwick.h"

namespace {

using test_support::ReadFile;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::RunTarnwick;
using test_support::TempDir;

const std::string kExamples = std::string(TARNWICK_SOURCE_DIR) + "/examples";

TEST(ExamplesTest, PacketIsRemadeByteForByte) {
  TempDir dir;
  RunOptions options;
  options.program = TARNWICK_MAKE_PACKETS;
  RunResult made = RunTarnwick({"examples", dir.path()}, options);
  ASSERT_EQ(made.status, 0);
  std::string remade = ReadFile(dir.path() + "/sample.pkt");
  ASSERT_FALSE(remade.empty());
  EXPECT_TRUE(remade == ReadFile(kExamples + "/sample.pkt"));
}

TEST(ExamplesTest, DumpMatchesTheRecordedOutput) {
  RunOptions options;
  options.workDir = TARNWICK_SOURCE_DIR;
  RunResult result = RunTarnwick({"-t", "examples/sample.pkt"}, options);
  EXPECT_EQ(result.out, ReadFile(kExamples + "/sample.txt"));
  EXPECT_EQ(result.status, 0);
}

}  // namespace
