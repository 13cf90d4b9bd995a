// doc/format.md, read as committed: the offsets of its two tables are the
// fields the dump shows on the lines the tables name, its xxd excerpts and
// worked example are the bytes of the example packet, its sentence on the
// letter case of hexadecimal numbers is the dump's, and the script at its
// end writes the packet whose dump it shows.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dump_in_process.h"
#include "gtest/gtest.h"
#include "packet_builder.h"
#include "run_tarnwick.h"

namespace {

using test_support::DumpInProcess;
using test_support::ReadFile;
using test_support::TempDir;

const std::string kFormatDoc = std::string(TARNWICK_SOURCE_DIR) + "/doc/format.md";
const std::string kExamples = std::string(TARNWICK_SOURCE_DIR) + "/examples";

// The lines of a document from the first line after heading that begins
// with open up to the next line that begins with close.
std::vector<std::string> LinesAfter(const std::string& doc, const std::string& heading,
                                    const std::string& open, const std::string& close) {
  std::istringstream lines(doc);
  std::vector<std::string> found;
  enum { kBeforeHeading, kBeforeOpen, kIn } state = kBeforeHeading;
  for (std::string line; std::getline(lines, line);) {
    if (state == kBeforeHeading) {
      if (line == heading) state = kBeforeOpen;
    } else if (state == kBeforeOpen) {
      if (line.rfind(open, 0) == 0) state = kIn;
    } else if (line.rfind(close, 0) == 0) {
      return found;
    } else {
      found.push_back(line);
    }
  }
  return {};
}

// A row of a table of fixed fields, as the document gives it.
struct FieldRow {
  std::size_t offset = 0;
  std::string hex;
  std::size_t bytes = 0;
  std::string field;
  std::string holds;
  std::string shown;  // the dump line column
};

std::string Trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The rows of the table after heading: the lines that begin with "|", less
// the two of its head.
std::vector<FieldRow> FieldTable(const std::string& doc, const std::string& heading) {
  std::vector<std::string> lines = LinesAfter(doc, heading, "| offset |", "#");
  std::vector<FieldRow> rows;
  for (std::size_t i = 1; i < lines.size() && lines[i].rfind('|', 0) == 0; ++i) {
    std::vector<std::string> cells;
    std::istringstream cut(lines[i].substr(1));
    for (std::string cell; std::getline(cut, cell, '|');) cells.push_back(Trim(cell));
    if (cells.size() != 6) {
      ADD_FAILURE() << "not a row of six cells: " << lines[i];
      return {};
    }
    FieldRow row;
    row.offset = std::stoul(cells[0]);
    row.hex = cells[1];
    row.bytes = std::stoul(cells[2]);
    row.field = cells[3];
    row.holds = cells[4];
    row.shown = cells[5];
    rows.push_back(row);
  }
  return rows;
}

// The spans of a cell between backticks.
std::vector<std::string> Spans(const std::string& cell) {
  std::vector<std::string> spans;
  for (std::size_t open = cell.find('`'); open != std::string::npos;) {
    std::size_t close = cell.find('`', open + 1);
    if (close == std::string::npos) break;
    spans.push_back(cell.substr(open + 1, close - open - 1));
    open = cell.find('`', close + 1);
  }
  return spans;
}

// A dump as lines keyed by their block (0 the packet header's, 1 the
// record's) and their label, the text of a line up to its first colon (or
// the whole line); up to the record's size block, whose last line is
// Total size:. What follows is one entry, "after the size block".
using Keyed = std::map<std::pair<int, std::string>, std::string>;
const char kAfterSizeBlock[] = "after the size block";

Keyed ByLabel(const std::string& dump) {
  Keyed keyed;
  std::istringstream lines(dump);
  int block = 0;
  for (std::string line; std::getline(lines, line);) {
    std::string trimmed = Trim(line);
    if (trimmed.empty()) continue;
    if (trimmed.rfind("Message at ", 0) == 0) block = 1;
    std::size_t colon = trimmed.find(':');
    std::string label = colon == std::string::npos ? trimmed : trimmed.substr(0, colon + 1);
    if (!keyed.emplace(std::make_pair(block, label), line).second) {
      ADD_FAILURE() << "two lines labelled " << label << " in one block";
    }
    if (block == 1 && label == "Total size:") {
      std::string rest((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
      keyed[{1, kAfterSizeBlock}] = rest;
      break;
    }
  }
  return keyed;
}

// The labels of the lines that differ between two dumps, or that only one has.
std::vector<std::pair<int, std::string>> Changed(const Keyed& before, const Keyed& after) {
  std::vector<std::pair<int, std::string>> changed;
  for (const auto& [key, line] : before) {
    auto found = after.find(key);
    if (found == after.end() || found->second != line) changed.push_back(key);
  }
  for (const auto& [key, line] : after) {
    if (before.find(key) == before.end()) changed.push_back(key);
  }
  return changed;
}

// For each byte of each fixed field the tables name, the packet with that
// byte changed is dumped beside the packet as built, and the lines that
// differ must be the ones the row names:
//   - every `Label:` of the row changes, and besides them only a line that
//     a `X.` of the row begins (the flag lines) or, where the row says
//     "every line after the size block", the lines after it;
//   - a row that names `Bad packet ... N` dumps that line, N the changed
//     value, and nothing of the packet after its name, and so it does with
//     the field changed too that the row names in "whatever `Field` holds";
//   - a row that says "not shown" changes nothing; nor does, in a text
//     field, a byte after the first L, L being the length byte before it.
void CheckTable(const std::vector<FieldRow>& rows, std::size_t headerSize, int block,
                std::size_t start, const std::string& packet) {
  TempDir dir;
  const std::string path = dir.path() + "/p.pkt";
  auto dump = [&](const std::string& bytes) {
    packet_builder::WriteFile(path, bytes);
    return DumpInProcess({path}).out;
  };
  const std::string asBuilt = dump(packet);
  const Keyed before = ByLabel(asBuilt);

  std::size_t next = 0;
  for (const FieldRow& row : rows) {
    SCOPED_TRACE("the row at " + std::to_string(row.offset) + ", " + row.field);
    // The rows follow one another and make up the whole header.
    EXPECT_EQ(row.offset, next);
    next = row.offset + row.bytes;
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%02zx", row.offset);
    EXPECT_EQ(row.hex, hex);

    std::vector<std::string> labels;
    std::vector<std::string> prefixes;
    std::string refusal;
    for (const std::string& span : Spans(row.shown)) {
      if (span.rfind("Bad packet ", 0) == 0) {
        refusal = span;
      } else if (!span.empty() && span.back() == ':') {
        labels.push_back(span);
      } else if (!span.empty() && span.back() == '.') {
        prefixes.push_back(span);
      }
    }
    bool hidden = row.shown.rfind("not shown", 0) == 0;
    bool afterSizeBlock = row.shown.find("every line after the size block") != std::string::npos;
    std::size_t shownText = row.bytes;
    if (row.holds == "text") {
      EXPECT_NE(row.shown.find("not shown"), std::string::npos)
          << "a text field that does not say which bytes are not shown";
      shownText = static_cast<unsigned char>(packet[start + row.offset - 1]);
      EXPECT_LT(shownText, row.bytes) << "the packet's text fills its field";
    }
    EXPECT_TRUE(hidden || !labels.empty() || !refusal.empty()) << "names no line";

    for (std::size_t i = 0; i < row.bytes; ++i) {
      SCOPED_TRACE("byte " + std::to_string(i));
      std::string changed = packet;
      std::size_t at = start + row.offset + i;
      changed[at] = static_cast<char>(changed[at] ^ 0x01);
      std::string after = dump(changed);
      if (hidden || i >= shownText) {
        EXPECT_EQ(after, asBuilt);
        continue;
      }
      if (!refusal.empty()) {
        auto value = static_cast<unsigned char>(changed[start + row.offset]) |
                     static_cast<unsigned char>(changed[start + row.offset + 1]) << 8;
        std::string line = refusal.substr(0, refusal.size() - 1) + std::to_string(value);
        const std::string refused =
            asBuilt.substr(0, asBuilt.find('\n', asBuilt.find("Reading packet")) + 1) + "\n" +
            line + "\n";
        EXPECT_EQ(after, refused);
        std::size_t whatever = 0;
        for (const FieldRow& other : rows) {
          if (row.shown.find("whatever `" + other.field + "` holds") == std::string::npos) continue;
          ++whatever;
          std::string both = changed;
          std::size_t otherAt = start + other.offset;
          both[otherAt] = static_cast<char>(both[otherAt] ^ 0x01);
          EXPECT_EQ(dump(both), refused) << "with " << other.field << " changed too";
        }
        std::size_t named = 0;
        for (std::size_t mention = row.shown.find("whatever `"); mention != std::string::npos;
             mention = row.shown.find("whatever `", mention + 1)) {
          ++named;
        }
        EXPECT_EQ(whatever, named) << "a field after \"whatever\" that is no row of the table";
        continue;
      }
      std::vector<std::string> unnamed;
      std::vector<std::string> unchanged = labels;
      for (const auto& [lineBlock, label] : Changed(before, ByLabel(after))) {
        bool named = afterSizeBlock && label == kAfterSizeBlock;
        if (lineBlock == block) {
          std::erase(unchanged, label);
          named = named || std::find(labels.begin(), labels.end(), label) != labels.end();
          for (const std::string& prefix : prefixes) named = named || label.rfind(prefix, 0) == 0;
        }
        if (!named) unnamed.push_back(label);
      }
      EXPECT_EQ(unchanged, std::vector<std::string>{}) << "named lines that did not change";
      EXPECT_EQ(unnamed, std::vector<std::string>{}) << "lines that changed, not named";
    }
  }
  EXPECT_EQ(next, headerSize);
}

// A packet of one record, each field of its headers set to a value that
// a change of one bit of any of its bytes shows: a point in every address,
// text fields shorter than their room, a named and an unnamed flag in F.
std::string CheckedPacket() {
  packet_builder::Header header;
  header.origAddr = {2, 5020, 1042, 7};
  header.destAddr = {1, 100, 0, 2};
  header.password = "hubpass";
  header.productName = "mkpkt example";
  packet_builder::Record record;
  record.destAddr = {1, 100, 1, 9};
  record.writtenAddr = {1, 100, 7, 4};
  return packet_builder::EncodePacket(header, {record});
}

TEST(FormatDocTest, PacketHeaderTableNamesTheLinesOfEachField) {
  std::vector<FieldRow> rows = FieldTable(ReadFile(kFormatDoc), "## The packet header");
  ASSERT_FALSE(rows.empty()) << "no table under ## The packet header";
  CheckTable(rows, packet_builder::EncodeHeader({}).size(), 0, 0, CheckedPacket());
}

TEST(FormatDocTest, MessageHeaderTableNamesTheLinesOfEachField) {
  std::vector<FieldRow> rows = FieldTable(ReadFile(kFormatDoc), "### The message header");
  ASSERT_FALSE(rows.empty()) << "no table under ### The message header";
  std::size_t packetHeader = packet_builder::EncodeHeader({}).size();
  CheckTable(rows, packet_builder::EncodeMessageHeader({}).size(), 1, packetHeader,
             CheckedPacket());
}

// What `xxd -g1 -s skip -l length` prints of bytes: lines of sixteen bytes,
// each line the offset in eight hexadecimal digits and a colon, each byte in
// two digits and a space (three spaces for each byte past the end), a
// space, and the bytes as text, a dot for each outside 0x20 to 0x7e.
std::string Xxd(const std::string& bytes, std::size_t skip, std::size_t length) {
  std::string out;
  for (std::size_t line = skip; line < skip + length; line += 16) {
    char hex[32];
    std::snprintf(hex, sizeof(hex), "%08zx: ", line);
    out += hex;
    std::string text;
    for (std::size_t at = line; at < line + 16; ++at) {
      if (at >= skip + length) {
        out += "   ";
        continue;
      }
      auto byte = static_cast<unsigned char>(bytes.at(at));
      std::snprintf(hex, sizeof(hex), "%02x ", byte);
      out += hex;
      text += byte >= 0x20 && byte < 0x7f ? static_cast<char>(byte) : '.';
    }
    out += " " + text + "\n";
  }
  return out;
}

// Each `xxd` command of the page names the example packet, and the
// indented lines after it, before the next command, are what it prints.
TEST(FormatDocTest, XxdExcerptsAreWhatXxdPrintsOfTheExamplePacket) {
  const std::string doc = ReadFile(kFormatDoc);
  const std::string packet = ReadFile(kExamples + "/sample.pkt");
  ASSERT_FALSE(packet.empty());
  static const std::regex kCommand(
      "`xxd\\s+-g1((?:\\s+-[sl]\\s+[0-9]+)+)\\s+examples/sample\\.pkt`");
  static const std::regex kExcerpt("\n\n((?:    [0-9a-f]{8}: [^\n]*\n)+)");
  std::size_t commands = 0;
  for (std::size_t at = doc.find("`xxd"); at != std::string::npos; at = doc.find("`xxd", at + 1)) {
    ++commands;
  }
  std::size_t checked = 0;
  for (std::sregex_iterator it(doc.begin(), doc.end(), kCommand), end; it != end; ++it) {
    SCOPED_TRACE(it->str());
    std::size_t skip = 0;
    std::size_t length = 0;
    std::istringstream options((*it)[1].str());
    for (std::string option, value; options >> option >> value;) {
      (option == "-s" ? skip : length) = std::stoul(value);
    }
    std::smatch excerpt;
    auto after = doc.begin() + (it->position() + it->length());
    ASSERT_TRUE(std::regex_search(after, doc.end(), excerpt, kExcerpt)) << "no excerpt after it";
    auto excerptAt = static_cast<std::size_t>(after - doc.begin() + excerpt.position());
    std::size_t nextCommand = doc.find("`xxd", static_cast<std::size_t>(it->position()) + 1);
    EXPECT_LT(excerptAt, nextCommand) << "another xxd command before its excerpt";
    std::string shown;
    std::istringstream lines(excerpt[1].str());
    for (std::string line; std::getline(lines, line);) shown += line.substr(4) + "\n";
    EXPECT_EQ(shown, Xxd(packet, skip, length));
    ++checked;
  }
  EXPECT_GE(checked, 3u);
  EXPECT_EQ(checked, commands) << "an xxd command of another form, whose excerpt goes unchecked";
}

// The rows of the worked example's tables, `offset | bytes | dump line`:
// the bytes at each offset (126 + 8 being 134) are the example packet's,
// and the first line that a row names is a line of the example's dump.
TEST(FormatDocTest, WorkedExampleRowsAreTheExamplePacketsBytesAndLines) {
  const std::string packet = ReadFile(kExamples + "/sample.pkt");
  std::set<std::string> dumpLines;
  std::istringstream dump(ReadFile(kExamples + "/sample.txt"));
  for (std::string line; std::getline(dump, line);) dumpLines.insert(Trim(line));
  std::istringstream lines(ReadFile(kFormatDoc));
  std::size_t rows = 0;
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "| offset | bytes | dump line |") {
      inTable = true;
      continue;
    }
    if (line.rfind('|', 0) != 0) inTable = false;
    if (!inTable || line.rfind("|---", 0) == 0) continue;
    SCOPED_TRACE(line);
    std::vector<std::string> cells;
    std::istringstream cut(line.substr(1));
    for (std::string cell; std::getline(cut, cell, '|');) cells.push_back(Trim(cell));
    ASSERT_EQ(cells.size(), 3u);
    std::size_t offset = 0;
    std::istringstream terms(cells[0]);
    for (std::string term; std::getline(terms, term, '+');) offset += std::stoul(Trim(term));
    std::vector<std::string> bytes = Spans(cells[1]);
    ASSERT_EQ(bytes.size(), 1u);
    std::string held;
    std::istringstream hex(bytes[0]);
    for (std::string pair; hex >> pair;) {
      held += static_cast<char>(std::stoul(pair, nullptr, 16));
    }
    EXPECT_EQ(packet.substr(offset, held.size()), held) << "at " << offset;
    std::vector<std::string> shown = Spans(cells[2]);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(dumpLines.count(shown[0])) << shown[0] << " is no line of the example's dump";
    ++rows;
  }
  EXPECT_GE(rows, 19u);
}

// The page's sentence on the letter case of the hexadecimal numbers names
// the lines in lower case and those in upper case. Each line of a dump
// that shows such a number is in one of them, in its case; the record
// gives each of them a number with a letter.
TEST(FormatDocTest, HexadecimalLetterCaseIsTheDumps) {
  std::string doc = ReadFile(kFormatDoc);
  std::replace(doc.begin(), doc.end(), '\n', ' ');
  std::smatch lower;
  std::smatch upper;
  ASSERT_TRUE(std::regex_search(doc, lower, std::regex("lower case on the (.*?) lines")));
  ASSERT_TRUE(std::regex_search(doc, upper, std::regex("upper case on the (.*?) lines")));
  const std::vector<std::string> lowerLabels = Spans(lower[1]);
  const std::vector<std::string> upperLabels = Spans(upper[1]);
  ASSERT_FALSE(lowerLabels.empty());
  ASSERT_FALSE(upperLabels.empty());

  packet_builder::Record record;
  record.strings[4] = "Case of digits";                       // String size: 28 1ch
  record.seenBys = packet_builder::NumberedAddresses(1, 20);  // size=160 A0h
  record.paths = packet_builder::NumberedAddresses(2, 21);    // size=168 A8h
  record.text = std::string(0xaf, 'x');
  TempDir dir;
  const std::string path = dir.Write("p.pkt", packet_builder::EncodePacket({}, {record}));
  const std::string dump = DumpInProcess({path}).out;

  static const std::regex kHex("^[0-9A-Fa-f]+h$");
  std::set<std::string> withLetter;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    std::string trimmed = Trim(line);
    std::string label = trimmed.rfind("Message at ", 0) == 0
                            ? "Message at"
                            : trimmed.substr(0, trimmed.find(':') + 1);
    std::istringstream words(trimmed);
    for (std::string word; words >> word;) {
      if (!std::regex_match(word, kHex)) continue;
      SCOPED_TRACE(line);
      bool isLower = std::find(lowerLabels.begin(), lowerLabels.end(), label) != lowerLabels.end();
      bool isUpper = std::find(upperLabels.begin(), upperLabels.end(), label) != upperLabels.end();
      EXPECT_TRUE(isLower || isUpper) << "a line the sentence does not name";
      bool lowerLetter =
          std::any_of(word.begin(), word.end() - 1, [](char c) { return c >= 'a' && c <= 'f'; });
      bool upperLetter =
          std::any_of(word.begin(), word.end() - 1, [](char c) { return c >= 'A' && c <= 'F'; });
      EXPECT_FALSE(isLower && upperLetter);
      EXPECT_FALSE(isUpper && lowerLetter);
      if (lowerLetter || upperLetter) withLetter.insert(label);
    }
  }
  for (const auto* labels : {&lowerLabels, &upperLabels}) {
    for (const std::string& label : *labels) {
      EXPECT_TRUE(withLetter.count(label)) << label << " showed no hexadecimal letter";
    }
  }
}

#ifdef TARNWICK_PYTHON3
// The text of the fenced block of this language after heading.
std::string FencedBlock(const std::string& doc, const std::string& heading,
                        const std::string& language) {
  std::string text;
  for (const std::string& line : LinesAfter(doc, heading, "```" + language, "```")) {
    text += line + "\n";
  }
  return text;
}

// The dump of the packet that the script writes.
const char kOneRecordDump[] =
    "\n"
    "Tarnwick v1.0\n"
    "\n"
    "Reading packet one.pkt\n"
    "\n"
    "   MainHeaderLen:    126\n"
    "   SubHeaderLen:     43\n"
    "   OrigAddr:         2:5020/1042\n"
    "   OrigDomain:       fidonet\n"
    "   DestAddr:         2:5020/0\n"
    "   DestDomain:       fidonet\n"
    "   Password:         ******\n"
    "   ProductName:      written by hand\n"
    "   PktVersionMajor:  2\n"
    "   PktVersionMinor:  2\n"
    "\n"
    "Message at 126 7Eh\n"
    "\n"
    "   OrigAddr:      2:5020/1042.7\n"
    "   DestAddr:      2:5020/0\n"
    "   WrittenAddr:   2:5020/1042\n"
    "   Year:          2026 12 24\n"
    "   Hour:          10 30 5 0\n"
    "   Attributes:    F=01 R=00 G=05\n"
    "   F.IsKillSent:  1\n"
    "   G.IsLocal:     1\n"
    "   G.IsPrivate:   1\n"
    "   ReplyTo:   1   ''\n"
    "   MsgId:     23  '2:5020/1042.7 00000001'\n"
    "   MsgFrom:   14  'Ada Lindqvist'\n"
    "   MsgTo:     4   'All'\n"
    "   MsgSubj:   8   'By hand'\n"
    "   EchoArea:  1   ''\n"
    "   ---\n"
    "   Header size:   43 2bh\n"
    "   String size:   51 33h\n"
    "   SeenBys:       n=2 size=16 10h\n"
    "   Paths:         n=1 size=8 8h\n"
    "   TextBytes:     68 44h\n"
    "   Total size:    186 BAh\n"
    "\n"
    "SeenBys:\n"
    "   2:5020/0 2:5020/1042\n"
    "\n"
    "Paths:\n"
    "   2:5020/1042.7\n"
    "\n"
    "Message text:\n"
    "\n"
    "<01>MSGID: 2:5020/1042.7 00000001<cr>\n"
    "Hello from a packet written by hand.<cr>\n";

// The script as the document gives it writes a packet that dumps whole,
// and the document shows that dump.
TEST(FormatDocTest, ScriptWritesThePacketWhoseDumpItShows) {
  const std::string heading = "## A packet written by hand";
  std::string doc = ReadFile(kFormatDoc);
  std::string script = FencedBlock(doc, heading, "python");
  ASSERT_FALSE(script.empty()) << "no python block under " << heading;
  TempDir dir;
  dir.Write("one_record.py", script);
  test_support::RunOptions python;
  python.program = TARNWICK_PYTHON3;
  python.workDir = dir.path();
  test_support::RunResult made = test_support::RunTarnwick({"one_record.py", "one.pkt"}, python);
  EXPECT_EQ(made.err, "");
  EXPECT_EQ(made.out, "");
  ASSERT_EQ(made.status, 0);

  test_support::RunOptions options;
  options.workDir = dir.path();
  test_support::RunResult dumped = test_support::RunTarnwick({"-t", "one.pkt"}, options);
  EXPECT_EQ(dumped.out, kOneRecordDump);
  EXPECT_EQ(dumped.status, 0);
  EXPECT_EQ(FencedBlock(doc, heading, "text"), kOneRecordDump);
}
#endif

}  // namespace
