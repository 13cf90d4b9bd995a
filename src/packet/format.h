#ifndef TARNWICK_PACKET_FORMAT_H_
#define TARNWICK_PACKET_FORMAT_H_

#include <cstddef>
#include <cstdint>

#include "packet/little_endian.h"

// A packet file is a 126-byte packet header followed by message records back
// to back until the end of the file; there is no trailer and no record count.
//
// A message record is a 43-byte message header, six free-standing strings
// (one length byte, then that many bytes), SeenBys addresses and Paths
// addresses of 8 bytes each, and TextBytes bytes of message text.
//
// The two headers are kept as byte images exactly as read; every field is
// decoded at its offset when it is needed.

// NetAddress: zone, net, node, point, 16 bits each. Point 0 means the
// address has no point part.
constexpr std::size_t kNetAddressSize = 8;
static_assert(kNetAddressSize == 4 * sizeof(std::uint16_t), "");

struct NetAddress {
  std::uint16_t zone;
  std::uint16_t net;
  std::uint16_t node;
  std::uint16_t point;
};

inline NetAddress LoadNetAddress(const unsigned char* p) {
  return NetAddress{LoadLe16(p), LoadLe16(p + 2), LoadLe16(p + 4), LoadLe16(p + 6)};
}

// Packet header layout. The text fields are fixed-size length-prefixed
// strings: a length byte, then at most size - 1 bytes of text.
constexpr std::size_t kMainHeaderLenOffset = 0;
constexpr std::size_t kSubHeaderLenOffset = 2;
constexpr std::size_t kPacketOrigAddrOffset = 4;
constexpr std::size_t kOrigDomainOffset = 12;
constexpr std::size_t kPacketDestAddrOffset = 43;
constexpr std::size_t kDestDomainOffset = 51;
constexpr std::size_t kPasswordOffset = 82;
constexpr std::size_t kProductNameOffset = 91;
constexpr std::size_t kPktVersionMajorOffset = 122;
constexpr std::size_t kPktVersionMinorOffset = 124;
constexpr std::size_t kPacketHeaderSize = 126;

constexpr std::size_t kDomainFieldSize = 31;
constexpr std::size_t kPasswordFieldSize = 9;
constexpr std::size_t kProductNameFieldSize = 31;

static_assert(kOrigDomainOffset + kDomainFieldSize == kPacketDestAddrOffset, "");
static_assert(kDestDomainOffset + kDomainFieldSize == kPasswordOffset, "");
static_assert(kPasswordOffset + kPasswordFieldSize == kProductNameOffset, "");
static_assert(kProductNameOffset + kProductNameFieldSize == kPktVersionMajorOffset, "");

struct PacketHeader {
  unsigned char bytes[kPacketHeaderSize];
};

// Message header layout.
constexpr std::size_t kMsgOrigAddrOffset = 0;
constexpr std::size_t kMsgDestAddrOffset = 8;
constexpr std::size_t kWrittenAddrOffset = 16;
constexpr std::size_t kYearOffset = 24;
constexpr std::size_t kDateByte1Offset = 26;
constexpr std::size_t kDateByte2Offset = 27;
constexpr std::size_t kHourOffset = 28;
constexpr std::size_t kTimeByte1Offset = 29;
constexpr std::size_t kTimeByte2Offset = 30;
constexpr std::size_t kTimeByte3Offset = 31;
constexpr std::size_t kFOffset = 32;
constexpr std::size_t kROffset = 33;
constexpr std::size_t kGOffset = 34;
constexpr std::size_t kSeenBysOffset = 35;
constexpr std::size_t kPathsOffset = 37;
constexpr std::size_t kTextBytesOffset = 39;
constexpr std::size_t kMessageHeaderSize = 43;

static_assert(kTextBytesOffset + sizeof(std::uint32_t) == kMessageHeaderSize, "");

// The six strings of a record, in record order.
constexpr std::size_t kStringCount = 6;

#endif  // TARNWICK_PACKET_FORMAT_H_
