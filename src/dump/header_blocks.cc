#include "dump/header_blocks.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "dump/address.h"
#include "dump/string_text.h"
#include "output/escape.h"
#include "output/print.h"
#include "output/short_text.h"
#include "packet/format.h"
#include "packet/pstring.h"

namespace {

// A text field of the packet header as shown: its text as CopyPString
// gives it, up to the first zero byte, with control bytes made visible.
EscapedText Shown(const char* text) {
  return EscapedText{reinterpret_cast<const unsigned char*>(text),
                     static_cast<std::uint8_t>(std::strlen(text))};
}

// One line per named attribute bit that is set, in this order: the named
// bits of each attribute byte are its lowest ones, and their lines follow
// one another in the order of the bits. Unnamed bits show only in the
// hexadecimal attribute bytes.
struct AttributeByte {
  std::size_t byteOffset;
  std::uint8_t named;
};
constexpr AttributeByte kAttributeBytes[] = {{kFOffset, 0x1F}, {kROffset, 0x1F}, {kGOffset, 0x0F}};
constexpr ShortText<24> kFlagLabels[] = {
    // F's bits 0x01 to 0x10
    "F.IsKillSent:", "F.IsFileAttached:", "F.IsFileRequest:", "F.IsTruncFile:", "F.IsKillFile:",
    // R's bits 0x01 to 0x10
    "R.IsCrash:", "R.IsHold:", "R.IsDirect:", "R.IsExclusive:", "R.IsImmediate:",
    // G's bits 0x01 to 0x08
    "G.IsLocal:", "G.IsSent:", "G.IsPrivate:", "G.IsOrphan:"};
static_assert(
    [] {
      std::size_t named = 0;
      for (const AttributeByte& attribute : kAttributeBytes) {
        named += static_cast<std::size_t>(std::popcount(attribute.named));
      }
      return named;
    }() == std::size(kFlagLabels),
    "a label for each named bit");

constexpr ShortText<16> kStringLabels[kStringCount] = {
    "ReplyTo:", "MsgId:", "MsgFrom:", "MsgTo:", "MsgSubj:", "EchoArea:"};
constexpr ShortText<16> kAddressLabels[] = {"OrigAddr:", "DestAddr:", "WrittenAddr:"};

// The lines of the block, which is written into one reservation of the
// most that all of them can take.
constexpr auto kAddressLine = "   %-14s %s"_fmt;
constexpr auto kDateLines = "   Year:          %u %u %u\n   Hour:          %u %u %u %u"_fmt;
constexpr auto kAttributesLine = "   Attributes:    F=%02X R=%02X G=%02X"_fmt;
constexpr auto kFlagLine = "   %-14s 1"_fmt;
constexpr auto kStringLine = "   %-10s %-3d '%s'"_fmt;
constexpr auto kSeparator = "   ---"_fmt;
constexpr auto kSizeLines =
    "   Header size:   %d %xh\n   String size:   %d %xh\n   SeenBys:       "
    "n=%hu size=%lu %lXh\n   Paths:         n=%hu size=%lu %lXh\n   "
    "TextBytes:     %lu %lXh\n   Total size:    %lu %lXh"_fmt;
constexpr std::size_t kBlockRoom =
    std::size(kAddressLabels) * LineRoom<ShortText<16>, AddressText>(kAddressLine) +
    LineRoom<>(kDateLines) + LineRoom<>(kAttributesLine) +
    std::size(kFlagLabels) * LineRoom<ShortText<24>>(kFlagLine) +
    kStringCount * LineRoom<ShortText<16>, StringText<FastestText>>(kStringLine) +
    LineRoom<>(kSeparator) + LineRoom<>(kSizeLines);
static_assert(kBlockRoom <= OutputBuffer::kMaxRoom, "a record's header block fits one reservation");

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

void PrintMessageHeader(OutputBuffer& out, const MessageRecord& record) {
  const unsigned char* bytes = record.header.bytes;
  LineWriter block = out.Reserve(kBlockRoom);
  constexpr std::size_t kAddressOffsets[] = {kMsgOrigAddrOffset, kMsgDestAddrOffset,
                                             kWrittenAddrOffset};
  // The loops of the block are unrolled: each line then has its label, its
  // offsets and its slot as constants, and no step of a loop to test.
#pragma GCC unroll 3
  for (std::size_t i = 0; i < std::size(kAddressLabels); ++i) {
    PrintLine(block, kAddressLine, kAddressLabels[i], AddressAt(bytes + kAddressOffsets[i]));
  }
  PrintLine(block, kDateLines, LoadLe16(bytes + kYearOffset), bytes[kDateByte1Offset],
            bytes[kDateByte2Offset], bytes[kHourOffset], bytes[kTimeByte1Offset],
            bytes[kTimeByte2Offset], bytes[kTimeByte3Offset]);
  PrintLine(block, kAttributesLine, bytes[kFOffset], bytes[kROffset], bytes[kGOffset]);
  // The named flags that are set, one bit for each label of kFlagLabels.
  std::uint32_t set = 0;
  unsigned firstLabel = 0;
  for (const AttributeByte& attribute : kAttributeBytes) {
    set |= (std::uint32_t{bytes[attribute.byteOffset]} & attribute.named) << firstLabel;
    firstLabel += static_cast<unsigned>(std::popcount(attribute.named));
  }
  for (; set != 0; set &= set - 1) {
    PrintLine(block, kFlagLine, kFlagLabels[std::countr_zero(set)]);
  }

  // A string's count is what it occupies in the record, its length byte
  // included, and its text shows every one of its bytes.
  std::int32_t stringSize = 0;
#pragma GCC unroll 6
  for (std::size_t slot = 0; slot < kStringCount; ++slot) {
    const PaddedBytes text = record.strings.Text(slot);
    const auto count = static_cast<std::int32_t>(1 + text.size());
    stringSize += count;
    PrintLine(block, kStringLine, kStringLabels[slot], count, StringText<FastestText>{text});
  }

  const std::uint16_t seenBys = record.seenBys;
  const std::uint16_t paths = record.paths;
  const std::uint32_t textBytes = record.textBytes;
  std::uint32_t seenBySize = std::uint32_t{8} * seenBys;
  std::uint32_t pathSize = std::uint32_t{8} * paths;
  std::uint64_t totalSize = std::uint64_t{kMessageHeaderSize} +
                            static_cast<std::uint64_t>(stringSize) + seenBySize + pathSize +
                            textBytes;
  // Each of the first two sizes signed for %d and unsigned for %x.
  constexpr std::int32_t kHeaderSize = kMessageHeaderSize;
  constexpr std::uint32_t kHeaderSizeHex = kMessageHeaderSize;
  const auto stringSizeHex = static_cast<std::uint32_t>(stringSize);
  PrintLine(block, kSeparator);
  PrintLine(block, kSizeLines, kHeaderSize, kHeaderSizeHex, stringSize, stringSizeHex, seenBys,
            seenBySize, seenBySize, paths, pathSize, pathSize, textBytes, textBytes, totalSize,
            totalSize);
}
