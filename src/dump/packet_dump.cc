#include "dump/packet_dump.h"

#include <algorithm>
#include <optional>

#include "dump/address.h"
#include "dump/text_marks.h"
#include "dump/text_render.h"

namespace {

constexpr std::uint32_t kAddressesPerLine = 5;

// Up to five addresses of a list, each after one space, as the text of a %s.
struct AddressGroup {
  const unsigned char* bytes;
  std::uint32_t count;

  static constexpr std::size_t kMaxLength = kAddressesPerLine * (1 + AddressText::kMaxLength);
  char* WriteTo(char* out) const {
    for (std::uint32_t i = 0; i < count && i < kAddressesPerLine; ++i) {
      *out++ = ' ';
      out = AddressAt(bytes + i * kNetAddressSize).WriteTo(out);
    }
    return out;
  }
};

static_assert(kTextChunkSize <= PacketInput::kMaxRead);

constexpr ShortText<8> kSeenBysLabel = "SeenBys";
constexpr ShortText<8> kPathsLabel = "Paths";

}  // namespace

bool PacketDump::Dump(bool printText) {
  failed = false;
  if (ReadPacketHeader()) {
    // Past an accepted header, an input is read to its end (or until the
    // output is lost and the run ends), so the read-ahead takes nothing
    // that a later open in this run would miss.
    input.ReadAhead();
    while (!out.Lost() && DumpNextMessage(printText)) {
    }
  }
  return !failed;
}

bool PacketDump::ReadPacketHeader() {
  if (!input.ReadBytes(packetHeader.bytes, kPacketHeaderSize)) {
    return Fail("Can't read packet header"_fmt);
  }
  std::uint16_t mainHeaderLen = LoadLe16(packetHeader.bytes + kMainHeaderLenOffset);
  std::uint16_t subHeaderLen = LoadLe16(packetHeader.bytes + kSubHeaderLenOffset);
  if (mainHeaderLen != kPacketHeaderSize) {
    return Fail("Bad packet header size: %hu"_fmt, mainHeaderLen);
  }
  if (subHeaderLen != kMessageHeaderSize) {
    return Fail("Bad packet sub-header size: %hu"_fmt, subHeaderLen);
  }
  PrintPacketHeader(out, packetHeader);
  return true;
}

// The walk of a record and of a list hold the input and the output in
// locals: a store of an output byte may change any byte as the compiler sees
// it, this object's references among them, which it would then load again
// after every line.
bool PacketDump::DumpNextMessage(bool printText) {
  PacketInput& packet = input;
  OutputBuffer& output = out;
  if (packet.AtEnd()) return false;
  std::int64_t position = packet.position();
  PrintLine(output, "\nMessage at %ld %lXh\n"_fmt, position, static_cast<std::uint64_t>(position));
  if (!packet.ReadBytes(messageHeader.bytes, kMessageHeaderSize)) {
    return Fail("Can't read message header"_fmt);
  }
  const MessageStrings* strings = packet.ReadStrings();
  if (!strings) return Fail("Error reading message header strings"_fmt);
  PrintMessageHeader(output, messageHeader, *strings);
  if (!DumpAddressList(kSeenBysLabel, LoadLe16(messageHeader.bytes + kSeenBysOffset)) ||
      !DumpAddressList(kPathsLabel, LoadLe16(messageHeader.bytes + kPathsOffset))) {
    return Fail("Error reading address list"_fmt);
  }
  return DumpMessageText(printText);
}

bool PacketDump::DumpAddressList(const ShortText<8>& label, std::uint16_t count) {
  if (count == 0) return true;
  PacketInput& packet = input;
  OutputBuffer& output = out;
  PrintLine(output, "\n%s:"_fmt, label);
  std::uint32_t left = count;
  while (left > 0) {
    std::uint32_t group = left < kAddressesPerLine ? left : kAddressesPerLine;
    // A line is printed only when all of its addresses were read.
    std::optional<PaddedBytes> bytes = packet.Read(group * kNetAddressSize);
    if (!bytes) return false;
    PrintLine(output, "  %s"_fmt, AddressGroup{bytes->data(), group});
    left -= group;
  }
  return true;
}

bool PacketDump::DumpMessageText(bool printText) {
  if (printText) PrintLine(out, "\nMessage text:\n"_fmt);
  std::uint32_t left = LoadLe32(messageHeader.bytes + kTextBytesOffset);
  while (left > 0 && !out.Lost()) {
    std::uint32_t length = std::min<std::uint32_t>(left, kTextChunkSize);
    // The chunk is rendered where the read-ahead buffer holds it.
    std::optional<PaddedBytes> chunk = input.Read(length);
    if (!chunk) return Fail("Error reading message text"_fmt);
    if (printText) RenderTextChunk(out, *chunk);
    left -= length;
  }
  return true;
}
