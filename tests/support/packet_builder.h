#ifndef TARNWICK_TESTS_SUPPORT_PACKET_BUILDER_H_
#define TARNWICK_TESTS_SUPPORT_PACKET_BUILDER_H_

// Builds packet files byte by byte, integers least significant byte first,
// for the tests, the example packets and the benchmark. Packets are held in
// std::string as raw bytes; tests damage them on purpose afterwards.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace packet_builder {

struct Address {
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  std::uint16_t point = 0;
};

struct Header {
  std::uint16_t mainHeaderLen = 126;
  std::uint16_t subHeaderLen = 43;
  Address origAddr{2, 5020, 1042, 0};
  std::string origDomain = "fidonet";
  Address destAddr{2, 5020, 0, 0};
  std::string destDomain = "fidonet";
  std::string password;
  std::string productName = "mkpkt";
  std::uint16_t pktVersionMajor = 2;
  std::uint16_t pktVersionMinor = 2;
};

// A message record; by default the record that the dump's documentation
// walks through (140 bytes, seven seen-bys, two paths, "Hi all" and CR).
struct Record {
  Address origAddr{1, 100, 7, 3};
  Address destAddr{1, 100, 1, 0};
  Address writtenAddr{1, 100, 7, 0};
  std::uint16_t year = 1998;
  std::uint8_t dateByte1 = 12;
  std::uint8_t dateByte2 = 31;
  std::uint8_t hour = 23;
  std::uint8_t timeByte1 = 59;
  std::uint8_t timeByte2 = 58;
  std::uint8_t timeByte3 = 0;
  std::uint8_t f = 0x21;
  std::uint8_t r = 0x02;
  std::uint8_t g = 0x05;
  // ReplyTo, MsgId, MsgFrom, MsgTo, MsgSubj, EchoArea; at most 255 bytes.
  std::string strings[6] = {"", "", "Sysop", "All", "Test", ""};
  std::vector<Address> seenBys = {{1, 100, 1, 0}, {1, 100, 2, 0}, {1, 100, 3, 0}, {1, 100, 4, 0},
                                  {1, 100, 5, 0}, {1, 100, 6, 0}, {1, 100, 7, 0}};
  std::vector<Address> paths = {{1, 100, 7, 3}, {1, 100, 1, 0}};
  std::string text = "Hi all\r";
  // Counts the header claims, where they differ from what follows; -1
  // takes the count from the list or text.
  long long seenByCount = -1;
  long long pathCount = -1;
  long long textBytes = -1;
};

void AppendLe16(std::string& out, std::uint16_t value);
void AppendLe32(std::string& out, std::uint32_t value);
void PutLe16(std::string& out, std::size_t offset, std::uint16_t value);
void PutLe32(std::string& out, std::size_t offset, std::uint32_t value);
void AppendAddress(std::string& out, const Address& address);

// count addresses zone:zone/1 up to zone:zone/count.
std::vector<Address> NumberedAddresses(std::uint16_t zone, int count);

std::string EncodeHeader(const Header& header);
// Only the record's fixed header: 43 bytes.
std::string EncodeMessageHeader(const Record& record);
std::string EncodeRecord(const Record& record);
std::string EncodePacket(const Header& header, const std::vector<Record>& records);

// Writes bytes to a file; false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);

}  // namespace packet_builder

#endif  // TARNWICK_TESTS_SUPPORT_PACKET_BUILDER_H_
