// doc/behaviour.md, read as committed: the texts of its examples of long
// lines, each given as the lines the dump prints for it, are printed so.

#include <cstddef>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "packet_builder.h"
#include "run_tarnwick.h"

namespace {

using test_support::ReadFile;

// The lines of the first fenced text block after the line that begins
// with item, less the block's own indent, each text's lines a group of
// their own; an empty line stands between two texts.
std::vector<std::vector<std::string>> ExampleTexts(const std::string& doc,
                                                   const std::string& item) {
  std::vector<std::vector<std::string>> texts;
  std::istringstream lines(doc);
  std::string line;
  while (std::getline(lines, line) && line.rfind(item, 0) != 0) {
  }
  std::size_t indent = std::string::npos;
  while (std::getline(lines, line)) {
    std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line.compare(first, std::string::npos, "```text") == 0) {
      indent = first;
      break;
    }
  }
  if (indent == std::string::npos) return {};
  texts.emplace_back();
  while (std::getline(lines, line) && line.find("```") == std::string::npos) {
    if (line.empty()) {
      texts.emplace_back();
    } else {
      texts.back().push_back(line.substr(indent));
    }
  }
  return texts;
}

// The bytes of a text whose dump lines are these: each escape the byte it
// stands for, and the lines joined, since a line of the dump that ends
// without <cr> or <nl> goes on in the next.
std::string TextOf(const std::vector<std::string>& lines) {
  static const std::regex kEscape("<(cr|nl|[0-9]{2})>");
  std::string text;
  for (const std::string& line : lines) {
    std::size_t done = 0;
    for (std::sregex_iterator it(line.begin(), line.end(), kEscape), end; it != end; ++it) {
      text += line.substr(done, static_cast<std::size_t>(it->position()) - done);
      std::string name = (*it)[1];
      text += name == "cr" ? '\r' : name == "nl" ? '\n' : static_cast<char>(std::stoi(name));
      done = static_cast<std::size_t>(it->position() + it->length());
    }
    text += line.substr(done);
  }
  return text;
}

bool EndsWithEscape(const std::string& line) {
  static const std::regex kLastEscape(".*<[0-9]{2}>");
  return std::regex_match(line, kLastEscape);
}

// Each text is the one message of a packet; the dump with -t shows it as
// the lines the document gives. Among them are the four breaks the
// document names: a space past column 70 that ends its line, one that a
// CR or LF follows, and a line cut after its 86th character and after an
// escape that takes it past 85.
TEST(BehaviourDocTest, LongLineExamplesAreWhatTheDumpPrints) {
  std::vector<std::vector<std::string>> texts =
      ExampleTexts(ReadFile(std::string(TARNWICK_SOURCE_DIR) + "/doc/behaviour.md"),
                   "- **The dump breaks long text lines.**");
  ASSERT_FALSE(texts.empty()) << "no text block in the item on long lines";
  bool spaceEnds = false;
  bool spaceBeforeLineEnd = false;
  bool after86th = false;
  bool afterEscape = false;
  for (const std::vector<std::string>& lines : texts) {
    std::string shown;
    for (const std::string& line : lines) shown += line + "\n";
    SCOPED_TRACE(shown);
    packet_builder::Record record;
    record.text = TextOf(lines);
    test_support::TempDir dir;
    std::string path = dir.Write("p.pkt", packet_builder::EncodePacket({}, {record}));
    test_support::RunResult result = test_support::RunTarnwick({"-t", path});
    const std::string heading = "\nMessage text:\n\n";
    std::size_t text = result.out.find(heading);
    ASSERT_NE(text, std::string::npos);
    EXPECT_EQ(result.out.substr(text + heading.size()), shown);
    EXPECT_EQ(result.status, 0);
    for (const std::string& line : lines) {
      std::size_t size = line.size();
      spaceEnds = spaceEnds || (size > 70 && line.back() == ' ');
      bool lineEnd = size >= 4 && (line.ends_with("<cr>") || line.ends_with("<nl>"));
      // The space, the last character before the line end's escape, past 70.
      spaceBeforeLineEnd = spaceBeforeLineEnd || (lineEnd && size > 74 && line[size - 5] == ' ');
      after86th = after86th || (size == 86 && !lineEnd && !EndsWithEscape(line));
      afterEscape = afterEscape || (size > 86 && size <= 89 && EndsWithEscape(line));
    }
  }
  EXPECT_TRUE(spaceEnds) << "no line that a space past column 70 ends";
  EXPECT_TRUE(spaceBeforeLineEnd) << "no line whose space past column 70 a CR or LF follows";
  EXPECT_TRUE(after86th) << "no line cut after its 86th character";
  EXPECT_TRUE(afterEscape) << "no line cut after an escape that takes it past 85";
}

}  // namespace
