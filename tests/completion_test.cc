// The bash completion, driven in a non-interactive bash: the completion
// function is called as bash would call it, and its candidates compared.

#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "run_tarnwick.h"

namespace {

using test_support::RunOptions;
using test_support::RunTarnwick;
using test_support::TempDir;

// The candidates for the words of a command line, the last one being
// completed, one a line in the order offered.
std::string Complete(const TempDir& dir, const std::vector<std::string>& words) {
  // The folder is home as well, for the names that begin with ~/.
  std::string script = "HOME='" + dir.path() +
                       "'\n"
                       "source '" TARNWICK_SOURCE_DIR
                       "/completions/tarnwick.bash'\n"
                       "COMP_WORDS=(";
  for (const std::string& word : words) script += " '" + word + "'";
  script += " )\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
            "\n_tarnwick\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
  RunOptions options;
  options.program = "/bin/bash";
  options.workDir = dir.path();
  test_support::RunResult result = RunTarnwick({"--norc", "-c", script}, options);
  EXPECT_EQ(result.status, 0);
  return result.out;
}

TEST(CompletionTest, SwitchesPacketsFirstAndEverythingReachable) {
  TempDir dir;
  for (const char* name :
       {"a.pkt", "B.PKT", "my packet.pkt", "notes.txt", "apkt", "sub/inner.pkt"}) {
    std::filesystem::create_directories(
        std::filesystem::path(dir.path() + "/" + name).parent_path());
    dir.Write(name, "");
  }
  struct Row {
    std::vector<std::string> words;
    std::string candidates;
  };
  const Row rows[] = {
      {{"tarnwick", "-"}, "-t\n-t-\n"},
      {{"tarnwick", "-t"}, "-t\n-t-\n"},
      {{"tarnwick", "-t-"}, "-t-\n"},
      // Packets, then folders, then the rest.
      {{"tarnwick", ""}, "B.PKT\na.pkt\nmy packet.pkt\nsub\napkt\nnotes.txt\n"},
      {{"tarnwick", "-t", "a"}, "a.pkt\napkt\n"},
      {{"tarnwick", "a.pkt", "n"}, "notes.txt\n"},
      {{"tarnwick", "sub/"}, "sub/inner.pkt\n"},
      // Under ~ as anywhere else.
      {{"tarnwick", "~/"}, "~/B.PKT\n~/a.pkt\n~/my packet.pkt\n~/sub\n~/apkt\n~/notes.txt\n"},
      {{"tarnwick", "~/s"}, "~/sub\n"},
      {{"tarnwick", "x"}, "\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Complete(dir, row.words), row.candidates) << row.words.back();
  }
}

TEST(CompletionTest, RegisteredForTheProgram) {
  RunOptions options;
  options.program = "/bin/bash";
  test_support::RunResult result = RunTarnwick(
      {"--norc", "-c",
       "source '" TARNWICK_SOURCE_DIR "/completions/tarnwick.bash'; complete -p tarnwick"},
      options);
  EXPECT_EQ(result.out, "complete -F _tarnwick tarnwick\n");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
