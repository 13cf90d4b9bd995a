// Makes the packets of the repository: the example packet of the README
// and, for the benchmark, large packets of made-up mail.
//
//   tarnwick_make_packets examples DIR   writes DIR/sample.pkt
//   tarnwick_make_packets seeds DIR      writes the fuzzer's seed corpus
//   tarnwick_make_packets bench text|headers|mail BYTES FILE
//                                        writes one packet of at least
//                                        BYTES (1 to 64 GiB): long texts,
//                                        small records, or records shaped
//                                        like real mail; the packet header
//                                        alone when BYTES is at most 126
//   tarnwick_make_packets bench many COUNT DIR
//                                        writes COUNT (1 to 1,000,000)
//                                        packets of about 1 to 10 KiB
//
// An argument it does not take gets the usage on standard error and exit
// status 2, and a folder or file it cannot write its name and reason and
// status 1, before any file is made: every file's target is checked before
// the first is written, and one that exists and is not a regular file (a
// device, a named pipe, a folder, a symbolic link) is refused and left as
// it was. Each file is written under a temporary name in its target's
// folder and renamed into place only once it is written whole and closed,
// so an existing file is replaced only by a whole new one; a write that
// fails removes the temporary file and leaves the old one unchanged. The
// benchmark's packets come from a fixed seed, so every run and every
// machine measures the same bytes.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "packet_builder.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using packet_builder::Address;
using packet_builder::EncodePacket;
using packet_builder::Header;
using packet_builder::Record;

std::vector<Record> SampleRecords() {
  std::vector<Record> records;

  Record netmail;
  netmail.origAddr = {2, 5020, 1042, 7};
  netmail.destAddr = {2, 5020, 0, 0};
  netmail.writtenAddr = {2, 5020, 1042, 0};
  netmail.year = 2026;
  netmail.dateByte1 = 12;
  netmail.dateByte2 = 21;
  netmail.hour = 9;
  netmail.timeByte1 = 41;
  netmail.timeByte2 = 7;
  netmail.timeByte3 = 0;
  netmail.f = 0x01;
  netmail.r = 0x04;
  netmail.g = 0x05;
  netmail.strings[0] = "";
  netmail.strings[1] = "2:5020/1042.7 6a1f03c2";
  netmail.strings[2] = "Ada Lindqvist";
  netmail.strings[3] = "Net Coordinator";
  netmail.strings[4] = "Routing for 2:5020/1042";
  netmail.strings[5] = "";
  netmail.seenBys.clear();
  netmail.paths = {{2, 5020, 1042, 0}};
  netmail.text =
      "\x01INTL 2:5020/0 2:5020/1042\r"
      "\x01MSGID: 2:5020/1042.7 6a1f03c2\r"
      "Hello,\r\r"
      "please route mail for my point through the hub from today on; the old "
      "link has been dropping packets since the weekend.\r\r"
      "Thanks, Ada\r";
  records.push_back(netmail);

  Record echomail;
  echomail.origAddr = {2, 5020, 1042, 0};
  echomail.destAddr = {2, 5020, 0, 0};
  echomail.writtenAddr = {2, 5020, 1042, 0};
  echomail.year = 2026;
  echomail.dateByte1 = 12;
  echomail.dateByte2 = 22;
  echomail.hour = 18;
  echomail.timeByte1 = 3;
  echomail.timeByte2 = 55;
  echomail.timeByte3 = 0;
  echomail.f = 0x00;
  echomail.r = 0x00;
  echomail.g = 0x03;
  echomail.strings[0] = "2:5020/77 6a1e0011";
  echomail.strings[1] = "2:5020/1042 6a1f0400";
  echomail.strings[2] = "Ada Lindqvist";
  echomail.strings[3] = "All";
  echomail.strings[4] = "Re: 100% of packets lost?";
  echomail.strings[5] = "NET.OPERATORS";
  echomail.seenBys.clear();
  for (std::uint16_t node :
       std::initializer_list<std::uint16_t>{1, 2, 5, 10, 42, 77, 100, 1042, 2000, 4100, 4200}) {
    echomail.seenBys.push_back(Address{2, 5020, node, 0});
  }
  echomail.paths = {{2, 5020, 1042, 0}, {2, 5020, 0, 0}, {2, 5020, 77, 0}};
  echomail.text =
      "\x01REPLY: 2:5020/77 6a1e0011\r"
      "\x01PID: mkpkt 1.0\r"
      " > Since Monday every second packet from the hub arrives cut short.\r"
      "\r"
      "Run the dump over one of them: its last line, the failure, tells you "
      "which part of the record ran past the end of the file, and the offset "
      "line says where that record began.\r"
      "\r"
      "--- \r"
      " * Origin: Lindqvist BBS (2:5020/1042)\r";
  records.push_back(echomail);

  Record control;
  control.origAddr = {1, 100, 7, 3};
  control.destAddr = {1, 100, 1, 0};
  control.writtenAddr = {1, 100, 7, 0};
  control.f = 0x12;
  control.r = 0x08;
  control.g = 0x00;
  control.strings[0] = "";
  control.strings[1] = "";
  control.strings[2] = "Sysop";
  control.strings[3] = "All";
  control.strings[4] = "Tabs\tand\x1b[1mescapes\x1b[0m";
  control.strings[5] = "";
  control.seenBys = {{1, 100, 1, 0}};
  control.paths.clear();
  control.text = "Column\tone\tand\ttwo\n\x1b[31mred\x1b[0m, a form feed \x0c";
  control.text += std::string(" and a zero byte \0", 18) + " shown safely.\r\n";
  records.push_back(control);
  return records;
}

// Says why a file cannot be written: the system's reason, errno's unless given.
int CannotWrite(const std::string& path, const char* reason = nullptr) {
  std::fprintf(stderr, "tarnwick_make_packets: cannot write %s: %s\n", path.c_str(),
               reason != nullptr ? reason : std::strerror(errno));
  return 1;
}

// True when path may be written: nothing is there yet, or a regular file
// that a whole new one may replace. Anything else is refused, with the
// reason, and left as it is.
bool MayWrite(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::file_status status = fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) return true;
  if (error) {
    CannotWrite(path, error.message().c_str());
    return false;
  }
  const char* what = nullptr;
  switch (status.type()) {
    case fs::file_type::regular:
      return true;
    case fs::file_type::directory:
      what = "it is a folder, not a regular file";
      break;
    case fs::file_type::symlink:
      what = "it is a symbolic link, not a regular file";
      break;
    case fs::file_type::block:
      what = "it is a block device, not a regular file";
      break;
    case fs::file_type::character:
      what = "it is a character device, not a regular file";
      break;
    case fs::file_type::fifo:
      what = "it is a named pipe, not a regular file";
      break;
    case fs::file_type::socket:
      what = "it is a socket, not a regular file";
      break;
    default:
      what = "it is not a regular file";
      break;
  }
  CannotWrite(path, what);
  return false;
}

// One file the tool writes: made under a temporary name of its own in the
// target's folder, and renamed over the target only once it is written
// whole and closed. Until then the target is untouched; a file that is not
// put in place is removed.
class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() { Discard(); }

  // Makes the temporary file for target; false, with the reason said, when
  // it cannot be made.
  bool Open(const std::string& target) {
    target_ = target;
    std::string folder = std::filesystem::path(target).parent_path().string();
    if (!folder.empty()) folder += '/';
    static unsigned made = 0;
    for (int tries = 0; tries < 100 && file_ == nullptr; ++tries) {
      std::string name = folder + ".tarnwick_make_packets-" + std::to_string(ProcessId()) + "-" +
                         std::to_string(made++) + ".tmp";
      file_ = CreateNew(name);
      if (file_ != nullptr) temporary_ = name;
      if (file_ == nullptr && errno != EEXIST) break;
    }
    if (file_ != nullptr) return true;
    Fail();
    return false;
  }

  std::FILE* stream() const { return file_; }

  // Writes bytes; false, with the reason said, on a failed write.
  bool Write(const char* bytes, std::size_t count) {
    if (std::fwrite(bytes, 1, count, file_) == count) return true;
    Fail();
    return false;
  }

  // Closes the file and renames it over the target; false, with the
  // reason said and the temporary file removed, when that fails.
  bool PutInPlace() {
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) {
      Fail();
      return false;
    }
#ifdef _WIN32
    // A rename onto an existing file fails on Windows: the move replaces it.
    if (MoveFileExA(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
      errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
      Fail();
      return false;
    }
#else
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
      Fail();
      return false;
    }
#endif
    temporary_.clear();
    return true;
  }

 private:
  // A file of a name not yet taken, made and opened to write; null, with
  // errno saying why (EEXIST where the name is taken), when it cannot be.
  static std::FILE* CreateNew(const std::string& name) {
#ifdef _WIN32
    int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
    const int reason = errno;
    if (fd >= 0 && file == nullptr) _close(fd);
#else
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
    const int reason = errno;
    if (fd >= 0 && file == nullptr) close(fd);
#endif
    if (fd >= 0 && file == nullptr) std::remove(name.c_str());
    errno = reason;
    return file;
  }

  static long ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<long>(getpid());
#endif
  }

  // Says why the target cannot be written, with errno's reason, and
  // removes the temporary file.
  void Fail() {
    CannotWrite(target_);
    Discard();
  }

  void Discard() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
  }

  std::string target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
};

// Writes bytes as the file at path, whole or not at all; false, with the
// reason said, on failure.
bool WriteWhole(const std::string& path, const std::string& bytes) {
  NewFile file;
  return file.Open(path) && file.Write(bytes.data(), bytes.size()) && file.PutInPlace();
}

// True when dir is a folder; otherwise says why it cannot be written into.
bool IsFolder(const std::string& dir) {
  std::error_code error;
  if (std::filesystem::is_directory(dir, error)) return true;
  std::fprintf(stderr, "tarnwick_make_packets: cannot write into %s: %s\n", dir.c_str(),
               error ? error.message().c_str() : std::strerror(ENOTDIR));
  return false;
}

int MakeExamples(const std::string& dir) {
  Header header;
  header.origAddr = {2, 5020, 1042, 0};
  header.destAddr = {2, 5020, 0, 0};
  header.password = "hubpass";
  header.productName = "mkpkt example";
  if (!IsFolder(dir)) return 1;
  std::string path = dir + "/sample.pkt";
  if (!MayWrite(path)) return 1;
  return WriteWhole(path, EncodePacket(header, SampleRecords())) ? 0 : 1;
}

// Valid packets of several records, and the cut short, lying and damaged
// packets the fuzzer starts from.
int MakeSeeds(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> seeds;
  Header header;
  Record chunked;
  chunked.text = std::string(2500, 'x');
  chunked.text[999] = '\r';
  chunked.text[1000] = '\n';
  std::string three = EncodePacket(header, {Record(), chunked, Record()});
  seeds.push_back({"sample", EncodePacket(header, SampleRecords())});
  seeds.push_back({"three", three});
  seeds.push_back({"header-only", EncodePacket(header, {})});
  seeds.push_back({"empty", ""});
  for (std::size_t cut : std::initializer_list<std::size_t>{1, 125, 127, 168, 175, 190, 240, 262,
                                                            265, 300, 1400, 2800}) {
    seeds.push_back({"cut-" + std::to_string(cut), three.substr(0, cut)});
  }
  Record lying;
  lying.seenByCount = 65535;
  seeds.push_back({"lying-seenbys", EncodePacket(header, {lying})});
  lying.seenByCount = -1;
  lying.pathCount = 65535;
  seeds.push_back({"lying-paths", EncodePacket(header, {lying})});
  lying.pathCount = -1;
  lying.textBytes = 4294967295LL;
  seeds.push_back({"lying-text", EncodePacket(header, {lying})});
  Header bad = header;
  bad.mainHeaderLen = 127;
  seeds.push_back({"bad-main", EncodePacket(bad, {Record()})});
  bad = header;
  bad.subHeaderLen = 0;
  seeds.push_back({"bad-sub", EncodePacket(bad, {Record()})});
  Record control;
  std::string allControl;
  for (int c = 0; c < 0x20; ++c) allControl.push_back(static_cast<char>(c));
  for (std::string& s : control.strings) s = allControl;
  control.text = allControl + allControl + std::string(90, ' ') + "\r\n";
  Header controlHeader = header;
  controlHeader.origDomain = allControl.substr(0, 30);
  controlHeader.productName = "\r\nfake line";
  seeds.push_back({"control", EncodePacket(controlHeader, {control, Record()})});

  if (!IsFolder(dir)) return 1;
  for (const auto& seed : seeds) {
    if (!MayWrite(dir + "/" + seed.first + ".pkt")) return 1;
  }
  for (const auto& seed : seeds) {
    if (!WriteWhole(dir + "/" + seed.first + ".pkt", seed.second)) return 1;
  }
  return 0;
}

// A small fixed-seed generator (xorshift64*), the same on every platform.
class Random {
 public:
  std::uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  // A value from low to high, both included.
  std::size_t Between(std::size_t low, std::size_t high) {
    return low + static_cast<std::size_t>(Next() % (high - low + 1));
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

const char* const kWords[] = {
    "the",    "packet", "hub",    "link",    "mail",    "node",    "route",  "echo",   "area",
    "point",  "sysop",  "poll",   "session", "modem",   "net",     "zone",   "tosser", "nodelist",
    "weekly", "diff",   "please", "check",   "again",   "since",   "Monday", "and",    "of",
    "to",     "a",      "is",     "from",    "through", "arrived", "late",   "today"};

// A line of 40 to 79 characters of words, ending in CR.
void AppendMailLine(std::string& text, Random& random) {
  std::size_t length = random.Between(40, 79);
  std::size_t start = text.size();
  while (text.size() - start < length) {
    const char* word = kWords[random.Between(0, sizeof(kWords) / sizeof(kWords[0]) - 1)];
    if (text.size() > start) text += ' ';
    text += word;
  }
  text.resize(start + length);
  text += '\r';
}

std::string MailText(Random& random, std::size_t bytes) {
  std::string text = "\x01MSGID: 2:5020/1042 " + std::to_string(random.Next() % 100000000) + "\r";
  text += "\x01PID: mkpkt 1.0\r";
  while (text.size() < bytes) {
    if (random.Between(0, 40) == 0)
      text +=
          "\x01"
          "ACUPDATE: 2:5020/1042\r";
    AppendMailLine(text, random);
  }
  text += "--- \r * Origin: Lindqvist BBS (2:5020/1042)\r";
  return text;
}

std::vector<Address> Nodes(Random& random, std::size_t count) {
  std::vector<Address> list;
  for (std::size_t i = 0; i < count; ++i) {
    list.push_back({2, static_cast<std::uint16_t>(random.Between(5000, 5099)),
                    static_cast<std::uint16_t>(random.Between(1, 9999)), 0});
  }
  return list;
}

Record MailRecord(Random& random, std::size_t textBytes, std::size_t seenBys, std::size_t paths) {
  Record record;
  record.origAddr = {2, 5020, static_cast<std::uint16_t>(random.Between(1, 9999)), 0};
  record.destAddr = {2, 5020, 0, 0};
  record.writtenAddr = record.origAddr;
  record.year = 2026;
  record.strings[0] = "2:5020/77 " + std::to_string(random.Next() % 100000000);
  record.strings[1] = "2:5020/1042 " + std::to_string(random.Next() % 100000000);
  record.strings[2] = "Ada Lindqvist";
  record.strings[3] = random.Between(0, 1) == 0 ? "All" : "Net Coordinator";
  record.strings[4] = "Re: packets from the hub arrive cut short";
  record.strings[5] = "NET.OPERATORS";
  record.seenBys = Nodes(random, seenBys);
  record.paths = Nodes(random, paths);
  record.text = MailText(random, textBytes);
  return record;
}

// Mail shaped like what operators carry, echomail and some netmail: most
// records under 2 KiB of text, a few far longer; lines of every length
// from empty to a paragraph never wrapped; kludge lines, a tear line and
// an origin line; a few bytes of 0x80 and above and a few control bytes.
// The records come in runs of one echo area. Each area has its links, one
// sorted list mostly in a few nets, and a record's seen-by list is that
// list with an address or two added or dropped, often the very list of
// the area's last record or of one before it. Every name, address and
// kludge value is made up.

// A distribution given by points of its cumulative curve, each a share of
// the draws in millionths and a value: the draws between two points take
// the values from the first point's up to, not including, the second's,
// evenly. Two points with the same value make a share that all takes that
// value; two with the same share, a jump. Integer arithmetic only, so that
// every platform draws the same.
struct CurvePoint {
  std::uint32_t share;
  std::uint32_t value;
};

constexpr std::uint32_t kAllDraws = 1000000;

template <std::size_t N>
constexpr bool IsCurve(const CurvePoint (&curve)[N]) {
  if (N < 2 || curve[0].share != 0 || curve[N - 1].share != kAllDraws) return false;
  // The last share must be wider than nothing: the draws below kAllDraws end there.
  if (curve[N - 2].share >= kAllDraws) return false;
  for (std::size_t i = 1; i < N; ++i) {
    if (curve[i].share < curve[i - 1].share || curve[i].value < curve[i - 1].value) return false;
  }
  return true;
}

// The value of the draw share, below kAllDraws.
template <std::size_t N>
std::size_t ValueAt(const CurvePoint (&curve)[N], std::uint64_t share) {
  std::size_t i = 1;
  while (share >= curve[i].share) ++i;
  const CurvePoint& low = curve[i - 1];
  const CurvePoint& high = curve[i];
  return static_cast<std::size_t>(low.value + (share - low.share) * (high.value - low.value) /
                                                  (high.share - low.share));
}

template <std::size_t N>
std::size_t Draw(Random& random, const CurvePoint (&curve)[N]) {
  return ValueAt(curve, random.Next() % kAllDraws);
}

// Bytes of a record's text, which ends with the line that reaches them:
// that line takes the texts to a median of 790, a tenth under 330, a tenth
// over 1,550 and one in a hundred over 4,900.
constexpr CurvePoint kTextBytes[] = {
    {0, 110},       {100000, 295},  {250000, 495},  {500000, 750},  {750000, 1070},
    {900000, 1470}, {970000, 2300}, {990000, 4900}, {997000, 8000}, {kAllDraws, 12000}};
// Characters of a line of the body, its end not counted: empty lines, quote
// marks and short greetings; lines typed to a width of 60 to 79; a few
// paragraphs never wrapped.
constexpr CurvePoint kBodyLine[] = {{0, 0},       {230000, 0},   {230000, 1},
                                    {400000, 10}, {440000, 26},  {630000, 60},
                                    {967000, 80}, {975000, 101}, {kAllDraws, 190}};
// Links of an echo area, over the areas from the fewest to the most: a
// tenth of them local, with the one system the mail comes from.
constexpr CurvePoint kAreaLinks[] = {{0, 1},       {100000, 1},   {100000, 3},     {250000, 45},
                                     {480000, 84}, {900000, 107}, {kAllDraws, 140}};
constexpr CurvePoint kPaths[] = {{0, 2}, {200000, 4}, {480000, 6}, {850000, 9}, {kAllDraws, 14}};
// Node numbers: most of three and four digits, a fifth of one and two.
constexpr CurvePoint kNodes[] = {
    {0, 1}, {75000, 10}, {193000, 100}, {653000, 1000}, {kAllDraws, 6000}};
static_assert(IsCurve(kTextBytes) && IsCurve(kBodyLine) && IsCurve(kAreaLinks) && IsCurve(kPaths) &&
              IsCurve(kNodes));

template <typename T, std::size_t N>
const T& Pick(Random& random, const T (&list)[N]) {
  return list[random.Between(0, N - 1)];
}

// True in about perMille of a thousand calls.
bool Chance(Random& random, std::size_t perMille) { return random.Between(1, 1000) <= perMille; }

constexpr const char* kFirstNames[] = {"Ada",    "Bram",    "Cilla", "Dov",    "Edda",  "Fenwick",
                                       "Greta",  "Halvard", "Ines",  "Jory",   "Kasia", "Lorna",
                                       "Mirela", "Nils",    "Oona",  "Pieter", "Rhea",  "Stellan",
                                       "Tova",   "Ulrike",  "Vesna", "Wim",    "Yrsa",  "Zeno"};
constexpr const char* kLastNames[] = {"Lindqvist", "Marsh",   "Okafor",   "Brandt",  "Quillane",
                                      "Tallis",    "Varga",   "Holmberg", "Pruett",  "Sorel",
                                      "Ketterman", "Aldane",  "Voss",     "Dunmore", "Raskin",
                                      "Fairlow",   "Galbray", "Innes",    "Moravec", "Strandell"};
// The echo areas, the local ones first: the areas take their number of
// links from kAreaLinks in this order.
constexpr const char* kAreas[] = {
    "TALLBY.LOCAL", "HARROW.LOCAL", "MOSS.SYSOPS", "QUIET.BBS", "POINTS.R50", "NET5020",
    "TALLBY.ADS",   "FILES.NEW",    "NET5020.ADM", "R50.SYSOP", "HAM.RADIO",  "OLD.IRON",
    "CHESS.PLAY",   "COOKING",      "RETRO.PC",    "BBS.ADS",   "AMIGA",      "SCI.FI",
    "GARDEN",       "MUSIC",        "LINUX",       "OS2",       "HUMOR",      "BOOKS",
    "TOSSING",      "MODEMS",       "HUB.NEWS",    "LINK.TALK", "ECHO.RULES", "SYSOP.HELP",
    "SYSOP.TALK",   "NODELIST",     "ZONE2.ADM",   "NET.OPS",   "ZONE2.NEWS", "ECHOLIST",
    "PUBLIC.KEYS",  "NET.DEV",      "Z2.ELECTION", "FIDO.NEWS"};
constexpr const char* kTopics[] = {"packets cut short", "the weekly diff",    "a new hub for R50",
                                   "poll schedule",     "modem init strings", "link down again",
                                   "point setup help",  "echo rules update",  "nodelist segment",
                                   "tosser config",     "routing question",   "mail lost on Monday",
                                   "dupes again",       "hello all",          "old hardware sale"};
constexpr const char* kWordsOfMail[] = {
    "the",    "packet", "hub",    "link",    "mail",    "node",    "route",  "echo",    "area",
    "point",  "sysop",  "poll",   "session", "modem",   "net",     "zone",   "tosser",  "nodelist",
    "weekly", "diff",   "please", "check",   "again",   "since",   "Monday", "and",     "of",
    "to",     "a",      "is",     "from",    "through", "arrived", "late",   "today",   "I",
    "you",    "it",     "that",   "was",     "not",     "with",    "have",   "but",     "on",
    "what",   "when",   "my",     "your",    "think",   "know",    "there",  "about",   "would",
    "config", "setup",  "every",  "night",   "board",   "line",    "baud",   "call",    "answer",
    "thanks", "really", "which",  "could",   "old",     "new",     "system", "message", "in"};
// Words with bytes of 0x80 and above, as each character set spells them
// (\x65 is an e that would otherwise read as a hex digit).
constexpr const char* kCp437Words[] = {"M\x81ller", "caf\x82",  "Gr\x81\xE1\x65",
                                       "\x84rger",  "se\xA4or", "\xC4\xC4\xC4\xC4\xC4\xC4"};
constexpr const char* kCp866Words[] = {"\xAF\xE0\xA8\xA2\xA5\xE2", "\xA4\xA0",
                                       "\xE1\xAF\xA0\xE1\xA8\xA1\xAE", "\xE3\xA7\xA5\xAB",
                                       "\xE1\xA5\xE2\xEC"};
constexpr const char* kUtf8Words[] = {"Gr\xC3\xBC\xC3\x9F\x65", "na\xC3\xAFve", "\xE2\x80\x94",
                                      "caf\xC3\xA9",
                                      "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"};
// A tab, a colour, a bell and an end-of-file mark, as they turn up in text.
constexpr const char* kControls[] = {"\t", "\x1b[1;33m", "\x07", "\x1a"};
constexpr const char* kPrograms[] = {"Quillpen 2.4.1+Linux", "Mossread/386 1.07",
                                     "Harrowmail 3.0 beta 2", "Tallyho 0.9b/W32",
                                     "Quillpen 2.5+OS2"};
constexpr const char* kSystems[] = {"Lindqvist BBS, Tallby",
                                    "The Quiet Harbour - open all night",
                                    "Moss Point Station, since 1994",
                                    "Old Iron Board, Harrow Hill",
                                    "Tallby Node: mail and files for the north shore",
                                    "Harrow Hill point system"};
// Hosts that mail from outside the network comes through.
constexpr const char* kGateways[] = {"gate.tallby.example", "news.harrow-hill.example",
                                     "mail.mosspoint.example"};
constexpr std::uint16_t kNets[] = {
    50,   201,  221,  240,  249,  280,  292,  310,  335,  341,  400,  423,  430,  450,
    451,  463,  469,  478,  480,  490,  4500, 4510, 4600, 5000, 5001, 5002, 5003, 5004,
    5005, 5010, 5011, 5012, 5015, 5019, 5020, 5022, 5025, 5030, 5035, 5040, 5049, 5050,
    5053, 5054, 5058, 5060, 5064, 5070, 5080, 5083, 5085, 5090, 6000, 6010, 6020, 6035};

// A character set of a record's text: the name its CHRS kludge gives, none
// for plain ASCII, and words with bytes of 0x80 and above as it spells them.
struct Charset {
  const char* name;
  std::span<const char* const> words;
};
constexpr Charset kCharsets[] = {
    {nullptr, {}}, {"CP437 2", kCp437Words}, {"CP866 2", kCp866Words}, {"UTF-8 4", kUtf8Words}};
constexpr const char* kTimeZones[] = {"0300", "0100", "-0500", "0200", "0000"};

std::string AddressText(const Address& address) {
  std::string text = std::to_string(address.zone) + ":" + std::to_string(address.net) + "/" +
                     std::to_string(address.node);
  if (address.point != 0) text += "." + std::to_string(address.point);
  return text;
}

Address RandomNode(Random& random) {
  return {2, Pick(random, kNets), static_cast<std::uint16_t>(Draw(random, kNodes)), 0};
}

// An address of a list, now and then a point.
Address ListAddress(Random& random, std::uint16_t net, std::size_t node) {
  Address address{2, net, static_cast<std::uint16_t>(node), 0};
  if (Chance(random, 9)) address.point = static_cast<std::uint16_t>(random.Between(1, 120));
  return address;
}

// The order of a seen-by list: by net, then node, then point.
bool ListOrder(const Address& a, const Address& b) {
  if (a.net != b.net) return a.net < b.net;
  return a.node != b.node ? a.node < b.node : a.point < b.point;
}

// A net of an area's links, and the node numbers that most of them have:
// those of as many digits as a draw of kNodes.
struct LinkNet {
  std::uint16_t net;
  std::size_t low;
  std::size_t high;
};

LinkNet NewLinkNet(Random& random, std::uint16_t net) {
  std::size_t low = 1;
  for (std::size_t node = Draw(random, kNodes); low * 10 <= node;) low *= 10;
  return {net, low, std::min<std::size_t>(low * 10 - 1, kNodes[std::size(kNodes) - 1].value - 1)};
}

// Adds to the sorted list an address in the net that it does not hold.
void AddLink(std::vector<Address>& list, Random& random, const LinkNet& net) {
  for (;;) {
    std::size_t node =
        Chance(random, 800) ? random.Between(net.low, net.high) : Draw(random, kNodes);
    Address address = ListAddress(random, net.net, node);
    auto at = std::lower_bound(list.begin(), list.end(), address, ListOrder);
    if (at == list.end() || ListOrder(address, *at)) {
      list.insert(at, address);
      return;
    }
  }
}

// An echo area: its nets, its links, and the seen-by lists of its latest
// records, the last record's last.
struct EchoArea {
  const char* name;
  std::vector<LinkNet> nets;
  std::vector<Address> links;
  std::vector<std::vector<Address>> latest;
};

// An echo area of count links: a net for every three or so of them, and
// most of the links in the first three nets.
EchoArea NewEchoArea(Random& random, const char* name, std::size_t count) {
  EchoArea area{name, {}, {}, {}};
  std::vector<std::uint16_t> nets(std::begin(kNets), std::end(kNets));
  std::size_t netCount = std::min(nets.size(), (count + 2) / 3);
  for (std::size_t i = 0; i < netCount; ++i) {
    std::swap(nets[i], nets[random.Between(i, nets.size() - 1)]);
    area.nets.push_back(NewLinkNet(random, nets[i]));
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t net = i;
    if (i >= netCount) {
      net = Chance(random, 600) ? random.Between(0, std::min<std::size_t>(netCount, 3) - 1)
                                : random.Between(0, netCount - 1);
    }
    AddLink(area.links, random, area.nets[net]);
  }
  return area;
}

// Of a thousand records of an area with more than one link: how many take
// the last record's list again, and how many one of the lists before it,
// of the kLatestLists the area keeps.
constexpr std::size_t kLastList = 430;
constexpr std::size_t kEarlierList = 160;
constexpr std::size_t kLatestLists = 6;

// The seen-by list of the area's next record.
std::vector<Address> SeenBys(EchoArea& area, Random& random) {
  if (area.links.size() <= 1) return area.links;
  std::size_t draw = random.Between(1, 1000);
  if (!area.latest.empty() && draw <= kLastList) return area.latest.back();
  std::vector<Address> list;
  if (area.latest.size() > 1 && draw <= kLastList + kEarlierList) {
    auto earlier = area.latest.begin() +
                   static_cast<std::ptrdiff_t>(random.Between(0, area.latest.size() - 2));
    list = *earlier;
    area.latest.erase(earlier);
  } else {
    list = area.links;
    std::size_t changes = random.Between(1, 2);
    for (std::size_t i = 0; i < changes; ++i) {
      if (list.size() > 2 && Chance(random, 500)) {
        std::size_t at = random.Between(0, list.size() - 1);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        AddLink(list, random, area.nets[random.Between(0, area.nets.size() - 1)]);
      }
    }
    if (area.latest.size() == kLatestLists) area.latest.erase(area.latest.begin());
  }
  area.latest.push_back(list);
  return list;
}

// What one record of mail hands to the next: the echo areas, and the area
// of the present run, none for netmail.
struct MailFeed {
  std::vector<EchoArea> areas;
  EchoArea* run = nullptr;
};

MailFeed NewMailFeed(Random& random) {
  MailFeed feed;
  constexpr std::size_t kCount = std::size(kAreas);
  for (std::size_t i = 0; i < kCount; ++i) {
    // The middle of the area's share of the draws, so that the areas
    // follow the curve closely.
    std::size_t links = ValueAt(kAreaLinks, (2 * i + 1) * kAllDraws / (2 * kCount));
    feed.areas.push_back(NewEchoArea(random, kAreas[i], links));
  }
  return feed;
}

// The next record's area: most of the time the present one; else netmail,
// or another area.
void NextArea(MailFeed& feed, Random& random) {
  if (feed.run != nullptr && Chance(random, 915)) return;
  if (Chance(random, 40)) {
    feed.run = nullptr;
    return;
  }
  EchoArea* next = feed.run;
  while (next == feed.run) next = &feed.areas[random.Between(0, feed.areas.size() - 1)];
  feed.run = next;
}

// A message id: the writer's address, sometimes with the network's domain,
// or for mail from outside a name at its gateway; and a serial of eight
// hex digits. Of a thousand ids, domain have the domain and gated the
// gateway's form.
std::string MessageId(Random& random, const Address& address, std::size_t domain,
                      std::size_t gated) {
  std::size_t form = random.Between(1, 1000);
  std::string id;
  if (form <= gated) {
    char name[16];
    std::snprintf(name, sizeof(name), "<%012llx@",
                  static_cast<unsigned long long>(random.Next() & 0xffffffffffffULL));
    id = name + std::string(Pick(random, kGateways)) + ">";
  } else {
    id = AddressText(address) + (form <= gated + domain ? "@fidonet" : "");
  }
  char serial[16];
  std::snprintf(serial, sizeof(serial), " %08llx",
                static_cast<unsigned long long>(random.Next() & 0xffffffffULL));
  return id + serial;
}

// Each draw is a statement of its own: the order in which a compiler
// evaluates the operands of + is its own choice.
std::string PersonName(Random& random) {
  std::string name = Pick(random, kFirstNames);
  return name + " " + Pick(random, kLastNames);
}

// Appends words, spelt in the record's character set, cut to length characters.
void AppendWordsOfMail(std::string& text, Random& random, std::size_t length,
                       const Charset& charset) {
  std::size_t start = text.size();
  while (text.size() - start < length) {
    if (text.size() > start) text += ' ';
    if (!charset.words.empty() && Chance(random, 15)) {
      text += charset.words[random.Between(0, charset.words.size() - 1)];
    } else {
      text += Pick(random, kWordsOfMail);
    }
  }
  text.resize(start + length);
}

// One line of the body with its end: a quote of the other writer's words
// behind their initials, or the writer's own; now and then a control byte
// among them, and rarely a lone LF for the end.
void AppendBodyLine(std::string& text, Random& random, const std::string& initials,
                    const Charset& charset, const char* end) {
  std::size_t length = Draw(random, kBodyLine);
  std::size_t start = text.size();
  if (length > 0 && Chance(random, 300)) {
    text += " " + initials + ">";
    if (length > text.size() - start) text += ' ';
  }
  std::size_t done = text.size() - start;
  if (length > done) AppendWordsOfMail(text, random, length - done, charset);
  if (text.size() > start && Chance(random, 4)) {
    std::size_t at = random.Between(start, text.size());
    text.insert(at, Pick(random, kControls));
  }
  text += Chance(random, 1) ? "\n" : end;
}

Record RealMailRecord(Random& random) {
  // The areas and the present run go on from one record to the next; the
  // program writes one packet a run, so one feed serves the packet.
  static MailFeed feed = NewMailFeed(random);
  NextArea(feed, random);
  Record record;
  bool netmail = feed.run == nullptr;
  Address from = RandomNode(random);
  if (Chance(random, 600)) from.point = static_cast<std::uint16_t>(random.Between(1, 120));
  Address to = netmail ? RandomNode(random) : Address{2, 5020, 0, 0};
  record.origAddr = from;
  record.destAddr = to;
  record.writtenAddr = {from.zone, from.net, from.node, 0};
  record.year = static_cast<std::uint16_t>(random.Between(2019, 2026));
  record.dateByte1 = static_cast<std::uint8_t>(random.Between(1, 12));
  record.dateByte2 = static_cast<std::uint8_t>(random.Between(1, 28));
  record.hour = static_cast<std::uint8_t>(random.Between(0, 23));
  record.timeByte1 = static_cast<std::uint8_t>(random.Between(0, 59));
  record.timeByte2 = static_cast<std::uint8_t>(random.Between(0, 59));
  record.timeByte3 = 0;
  record.f = netmail ? 0x01 : 0x00;
  record.r = netmail && Chance(random, 200) ? 0x04 : 0x00;
  record.g = static_cast<std::uint8_t>(netmail ? 0x05 : (Chance(random, 500) ? 0x01 : 0x03));

  bool reply = Chance(random, 500);
  std::string msgId = MessageId(random, from, 60, 130);
  Address replied = RandomNode(random);
  if (Chance(random, 150)) replied.point = static_cast<std::uint16_t>(random.Between(1, 120));
  std::string replyTo = reply ? MessageId(random, replied, 120, 80) : "";
  std::string writer = PersonName(random);
  const char* readerFirst = Pick(random, kFirstNames);
  const char* readerLast = Pick(random, kLastNames);
  std::string reader = Chance(random, 80) ? "All" : std::string(readerFirst) + " " + readerLast;
  std::string initials = {readerFirst[0], readerLast[0]};
  record.strings[0] = replyTo;
  record.strings[1] = msgId;
  record.strings[2] = writer;
  record.strings[3] = reader;
  record.strings[4] = std::string(reply ? "Re: " : "") + Pick(random, kTopics);
  record.strings[5] = netmail ? "" : feed.run->name;

  record.seenBys.clear();
  record.paths.clear();
  if (!netmail) {
    record.seenBys = SeenBys(*feed.run, random);
    std::size_t paths = Draw(random, kPaths);
    for (std::size_t i = 0; i < paths; ++i) {
      std::uint16_t net = Pick(random, kNets);
      std::size_t node = Draw(random, kNodes);
      record.paths.push_back(ListAddress(random, net, node));
    }
  }

  const Charset& charset = Pick(random, kCharsets);
  // Lines end in CR, in the mail of a few programs in CR LF.
  const char* end = Chance(random, 30) ? "\r\n" : "\r";
  // The kludge lines: three to six of them.
  std::vector<std::string> kludges = {"MSGID: " + msgId};
  if (reply) kludges.push_back("REPLY: " + replyTo);
  if (netmail) kludges.push_back("INTL " + AddressText(to) + " " + AddressText(from));
  std::string program = Pick(random, kPrograms);
  std::vector<std::string> optional = {"PID: " + program};
  if (charset.name != nullptr) optional.push_back(std::string("CHRS: ") + charset.name);
  optional.push_back(std::string("TZUTC: ") + Pick(random, kTimeZones));
  optional.push_back("TID: " + std::string(Pick(random, kPrograms)));
  for (const std::string& kludge : optional) {
    if (kludges.size() < 3 || (kludges.size() < 6 && Chance(random, 500)))
      kludges.push_back(kludge);
  }
  std::string text;
  for (const std::string& kludge : kludges) text += "\x01" + kludge + end;

  std::string ending = "--- " + program + end;
  if (!netmail) {
    ending += std::string(" * Origin: ") + Pick(random, kSystems) + " (" +
              AddressText(record.writtenAddr) + ")" + end;
  }
  std::size_t bytes = Draw(random, kTextBytes);
  do {
    AppendBodyLine(text, random, initials, charset, end);
  } while (text.size() + ending.size() < bytes);
  record.text = text + ending;
  return record;
}

// A record of the kind of packet asked for: "text", "headers" or "mail".
Record BenchRecord(const std::string& kind, Random& random) {
  if (kind == "mail") return RealMailRecord(random);
  if (kind == "text") {
    return MailRecord(random, random.Between(std::size_t{10} * 1024, std::size_t{200} * 1024), 20,
                      3);
  }
  // One draw a statement, since a compiler picks the order in which it
  // evaluates arguments: this is the order g++ took them in (the last
  // first), so that every compiler makes the bytes g++ builds made.
  std::size_t paths = random.Between(1, 6);
  std::size_t seenBys = random.Between(5, 30);
  std::size_t textBytes = random.Between(40, 280);
  return MailRecord(random, textBytes, seenBys, paths);
}

// Writes a packet of records until it holds at least bytes.
int MakeBenchPacket(const std::string& kind, unsigned long long bytes, const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!IsFolder(folder.empty() ? "." : folder.string())) return 1;
  if (!MayWrite(path)) return 1;
  NewFile file;
  if (!file.Open(path)) return 1;
  // Written in large blocks, as tarnwick writes the output that the bench
  // reads with cat: the page cache then holds both files alike, and a
  // file written 4 KiB at a time was measured a quarter slower to read.
  static char buffer[256 * 1024];
  std::setvbuf(file.stream(), buffer, _IOFBF, sizeof(buffer));
  Random random;
  std::string chunk = packet_builder::EncodeHeader(Header());
  unsigned long long written = 0;
  while (written + chunk.size() < bytes) {
    Record record = BenchRecord(kind, random);
    std::string encoded = packet_builder::EncodeRecord(record);
    if (!file.Write(chunk.data(), chunk.size())) return 1;
    written += chunk.size();
    chunk = encoded;
  }
  return file.Write(chunk.data(), chunk.size()) && file.PutInPlace() ? 0 : 1;
}

// The name of the packet numbered i of bench many, in dir.
std::string ManyName(const std::string& dir, unsigned long long i) {
  char name[32];
  std::snprintf(name, sizeof(name), "/%05llu.pkt", i);
  return dir + name;
}

int MakeManyPackets(unsigned long long count, const std::string& dir) {
  if (!IsFolder(dir)) return 1;
  for (unsigned long long i = 0; i < count; ++i) {
    if (!MayWrite(ManyName(dir, i))) return 1;
  }
  Random random;
  for (unsigned long long i = 0; i < count; ++i) {
    std::size_t target = random.Between(1024, 8192);
    std::vector<Record> records;
    std::string packet;
    do {
      records.push_back(MailRecord(random, random.Between(300, 2500), 10, 2));
      packet = EncodePacket(Header(), records);
    } while (packet.size() < target - 600);
    if (!WriteWhole(ManyName(dir, i), packet)) return 1;
  }
  return 0;
}

// The most bytes a benchmark packet is asked for, and the most packets.
constexpr unsigned long long kMostBytes = 64ULL << 30;
constexpr unsigned long long kMostPackets = 1000000;

// The number that text holds in decimal digits and nothing else, when it is
// from 1 to most; 0 otherwise.
unsigned long long Amount(const char* text, unsigned long long most) {
  unsigned long long value = 0;
  for (const char* digit = text; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9') return 0;
    value = value * 10 + static_cast<unsigned long long>(*digit - '0');
    if (value > most) return 0;
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "examples") == 0) {
    return MakeExamples(argv[2]);
  }
  if (argc == 3 && std::strcmp(argv[1], "seeds") == 0) return MakeSeeds(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "bench") == 0) {
    std::string kind = argv[2];
    if (kind == "text" || kind == "headers" || kind == "mail") {
      unsigned long long bytes = Amount(argv[3], kMostBytes);
      if (bytes != 0) return MakeBenchPacket(kind, bytes, argv[4]);
    }
    if (kind == "many") {
      unsigned long long count = Amount(argv[3], kMostPackets);
      if (count != 0) return MakeManyPackets(count, argv[4]);
    }
  }
  std::fprintf(stderr,
               "usage: tarnwick_make_packets examples|seeds DIR\n"
               "       tarnwick_make_packets bench text|headers|mail BYTES FILE\n"
               "       tarnwick_make_packets bench many COUNT DIR\n"
               "BYTES, from 1 to 68719476736 (64 GiB): the packet holds at least that many bytes\n"
               "COUNT, from 1 to 1000000: that many packets of about 1 to 10 KiB\n");
  return 2;
}
