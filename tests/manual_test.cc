// The manual page's section on reading a dump explains every label and
// every escape that the dump of the bundled example shows, and gives the
// longest line of a string; the examples of its section on output are what
// the program prints; its footer names the version and the date of the
// package's changelog.

#include <array>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dump_in_process.h"
#include "gtest/gtest.h"
#include "packet_builder.h"
#include "run_tarnwick.h"

namespace {

using test_support::ReadFile;

const std::string kManual = std::string(TARNWICK_SOURCE_DIR) + "/man/tarnwick.1";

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
  std::string roff = ReadFile(kManual);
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

namespace {

// The examples of OUTPUT: in a .EX block, "$ head -c N examples/sample.pkt
// >cut.pkt", then "$ tarnwick ARGS | tail -n M", then the M lines shown.
// Each is run on the first N bytes of the example packet, and the last M
// lines of its output must be those shown; the run ends with status 1, as
// EXIT STATUS says of a dump that ends with a failure line.
TEST(ManualTest, CutRecordExamplesAreWhatTheProgramPrints) {
  std::string section = Section(ReadFile(kManual), "OUTPUT");
  ASSERT_FALSE(section.empty()) << "no section OUTPUT";
  const std::string packet = ReadFile(std::string(TARNWICK_SOURCE_DIR) + "/examples/sample.pkt");
  static const std::regex kHead(R"(\$ head -c ([0-9]+) examples/sample\.pkt >cut\.pkt)");
  static const std::regex kRun(R"(\$ tarnwick (.+) \| tail -n ([0-9]+))");

  struct Example {
    std::size_t bytes = 0;
    std::string run;
    std::size_t lines = 0;
    std::vector<std::string> shown;
  };
  std::vector<Example> examples;
  std::istringstream lines(section);
  bool inExample = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == ".EX" || line == ".EE") {
      inExample = line == ".EX";
      continue;
    }
    if (!inExample) continue;
    // The escapes of an example: \- for a minus sign, \e for a backslash.
    for (std::size_t at = line.find('\\'); at != std::string::npos; at = line.find('\\', at + 1)) {
      line.replace(at, 2, line.compare(at, 2, "\\e") == 0 ? "\\" : line.substr(at + 1, 1));
    }
    std::smatch match;
    if (std::regex_match(line, match, kHead)) {
      examples.push_back({std::stoul(match[1]), "", 0, {}});
    } else if (!examples.empty() && examples.back().run.empty() &&
               std::regex_match(line, match, kRun)) {
      examples.back().run = match[1];
      examples.back().lines = std::stoul(match[2]);
    } else if (!examples.empty() && !examples.back().run.empty()) {
      examples.back().shown.push_back(line);
    }
  }

  std::set<std::string> lastLines;
  for (const Example& example : examples) {
    SCOPED_TRACE("head -c " + std::to_string(example.bytes) + ", tarnwick " + example.run);
    ASSERT_LT(example.bytes, packet.size());
    test_support::TempDir dir;
    dir.Write("cut.pkt", packet.substr(0, example.bytes));
    std::vector<std::string> args;
    std::istringstream words(example.run);
    for (std::string word; words >> word;) args.push_back(word);
    test_support::RunOptions options;
    options.workDir = dir.path();
    test_support::RunResult result = test_support::RunTarnwick(args, options);
    std::vector<std::string> out;
    std::istringstream outLines(result.out);
    for (std::string line; std::getline(outLines, line);) out.push_back(line);
    ASSERT_GE(out.size(), example.lines);
    EXPECT_EQ(std::vector<std::string>(out.end() - static_cast<long>(example.lines), out.end()),
              example.shown);
    EXPECT_EQ(result.status, 1);
    if (!example.shown.empty()) lastLines.insert(example.shown.back());
  }
  // A cut in the strings and one in a list, so that a reading that finds
  // no example fails.
  EXPECT_TRUE(lastLines.count("Error reading message header strings"));
  EXPECT_TRUE(lastLines.count("Error reading address list"));
}

// READING A DUMP gives the length of the line of a string of 255 bytes, of
// letters and of control bytes.
TEST(ManualTest, LongestStringLineIsTheOneReadingADumpGives) {
  std::string shown = RoffText(Section(ReadFile(kManual), "READING A DUMP"));
  std::smatch claim;
  ASSERT_TRUE(std::regex_search(
      shown, claim,
      std::regex("a string of 255 bytes prints as one line of ([0-9]+) characters, or ([0-9]+) "
                 "when each of its bytes is a control byte")));
  const struct {
    char byte;
    std::size_t length;
  } rows[] = {{'x', std::stoul(claim[1])}, {'\x1b', std::stoul(claim[2])}};
  for (const auto& row : rows) {
    packet_builder::Record record;
    record.strings[4] = std::string(255, row.byte);
    test_support::TempDir dir;
    std::string path = dir.Write("p.pkt", packet_builder::EncodePacket({}, {record}));
    std::string dump = test_support::DumpInProcess({path}).out;
    std::size_t start = dump.find("\n   MsgSubj:");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(dump.find('\n', start + 1) - start - 1, row.length) << "a string of " << row.byte;
  }
}

// The footer of the manual page, `.TH TARNWICK 1 DATE "tarnwick VERSION"`,
// names the project's version and the date of the changelog's one entry,
// whose day of the week is that date's; the banner names the version's
// first two numbers.
TEST(ManualTest, FooterNamesTheVersionAndTheDateOfTheChangelog) {
  std::smatch footer;
  std::string roff = ReadFile(kManual);
  ASSERT_TRUE(std::regex_search(
      roff, footer,
      std::regex(
          R"re(^\.TH TARNWICK 1 ([0-9]{4})-([0-9]{2})-([0-9]{2}) "tarnwick ([0-9.]+)" )re")));
  EXPECT_EQ(footer[4], TARNWICK_VERSION);

  std::string changelog = ReadFile(std::string(TARNWICK_SOURCE_DIR) + "/packaging/changelog.in");
  std::smatch entry;
  ASSERT_TRUE(std::regex_search(changelog, entry,
                                std::regex(R"(\n -- @TARNWICK_MAINTAINER@  ([A-Z][a-z]{2}), )"
                                           R"(([0-9]{2}) ([A-Z][a-z]{2}) ([0-9]{4}) )")));
  const std::array<std::string, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::array<std::string, 7> days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  auto month = std::find(months.begin(), months.end(), entry[3].str()) - months.begin() + 1;
  EXPECT_EQ(entry[4], footer[1]);
  EXPECT_EQ(month, std::stol(footer[2]));
  EXPECT_EQ(entry[2], footer[3]);
  std::chrono::year_month_day date{std::chrono::year{std::stoi(footer[1])},
                                   std::chrono::month{static_cast<unsigned>(std::stoul(footer[2]))},
                                   std::chrono::day{static_cast<unsigned>(std::stoul(footer[3]))}};
  ASSERT_TRUE(date.ok());
  EXPECT_EQ(entry[1], days.at(std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding()));

  std::string version = TARNWICK_VERSION;
  test_support::RunResult run = test_support::RunTarnwick({"-t"});
  EXPECT_EQ(run.out.substr(0, run.out.find('\n', 1) + 1),
            "\nTarnwick v" + version.substr(0, version.rfind('.')) + "\n");
}

}  // namespace
