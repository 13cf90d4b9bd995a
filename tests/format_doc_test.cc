// doc/format.md, read as committed: the offsets of its two tables are the
// fields the dump shows on the lines the tables name, and the script at its
// end writes the packet whose dump it shows.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <map>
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
//     value, and nothing of the packet after its name;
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
        EXPECT_EQ(after, asBuilt.substr(0, asBuilt.find('\n', asBuilt.find("Reading packet")) + 1) +
                             "\n" + line + "\n");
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
