// The shape of a packet of mail, beside the same figures measured on mail
// written by real mail software: bench/run compiles this with the compiler
// and -O2 and prints its table for the bench's mail input.
//
//   mail_figures FILE    exits 1 unless FILE reads whole as a packet of records
//
// Percentiles are of the nearest rank. A line of the text ends at CR LF, a
// CR or a lone LF; a last line without an end counts when it is not empty.
// The address figures are of both lists, seen-bys and paths; neighbours
// are two addresses next to each other in one list. The lengths of MsgId
// and ReplyTo are of the records that carry one. A size is within its
// margin when it is within 15% of the real mail's, a share when it is
// within 5 points.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPacketHeaderSize = 126;
constexpr std::size_t kMessageHeaderSize = 43;

unsigned Le16(const unsigned char* p) { return static_cast<unsigned>(p[0] | (p[1] << 8)); }

struct Counts {
  std::vector<double> textBytes, recordBytes, linesPerRecord, lineLength;
  std::vector<double> seenBys, paths, msgIdLength, replyToLength;
  std::vector<double> netsPerList;
  double lines = 0, crEnds = 0, crLfEnds = 0, lfEnds = 0, controlLines = 0, kludgeLines = 0;
  double bytes = 0, highBytes = 0;
  double records = 0, sameArea = 0, withList = 0, sameList = 0;
  double addresses = 0, withPoint = 0, neighbours = 0, digitChanges = 0;
  double digits[6] = {};
  std::set<std::string> lists;
};

unsigned Digits(unsigned value) {
  unsigned digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// The addresses of one list, count of them at p.
void CountList(Counts& counts, const unsigned char* p, std::size_t count) {
  unsigned last = 0;
  for (std::size_t i = 0; i < count; ++i, p += 8) {
    unsigned digits = Digits(Le16(p + 4));
    counts.digits[std::min(digits, 5u)] += 1;
    counts.addresses += 1;
    if (Le16(p + 6) != 0) counts.withPoint += 1;
    if (i > 0) {
      counts.neighbours += 1;
      if (digits != last) counts.digitChanges += 1;
    }
    last = digits;
  }
}

void CountText(Counts& counts, const std::string& text) {
  double lines = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    bool end = i == text.size();
    if (!end && text[i] != '\r' && text[i] != '\n') continue;
    if (end && i == start) break;
    counts.lineLength.push_back(static_cast<double>(i - start));
    lines += 1;
    if (i > start && text[start] == '\x01') counts.kludgeLines += 1;
    for (std::size_t j = start; j < i; ++j) {
      char c = text[j];
      if (c == '\t' || c == '\x1b' || c == '\x07' || c == '\x1a') {
        counts.controlLines += 1;
        break;
      }
    }
    if (end) break;
    if (text[i] == '\n') {
      counts.lfEnds += 1;
    } else if (i + 1 < text.size() && text[i + 1] == '\n') {
      counts.crLfEnds += 1;
      ++i;
    } else {
      counts.crEnds += 1;
    }
    start = i + 1;
  }
  counts.lines += lines;
  counts.linesPerRecord.push_back(lines);
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) counts.highBytes += 1;
  }
  counts.bytes += static_cast<double>(text.size());
}

bool Read(std::FILE* file, std::string& into, std::size_t bytes) {
  into.resize(bytes);
  return bytes == 0 || std::fread(&into[0], 1, bytes, file) == bytes;
}

// Reads every record of the packet; false if one is cut short.
bool CountPacket(std::FILE* file, Counts& counts) {
  unsigned char h[kPacketHeaderSize];
  if (std::fread(h, 1, kPacketHeaderSize, file) != kPacketHeaderSize) return false;
  std::string strings[6], list, pathList, text, lastList, lastArea;
  for (;;) {
    std::size_t got = std::fread(h, 1, kMessageHeaderSize, file);
    if (got == 0 && std::feof(file) != 0) break;
    if (got != kMessageHeaderSize) return false;
    std::size_t seenBys = Le16(h + 35);
    std::size_t paths = Le16(h + 37);
    std::size_t textBytes = Le16(h + 39) | (static_cast<std::size_t>(Le16(h + 41)) << 16);
    std::size_t recordBytes = kMessageHeaderSize;
    for (std::string& s : strings) {
      int length = std::fgetc(file);
      if (length == EOF || !Read(file, s, static_cast<std::size_t>(length))) return false;
      recordBytes += 1 + s.size();
    }
    if (!Read(file, list, 8 * seenBys) || !Read(file, pathList, 8 * paths) ||
        !Read(file, text, textBytes)) {
      return false;
    }
    recordBytes += list.size() + pathList.size() + text.size();

    if (counts.records > 0 && strings[5] == lastArea) counts.sameArea += 1;
    counts.records += 1;
    counts.textBytes.push_back(static_cast<double>(textBytes));
    counts.recordBytes.push_back(static_cast<double>(recordBytes));
    counts.seenBys.push_back(static_cast<double>(seenBys));
    counts.paths.push_back(static_cast<double>(paths));
    if (!strings[1].empty()) counts.msgIdLength.push_back(static_cast<double>(strings[1].size()));
    if (!strings[0].empty()) {
      counts.replyToLength.push_back(static_cast<double>(strings[0].size()));
    }
    const auto* p = reinterpret_cast<const unsigned char*>(list.data());
    CountList(counts, p, seenBys);
    CountList(counts, reinterpret_cast<const unsigned char*>(pathList.data()), paths);
    if (seenBys > 0) {
      counts.withList += 1;
      if (list == lastList) counts.sameList += 1;
      counts.lists.insert(list);
      std::set<unsigned> nets;
      for (std::size_t i = 0; i < seenBys; ++i) nets.insert(Le16(p + 8 * i + 2));
      counts.netsPerList.push_back(static_cast<double>(nets.size()));
    }
    lastList = list;
    lastArea = strings[5];
    CountText(counts, text);
  }
  return counts.records > 0;
}

double Percentile(std::vector<double>& values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
  return values[std::max<std::size_t>(rank, 1) - 1];
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double value : values) sum += value;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

double Percent(double part, double whole) { return whole > 0 ? 100 * part / whole : 0; }

// A figure of real mail beside this packet's; a share is in percent. A
// figure that real mail gives only in words shows them, and is judged
// against the value beside them.
struct Figure {
  const char* name;
  bool share;
  int decimals;
  double real;
  double measured;
  const char* realWords = nullptr;
};

// The value with this many decimals; with fewer where the last are zeros,
// when trimmed.
std::string Number(double value, int decimals, bool share, bool trimmed) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.*f", decimals, value);
  std::string digits = text;
  if (trimmed && digits.find('.') != std::string::npos) {
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  // Thousands separated by commas, as the figures of real mail are written.
  std::size_t point = digits.find('.');
  std::size_t end = point == std::string::npos ? digits.size() : point;
  for (std::size_t i = end; i > 3; i -= 3) digits.insert(i - 3, ",");
  return share ? digits + "%" : digits;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mail_figures FILE\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  Counts c;
  bool ok = file != nullptr && CountPacket(file, c);
  if (file != nullptr) std::fclose(file);
  if (!ok) {
    std::fprintf(stderr, "mail_figures: cannot read %s as a packet of records\n", argv[1]);
    return 1;
  }
  double ends = c.crEnds + c.crLfEnds + c.lfEnds;
  const Figure figures[] = {
      {"text bytes a record, p10", false, 0, 326, Percentile(c.textBytes, 0.10)},
      {"text bytes a record, p50", false, 0, 790, Percentile(c.textBytes, 0.50)},
      {"text bytes a record, p90", false, 0, 1545, Percentile(c.textBytes, 0.90)},
      {"text bytes a record, p99", false, 0, 4920, Percentile(c.textBytes, 0.99)},
      {"text bytes a record, mean", false, 0, 960, Mean(c.textBytes)},
      {"input bytes a record, mean", false, 0, 1703, Mean(c.recordBytes)},
      {"source lines a record, p50", false, 0, 22, Percentile(c.linesPerRecord, 0.50)},
      {"source lines a record, mean", false, 1, 25.8, Mean(c.linesPerRecord)},
      {"line length, p50", false, 0, 26, Percentile(c.lineLength, 0.50)},
      {"line length, p90", false, 0, 73, Percentile(c.lineLength, 0.90)},
      {"line length, p99", false, 0, 145, Percentile(c.lineLength, 0.99)},
      {"line ends in CR", true, 1, 97, Percent(c.crEnds, ends)},
      {"line ends in CR LF", true, 1, 3, Percent(c.crLfEnds, ends)},
      {"line ends in a lone LF", true, 2, 0, Percent(c.lfEnds, ends), "rare"},
      {"lines with TAB, ESC, BEL or SUB", true, 2, 0.3, Percent(c.controlLines, c.lines),
       "a few in 1,000"},
      {"lines that begin with ^A", true, 1, 15, Percent(c.kludgeLines, c.lines)},
      {"text bytes from 0x80 up", true, 2, 0.55, Percent(c.highBytes, c.bytes)},
      {"seen-bys a record, p10", false, 0, 1, Percentile(c.seenBys, 0.10)},
      {"seen-bys a record, p50", false, 0, 85, Percentile(c.seenBys, 0.50)},
      {"seen-bys a record, p90", false, 0, 108, Percentile(c.seenBys, 0.90)},
      {"seen-bys a record, mean", false, 0, 70, Mean(c.seenBys)},
      {"paths a record, p50", false, 0, 6, Percentile(c.paths, 0.50)},
      {"distinct seen-by lists / records with a list", false, 2, 0.29,
       static_cast<double>(c.lists.size()) / c.withList},
      {"a list equal to the previous record's", true, 1, 44.5, Percent(c.sameList, c.withList)},
      {"a record in the previous record's echo area", true, 1, 91.5,
       Percent(c.sameArea, c.records - 1)},
      {"node digits 1", true, 1, 7.5, Percent(c.digits[1], c.addresses)},
      {"node digits 2", true, 1, 11.8, Percent(c.digits[2], c.addresses)},
      {"node digits 3", true, 1, 46.0, Percent(c.digits[3], c.addresses)},
      {"node digits 4", true, 1, 34.7, Percent(c.digits[4], c.addresses)},
      {"digit count changes between neighbouring nodes", true, 1, 33,
       Percent(c.digitChanges, c.neighbours)},
      {"distinct nets a list, mean", false, 1, 23, Mean(c.netsPerList)},
      {"addresses with a point", true, 1, 0.7, Percent(c.withPoint, c.addresses)},
      {"MsgId length, p50", false, 0, 22, Percentile(c.msgIdLength, 0.50)},
      {"MsgId length, p90", false, 0, 44, Percentile(c.msgIdLength, 0.90)},
      {"ReplyTo length, p50", false, 0, 19, Percentile(c.replyToLength, 0.50)},
      {"ReplyTo length, p90", false, 0, 31, Percentile(c.replyToLength, 0.90)},
  };
  std::printf("| mail input | real mail | this input | within |\n|---|---|---|---|\n");
  for (const Figure& f : figures) {
    bool within = f.share ? std::fabs(f.measured - f.real) <= 5
                          : std::fabs(f.measured - f.real) <= 0.15 * f.real;
    std::string real =
        f.realWords != nullptr ? f.realWords : Number(f.real, f.decimals, f.share, true);
    std::printf("| %s | %s | %s | %s |\n", f.name, real.c_str(),
                Number(f.measured, f.decimals, f.share, false).c_str(), within ? "yes" : "no");
  }
  std::printf("(%.0f records, %.0f lines of text)\n", c.records, c.lines);
  return 0;
}
