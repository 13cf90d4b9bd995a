#include "dump/packet_header.h"

#include <cstring>

#include "dump/address.h"
#include "output/escape.h"
#include "output/print.h"
#include "packet/pstring.h"

namespace {

// A text field of the packet header as shown: its text as CopyPString
// gives it, up to the first zero byte, with control bytes made visible.
EscapedText Shown(const char* text) {
  // strlen relies on a closing zero byte in the copy, and the cast keeps lengths only up to 255.
  return EscapedText{reinterpret_cast<const unsigned char*>(text),
                     static_cast<std::uint8_t>(std::strlen(text))};
}

}  // namespace

void PrintPacketHeader(OutputBuffer& out, const PacketHeader& header) {
  const unsigned char* bytes = header.bytes;
  char origDomain[kDomainFieldSize];
  char destDomain[kDomainFieldSize];
  char productName[kProductNameFieldSize];
  CopyPString(bytes + kOrigDomainOffset, origDomain, kDomainFieldSize);
  CopyPString(bytes + kDestDomainOffset, destDomain, kDomainFieldSize);
  CopyPString(bytes + kProductNameOffset, productName, kProductNameFieldSize);
  // The password is the secret two systems share: show only how long it is.
  char password[kPasswordFieldSize];
  CopyPString(bytes + kPasswordOffset, password, kPasswordFieldSize);
  std::memset(password, '*', std::strlen(password));

  PrintLine(out,
            "   MainHeaderLen:    %hu\n   SubHeaderLen:     %hu\n   OrigAddr:         "
            "%s\n   OrigDomain:       %s\n   DestAddr:         %s\n   DestDomain:     "
            "  %s\n   Password:         %s\n   ProductName:      %s\n   "
            "PktVersionMajor:  %hu\n   PktVersionMinor:  %hu"_fmt,
            LoadLe16(bytes + kMainHeaderLenOffset), LoadLe16(bytes + kSubHeaderLenOffset),
            AddressAt(bytes + kPacketOrigAddrOffset), Shown(origDomain),
            AddressAt(bytes + kPacketDestAddrOffset), Shown(destDomain), password,
            Shown(productName), LoadLe16(bytes + kPktVersionMajorOffset),
            LoadLe16(bytes + kPktVersionMinorOffset));
}
