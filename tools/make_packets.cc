// Makes the packets of the repository: the example packet of the README
// and, for the benchmark, large packets of made-up mail.
//
//   tarnwick_make_packets examples DIR   writes DIR/sample.pkt
//   tarnwick_make_packets seeds DIR      writes the fuzzer's seed corpus

#include <cstdio>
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
  for (std::uint16_t node : std::initializer_list<std::uint16_t>{1, 2, 5, 10, 42, 77, 100, 1042, 2000, 4100, 4200}) {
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
  if (!packet_builder::WriteFile(dir + "/sample.pkt",
                                 EncodePacket(header, SampleRecords()))) {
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
  for (std::size_t cut : std::initializer_list<std::size_t>{1, 125, 127, 168, 175, 190, 240, 262, 265, 300, 1400, 2800}) {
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "examples") == 0) {
    return MakeExamples(argv[2]);
  }
  if (argc == 3 && std::strcmp(argv[1], "seeds") == 0) return MakeSeeds(argv[2]);
  std::fprintf(stderr, "usage: tarnwick_make_packets examples|seeds DIR\n");
  return 2;
}
