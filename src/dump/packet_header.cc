#include <cstring>

#include "driver/packet_dumper.h"
#include "dump/escape.h"
#include "packet/address.h"
#include "packet/pstring.h"

namespace {

// A text field of the packet header as shown: its text up to the first
// zero byte, with control bytes made visible.
struct ShownField {
  char text[kEscapeLength * (kDomainFieldSize - 1) + 1];
};

void ShowField(const unsigned char* field, std::size_t size, ShownField* shown) {
  char copy[kDomainFieldSize];
  CopyPString(field, copy, size);
  EscapeBytes(reinterpret_cast<const unsigned char*>(copy), std::strlen(copy), shown->text);
}

}  // namespace

bool PacketDumper::ReadPacketHeader() {
  if (!ReadBytes(packetHeader.bytes, kPacketHeaderSize)) {
    return Fail("Can't read packet header");
  }
  std::uint16_t mainHeaderLen = LoadLe16(packetHeader.bytes + kMainHeaderLenOffset);
  std::uint16_t subHeaderLen = LoadLe16(packetHeader.bytes + kSubHeaderLenOffset);
  if (mainHeaderLen != kPacketHeaderSize) {
    return Fail("Bad packet header size: %hu", mainHeaderLen);
  }
  if (subHeaderLen != kMessageHeaderSize) {
    return Fail("Bad packet sub-header size: %hu", subHeaderLen);
  }
  PrintPacketHeader(packetHeader);
  return true;
}

void PacketDumper::PrintPacketHeader(const PacketHeader& header) {
  const unsigned char* bytes = header.bytes;
  ShownField origDomain;
  ShownField destDomain;
  ShownField productName;
  ShowField(bytes + kOrigDomainOffset, kDomainFieldSize, &origDomain);
  ShowField(bytes + kDestDomainOffset, kDomainFieldSize, &destDomain);
  ShowField(bytes + kProductNameOffset, kProductNameFieldSize, &productName);

  // The password is the secret two systems share: show only how long it is.
  char password[kPasswordFieldSize];
  CopyPString(bytes + kPasswordOffset, password, kPasswordFieldSize);
  std::memset(password, '*', std::strlen(password));

  char origAddr[kAddressTextSize];
  char destAddr[kAddressTextSize];
  FormatAddress(origAddr, LoadNetAddress(bytes + kPacketOrigAddrOffset));
  FormatAddress(destAddr, LoadNetAddress(bytes + kPacketDestAddrOffset));

  Print(
      "   MainHeaderLen:    %hu\n   SubHeaderLen:     %hu\n   OrigAddr:         "
      "%s\n   OrigDomain:       %s\n   DestAddr:         %s\n   DestDomain:     "
      "  %s\n   Password:         %s\n   ProductName:      %s\n   "
      "PktVersionMajor:  %hu\n   PktVersionMinor:  %hu",
      LoadLe16(bytes + kMainHeaderLenOffset), LoadLe16(bytes + kSubHeaderLenOffset), origAddr,
      origDomain.text, destAddr, destDomain.text, password, productName.text,
      LoadLe16(bytes + kPktVersionMajorOffset), LoadLe16(bytes + kPktVersionMinorOffset));
}
