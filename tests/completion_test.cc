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

// The candidates for a command line, typed with the cursor at its end, as
// bash gives it to the function: the line and its words, the last one
// being completed. The candidates come one a line, in the order offered.
std::string Complete(const TempDir& dir, const std::string& line,
                     const std::vector<std::string>& words) {
  // The folder is home as well, for the names that begin with ~/.
  std::string script = "HOME='" + dir.path() +
                       "'\n"
                       "source '" TARNWICK_SOURCE_DIR
                       "/completions/tarnwick.bash'\n"
                       "COMP_WORDS=(";
  for (const std::string& word : words) script += " '" + word + "'";
  script += " )\nCOMP_CWORD=" + std::to_string(words.size() - 1) + "\nCOMP_LINE='" + line +
            "'\nCOMP_POINT=" + std::to_string(line.size()) +
            "\n_tarnwick\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
  RunOptions options;
  options.program = "/bin/bash";
  options.workDir = dir.path();
  test_support::RunResult result = RunTarnwick({"--norc", "-c", script}, options);
  EXPECT_EQ(result.status, 0);
  return result.out;
}

// A command line's words, the last one being completed, and the
// candidates offered for it; the line is its words with a blank between
// them, unless given.
struct Row {
  std::vector<std::string> words;
  std::string candidates;
  std::string line = {};
};

// In a folder holding these files (and the folders in their names), each
// row's candidates.
void ExpectCandidates(const std::vector<std::string>& files, const std::vector<Row>& rows) {
  TempDir dir;
  for (const std::string& name : files) {
    std::filesystem::create_directories(
        std::filesystem::path(dir.path() + "/" + name).parent_path());
    dir.Write(name, "");
  }
  for (const Row& row : rows) {
    std::string line = row.line;
    for (std::size_t i = 0; row.line.empty() && i < row.words.size(); ++i) {
      line += (i == 0 ? "" : " ") + row.words[i];
    }
    EXPECT_EQ(Complete(dir, line, row.words), row.candidates) << line;
  }
}

TEST(CompletionTest, SwitchesPacketsFirstAndEverythingReachable) {
  ExpectCandidates(
      {"a.pkt", "B.PKT", "my packet.pkt", "notes.txt", "apkt", "sub/inner.pkt"},
      {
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
      });
}

// bash cuts the words of a line at :, = and @ as well as at blanks, and
// puts a candidate in place of the text after the last such cut only.
// A name that holds a line feed is offered not at all, never as two.
TEST(CompletionTest, NamesThatHoldWordBreaksOrLineFeeds) {
  // Each row gives its line, and its words as bash cuts that line.
  ExpectCandidates({"2:5020_1042.pkt", "a=b.pkt", "x:y=z.pkt", "u@h.pkt", ":5.pkt", "f:d/in.pkt",
                    "nl\nname.pkt"},
                   {
                       {{"tarnwick", "2", ":"}, "5020_1042.pkt\n", "tarnwick 2:"},
                       {{"tarnwick", "2", ":", "50"}, "5020_1042.pkt\n", "tarnwick 2:50"},
                       {{"tarnwick", "a", "="}, "b.pkt\n", "tarnwick a="},
                       {{"tarnwick", "-t", "x", ":", "y", "="}, "z.pkt\n", "tarnwick -t x:y="},
                       // The @ stays in the text that a candidate takes the place of.
                       {{"tarnwick", "u", "@"}, "@h.pkt\n", "tarnwick u@"},
                       // A blank before the : leaves the 2 out of the name.
                       {{"tarnwick", "2", ":"}, "5.pkt\n", "tarnwick 2 :"},
                       // A folder is marked, since bash cannot tell that d is one.
                       {{"tarnwick", "f", ":"}, "d/\n", "tarnwick f:"},
                       {{"tarnwick", "f", ":", "d/"}, "d/in.pkt\n", "tarnwick f:d/"},
                       {{"tarnwick", "nl"}, "\n", "tarnwick nl"},
                       {{"tarnwick", ""},
                        "2:5020_1042.pkt\n:5.pkt\na=b.pkt\nu@h.pkt\nx:y=z.pkt\nf:d\n",
                        "tarnwick "},
                   });
}

// A name that begins with - is offered with ./ in front, which keeps
// tarnwick from taking it as a switch; a word that begins with - is one.
TEST(CompletionTest, NamesThatBeginWithADash) {
  ExpectCandidates({"-dash.pkt", "-notes.txt", "-d/in.pkt", "a.pkt"},
                   {
                       {{"tarnwick", ""}, "./-dash.pkt\na.pkt\n./-d\n./-notes.txt\n"},
                       {{"tarnwick", "-t", ""}, "./-dash.pkt\na.pkt\n./-d\n./-notes.txt\n"},
                       {{"tarnwick", "./-"}, "./-dash.pkt\n./-d\n./-notes.txt\n"},
                       {{"tarnwick", "./-d/"}, "./-d/in.pkt\n"},
                       {{"tarnwick", "-"}, "-t\n-t-\n"},
                   });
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
