// The manual page's section on reading a dump explains every label and
// every escape that the dump of the bundled example shows.

#include <cctype>
#include <cstddef>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "run_tarnwick.h"

namespace {

using test_support::ReadFile;

// The text that a roff source shows, near enough to find words in: macro
// lines give their arguments (the alternating font macros such as .BR
// without spaces between them), escapes give their characters, and
// comments and the other requests give nothing.
std::string RoffText(const std::string& roff) {
  std::string text;
  std::istringstream lines(roff);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(".\\\"", 0) == 0) continue;
    if (line.empty() || line[0] != '.') {
      text += line + " ";
      continue;
    }
    std::size_t nameEnd = line.find(' ');
    std::string name = line.substr(1, nameEnd == std::string::npos ? nameEnd : nameEnd - 1);
    std::vector<std::string> args;
    for (std::size_t i = nameEnd; i != std::string::npos && i < line.size();) {
      if (line[i] == ' ') {
        ++i;
      } else if (line[i] == '"') {
        std::size_t close = line.find('"', i + 1);
        args.push_back(line.substr(i + 1, close == std::string::npos ? close : close - i - 1));
        i = close == std::string::npos ? close : close + 1;
      } else {
        std::size_t end = line.find(' ', i);
        args.push_back(line.substr(i, end == std::string::npos ? end : end - i));
        i = end;
      }
    }
    bool alternating = name.size() == 2 && std::string("BIR").find(name[0]) != std::string::npos &&
                       std::string("BIR").find(name[1]) != std::string::npos;
    if (!alternating && name != "B" && name != "I" && name != "SS" && name != "SH") continue;
    for (std::size_t i = 0; i < args.size(); ++i) {
      text += (i == 0 || alternating ? "" : " ") + args[i];
    }
    text += " ";
  }
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      shown += text[i];
      continue;
    }
    char escape = text[++i];
    if (escape == 'e') {
      shown += '\\';
    } else if (escape == '~') {
      shown += ' ';
    } else if (escape == 'f') {
      ++i;  // a one-letter font name
    } else if (escape != '%' && escape != '&' && escape != 'c') {
      shown += escape;  // \- and "\ " among them
    }
  }
  return shown;
}

// The section of a manual page that a .SH line of this title begins, up
// to the next one.
std::string Section(const std::string& roff, const std::string& title) {
  std::size_t start = roff.find("\n.SH " + title + "\n");
  if (start == std::string::npos) return "";
  std::size_t end = roff.find("\n.SH ", start + 1);
  return roff.substr(start, end == std::string::npos ? end : end - start);
}

// What a reader of a dump meets: the banner, the labels of the header
// blocks and their headings, the NAME= parts of a value, and the forms of
// the escapes, an escape of digits as <NN>. The lines of message text
// give only their escapes.
std::set<std::string> DumpLabels(const std::string& dump) {
  static const std::regex kLabel("^ *([A-Za-z][A-Za-z. ]*:)");
  static const std::regex kPart("[A-Za-z]+=");
  static const std::regex kEscape("<([a-z]{2}|[0-9]{2})>");
  std::set<std::string> labels;
  std::istringstream lines(dump);
  std::string line;
  bool inText = false;
  bool first = true;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    for (std::sregex_iterator it(line.begin(), line.end(), kEscape), end; it != end; ++it) {
      labels.insert(std::isdigit(static_cast<unsigned char>((*it)[1].str()[0])) ? "<NN>"
                                                                                : it->str());
    }
    std::smatch match;
    if (first) {
      labels.insert(line);
      first = false;
    } else if (line.rfind("Reading packet ", 0) == 0 || line.rfind("Message at ", 0) == 0) {
      labels.insert(line.substr(0, line.find(' ', line.find(' ') + 1)));
      inText = false;
    } else if (inText) {
      continue;
    } else if (line == "   ---") {
      labels.insert("---");
    } else if (std::regex_search(line, match, kLabel)) {
      labels.insert(match[1]);
      if (match[1] == "Message text:") inText = true;
      for (std::sregex_iterator it(line.begin(), line.end(), kPart), end; it != end; ++it) {
        labels.insert(it->str());
      }
    }
  }
  return labels;
}

TEST(ManualTest, ReadingADumpExplainsEveryLabelOfTheExample) {
  std::string roff = ReadFile(std::string(TARNWICK_SOURCE_DIR) + "/man/tarnwick.1");
  std::string section = Section(roff, "READING A DUMP");
  ASSERT_FALSE(section.empty()) << "no section READING A DUMP";
  std::string shown = RoffText(section);

  std::set<std::string> labels =
      DumpLabels(ReadFile(std::string(TARNWICK_SOURCE_DIR) + "/examples/sample.txt"));
  // The labels are read from the example as it is, not from a list here;
  // these stand for each kind, so that a reading that finds none fails.
  for (const char* kind : {"Tarnwick v1.0", "Reading packet", "MainHeaderLen:", "Message at",
                           "Header size:", "F.IsKillSent:", "F=", "size=", "---",
                           "Paths:", "Message text:", "<cr>", "<nl>", "<NN>"}) {
    EXPECT_TRUE(labels.count(kind)) << kind << " is not read from the example";
  }

  std::string missing;
  for (const std::string& label : labels) {
    if (shown.find(label) == std::string::npos) missing += " [" + label + "]";
  }
  EXPECT_EQ(missing, "") << "labels of examples/sample.txt that READING A DUMP does not explain";
}

// The roff forms that the section writes its labels in are read as the
// text a reader sees.
TEST(ManualTest, RoffTextReadsTheFormsTheSectionUses) {
  struct Row {
    const char* roff;
    const char* shown;
  };
  const Row rows[] = {
      {".B Password:\n", "Password: "},
      {".B Header size:\n", "Header size: "},
      {".BR OrigAddr: \", \" DestAddr:\n", "OrigAddr:, DestAddr: "},
      {".BI \"Message at \" \"offset hex\" h\n", "Message at offset hexh "},
      {".B \\-\\-\\-\n", "--- "},
      {".BI < NN >\n", "<NN> "},
      {"a \\fBbold\\fR word\\c\n", "a bold word "},
      {".\\\" a comment\n.PP\n.TP\ntext\n", "text "},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(RoffText(row.roff), row.shown) << row.roff;
  }
}

}  // namespace
