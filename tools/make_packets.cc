// Makes the packets of the repository: the example packet of the README
// and, for the benchmark, large packets of made-up mail.
//
//   tarnwick_make_packets examples DIR   writes DIR/sample.pkt
//   tarnwick_make_packets seeds DIR      writes the fuzzer's seed corpus
//   tarnwick_make_packets bench text|headers BYTES FILE
//                                        writes one packet of about BYTES
//   tarnwick_make_packets bench many COUNT DIR
//                                        writes COUNT packets of 1 to 8 KiB
//
// The benchmark's packets come from a fixed seed, so every run and every
// machine measures the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "packet_builder.h"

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
      "Run the dump over one of them: the line before the failure tells you "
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

int MakeExamples(const std::string& dir) {
  Header header;
  header.origAddr = {2, 5020, 1042, 0};
  header.destAddr = {2, 5020, 0, 0};
  header.password = "hubpass";
  header.productName = "mkpkt example";
  if (!packet_builder::WriteFile(dir + "/sample.pkt", EncodePacket(header, SampleRecords()))) {
    std::fprintf(stderr, "cannot write %s/sample.pkt\n", dir.c_str());
    return 1;
  }
  return 0;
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

  for (const auto& seed : seeds) {
    if (!packet_builder::WriteFile(dir + "/" + seed.first + ".pkt", seed.second)) {
      std::fprintf(stderr, "cannot write %s/%s.pkt\n", dir.c_str(), seed.first.c_str());
      return 1;
    }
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

// A record of the kind of packet asked for: "text" or "headers".
Record BenchRecord(const std::string& kind, Random& random) {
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
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  // Written in large blocks, as tarnwick writes the output that the bench
  // reads with cat: the page cache then holds both files alike, and a
  // file written 4 KiB at a time was measured a quarter slower to read.
  static char buffer[256 * 1024];
  std::setvbuf(file, buffer, _IOFBF, sizeof(buffer));
  Random random;
  std::string chunk = packet_builder::EncodeHeader(Header());
  unsigned long long written = 0;
  bool ok = true;
  while (ok && written + chunk.size() < bytes) {
    Record record = BenchRecord(kind, random);
    std::string encoded = packet_builder::EncodeRecord(record);
    ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
    written += chunk.size();
    chunk = encoded;
  }
  ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return ok ? 0 : 1;
}

int MakeManyPackets(unsigned long long count, const std::string& dir) {
  Random random;
  for (unsigned long long i = 0; i < count; ++i) {
    std::size_t target = random.Between(1024, 8192);
    std::vector<Record> records;
    std::string packet;
    do {
      records.push_back(MailRecord(random, random.Between(300, 2500), 10, 2));
      packet = EncodePacket(Header(), records);
    } while (packet.size() < target - 600);
    char name[32];
    std::snprintf(name, sizeof(name), "/%05llu.pkt", i);
    if (!packet_builder::WriteFile(dir + name, packet)) {
      std::fprintf(stderr, "cannot write %s%s\n", dir.c_str(), name);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "examples") == 0) {
    return MakeExamples(argv[2]);
  }
  if (argc == 3 && std::strcmp(argv[1], "seeds") == 0) return MakeSeeds(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "bench") == 0) {
    std::string kind = argv[2];
    unsigned long long amount = std::strtoull(argv[3], nullptr, 10);
    if (kind == "text" || kind == "headers") return MakeBenchPacket(kind, amount, argv[4]);
    if (kind == "many") return MakeManyPackets(amount, argv[4]);
  }
  std::fprintf(stderr,
               "usage: tarnwick_make_packets examples|seeds DIR\n"
               "       tarnwick_make_packets bench text|headers BYTES FILE\n"
               "       tarnwick_make_packets bench many COUNT DIR\n");
  return 2;
}
