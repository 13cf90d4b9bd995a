// The packet header check and the packet header block, end to end.

#include <functional>
#include <string>
#include <vector>

#include "golden.h"
#include "gtest/gtest.h"
#include "packet_builder.h"
#include "run_tarnwick.h"

namespace {

using packet_builder::EncodeHeader;
using packet_builder::Header;
using packet_builder::PutLe16;
using test_support::kBanner;
using test_support::Reading;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::RunTarnwick;
using test_support::TempDir;

// A header block in which only the given lines differ from the default.
std::string Block(const std::string& origAddr, const std::string& origDomain,
                  const std::string& destDomain, const std::string& password,
                  const std::string& productName,
                  const std::string& versions = "2\n   PktVersionMinor:  2") {
  // The two lengths and the destination address are fixed, as no case that gets as far as this
  // block changes them. The versions argument fills two lines: it holds the major value, a line
  // break, and the whole PktVersionMinor line.
  return "   MainHeaderLen:    126\n"
         "   SubHeaderLen:     43\n"
         "   OrigAddr:         " +
         origAddr +
         "\n"
         "   OrigDomain:       " +
         origDomain +
         "\n"
         "   DestAddr:         2:5020/0\n"
         "   DestDomain:       " +
         destDomain +
         "\n"
         "   Password:         " +
         password +
         "\n"
         "   ProductName:      " +
         productName +
         "\n"
         "   PktVersionMajor:  " +
         versions + "\n";
}

// One packet and the outcome of dumping it: either a single failure line with status 1 or a full
// header block with status 0.
struct Case {
  const char* name;
  std::function<std::string()> packet;
  std::string expected;  // after the "Reading packet" lines
  int status;
};

// A valid header with no records after it: 126 bytes, the shortest packet that is dumped without
// an error.
std::string Default() { return EncodeHeader(Header()); }

// Changes the fields before they are encoded. Cases whose bytes must disagree with each other edit
// the encoded packet instead.
std::string With(const std::function<void(Header&)>& change) {
  Header header;
  change(header);
  return EncodeHeader(header);
}

// Overwrites encoded bytes in place, so the packet keeps its length as long as the new bytes end
// within the 126. An offset past the end makes replace throw.
std::string Patched(std::size_t offset, const std::string& bytes) {
  std::string packet = Default();
  packet.replace(offset, bytes.size(), bytes);
  return packet;
}

const Case kCases[] = {
    {"EmptyFile", [] { return std::string(); }, "Can't read packet header\n", 1},
    {"OneByteShort", [] { return Default().substr(0, 125); }, "Can't read packet header\n", 1},
    {"BigEndianSizes", [] { return Patched(0, std::string("\0\x7e\0\x2b", 4)); },
     "Bad packet header size: 32256\n", 1},
    {"SubHeaderZero", [] { return With([](Header& h) { h.subHeaderLen = 0; }); },
     "Bad packet sub-header size: 0\n", 1},
    {"SubHeaderOneAbove", [] { return With([](Header& h) { h.subHeaderLen = 44; }); },
     "Bad packet sub-header size: 44\n", 1},
    {"BothWrongReportsMainOnly",
     [] {
       return With([](Header& h) {
         h.mainHeaderLen = 127;
         h.subHeaderLen = 44;
       });
     },
     "Bad packet header size: 127\n", 1},
    {"HeaderOnly", Default, test_support::kHeaderBlock, 0},
    {"LongLengthBytesStayInTheirFields",
     [] {
       // Length bytes of 200, 255 and 12 show the whole field and no more.
       std::string packet = Patched(13, std::string(30, 'o'));
       packet[12] = static_cast<char>(200);
       packet.replace(52, 30, std::string(30, 'd'));
       packet[51] = static_cast<char>(255);
       packet.replace(83, 8, "secretpw");
       packet[82] = 12;
       packet.replace(92, 30, std::string(30, 'p'));
       packet[91] = static_cast<char>(255);
       return packet;
     },
     Block("2:5020/1042", std::string(30, 'o'), std::string(30, 'd'), "********",
           std::string(30, 'p')),
     0},
    {"LengthBytesOfTheFieldSize",
     [] {
       // A length byte equal to its field's size is one more than it holds.
       std::string packet = With([](Header& h) {
         h.origDomain = std::string(30, 'o');
         h.destDomain = std::string(30, 'd');
         h.password = "secretpw";
         h.productName = std::string(30, 'p');
       });
       packet[12] = 31;
       packet[51] = 31;
       packet[82] = 9;
       packet[91] = 31;
       return packet;
     },
     Block("2:5020/1042", std::string(30, 'o'), std::string(30, 'd'), "********",
           std::string(30, 'p')),
     0},
    // Each text field at its most, 30 bytes, the last of them unlike the
    // rest: shown whole.
    {"LongestTextFields",
     [] {
       return With([](Header& h) {
         h.origDomain = std::string(29, 'o') + "O";
         h.destDomain = std::string(29, 'd') + "D";
         h.productName = std::string(29, 'p') + "P";
       });
     },
     Block("2:5020/1042", std::string(29, 'o') + "O", std::string(29, 'd') + "D", "",
           std::string(29, 'p') + "P"),
     0},
    {"PasswordShownAsItsLength", [] { return With([](Header& h) { h.password = "abc"; }); },
     Block("2:5020/1042", "fidonet", "fidonet", "***", "mkpkt"), 0},
    {"PasswordEndsAtZeroByte", [] { return Patched(82, std::string("\6ab\0def", 7)); },
     Block("2:5020/1042", "fidonet", "fidonet", "**", "mkpkt"), 0},
    {"EmptyFieldsKeepTheirSpaces",
     [] {
       return With([](Header& h) {
         h.origDomain = "";
         h.productName = "";
       });
     },
     Block("2:5020/1042", "", "fidonet", "", ""), 0},
    {"ZeroByteEndsAField", [] { return Patched(51, std::string("\7fido\0net", 9)); },
     Block("2:5020/1042", "fidonet", "fido", "", "mkpkt"), 0},
    {"ControlBytesAreEscaped",
     [] {
       return With([](Header& h) {
         h.origDomain = "a\rb\nc\x1b[2Jd";
         h.destDomain = std::string("\x01\x09\x1f", 3);
         h.productName = "50% \x7f\x80\xff'\"";
       });
     },
     Block("2:5020/1042", "a<cr>b<nl>c<27>[2Jd", "<01><09><31>", "", "50% \x7f\x80\xff'\""), 0},
    {"PointOne", [] { return With([](Header& h) { h.origAddr.point = 1; }); },
     Block("2:5020/1042.1", "fidonet", "fidonet", "", "mkpkt"), 0},
    {"PointAddressAndHighVersions",
     [] {
       return With([](Header& h) {
         h.origAddr = {65535, 65535, 65535, 65535};
         h.pktVersionMajor = 65535;
         h.pktVersionMinor = 65535;
       });
     },
     Block("65535:65535/65535.65535", "fidonet", "fidonet", "", "mkpkt",
           "65535\n   PktVersionMinor:  65535"),
     0},
};

class PacketHeaderTest : public testing::TestWithParam<Case> {};

// Each packet is dumped from a directory of its own under a relative name, so the reading line
// does not depend on the temporary path.
TEST_P(PacketHeaderTest, WholeOutputAndStatus) {
  TempDir dir;
  dir.Write("x.pkt", GetParam().packet());
  RunOptions options;
  options.workDir = dir.path();
  RunResult result = RunTarnwick({"x.pkt"}, options);
  EXPECT_EQ(result.out, kBanner + Reading("x.pkt") + GetParam().expected);
  EXPECT_EQ(result.status, GetParam().status);
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Becomes part of the test's name, so the names in the table must differ from one another.
std::string CaseName(const testing::TestParamInfo<Case>& param) { return param.param.name; }

// Makes one test of each row, so a failing packet is reported by name and the others still run.
INSTANTIATE_TEST_SUITE_P(Header, PacketHeaderTest, testing::ValuesIn(kCases), CaseName);

// A bad header ends only its own packet. The second is dumped in full after the failure line, the
// banner appears once, and the status stays 1 although the last packet succeeded.
TEST(PacketHeaderFailureTest, NextPacketIsStillDumped) {
  TempDir dir;
  // One below the 43 that is accepted; the table covers 0 and one above.
  dir.Write("bad.pkt", With([](Header& h) { h.subHeaderLen = 42; }));
  dir.Write("good.pkt", Default());
  RunOptions options;
  options.workDir = dir.path();
  RunResult result = RunTarnwick({"bad.pkt", "good.pkt"}, options);
  EXPECT_EQ(result.out, kBanner + Reading("bad.pkt") + "Bad packet sub-header size: 42\n" +
                            Reading("good.pkt") + test_support::kHeaderBlock);
  EXPECT_EQ(result.status, 1);
}

}  // namespace
