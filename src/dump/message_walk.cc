#include "driver/packet_dumper.h"
#include "packet/address.h"

namespace {

constexpr std::uint32_t kAddressesPerLine = 5;

// Up to five addresses of a list, each after one space, as the text of a %s.
struct AddressGroup {
  const unsigned char* bytes;
  std::uint32_t count;

  static constexpr std::size_t kMaxLength = kAddressesPerLine * (1 + kMaxAddressLength);
  char* WriteTo(char* out) const {
    for (std::uint32_t i = 0; i < count && i < kAddressesPerLine; ++i) {
      *out++ = ' ';
      out = AppendAddress(out, LoadNetAddress(bytes + i * kNetAddressSize));
    }
    return out;
  }
};

}  // namespace

bool PacketDumper::DumpNextMessage() {
  // A file ends where its size says. Input that cannot tell its size (a
  // pipe) ends when a record start finds no byte left.
  if (position == fileSize) return false;
  if (fileSize < 0 && AtEndOfInput()) return false;

  Print("\nMessage at %ld %lXh\n"_fmt, position, static_cast<std::uint64_t>(position));
  if (!ReadBytes(messageHeader.bytes, kMessageHeaderSize)) {
    return Fail("Can't read message header"_fmt);
  }
  if (!ReadStrings(&messageStrings)) return Fail("Error reading message header strings"_fmt);
  PrintMessageHeader(messageHeader, messageStrings);
  if (!DumpAddressList("SeenBys", LoadLe16(messageHeader.bytes + kSeenBysOffset)) ||
      !DumpAddressList("Paths", LoadLe16(messageHeader.bytes + kPathsOffset))) {
    return Fail("Error reading address list"_fmt);
  }
  return DumpMessageText();
}

bool PacketDumper::DumpAddressList(std::string_view label, std::uint16_t count) {
  if (count == 0) return true;
  Print("\n%s:"_fmt, label);
  std::uint32_t left = count;
  while (left > 0) {
    std::uint32_t group = left < kAddressesPerLine ? left : kAddressesPerLine;
    // A line is printed only when all of its addresses were read.
    const unsigned char* bytes = ReadInPlace(static_cast<std::int32_t>(group * kNetAddressSize));
    if (bytes == nullptr) return false;
    Print("  %s"_fmt, AddressGroup{bytes, group});
    left -= group;
  }
  return true;
}

bool PacketDumper::DumpMessageText() {
  if (printText) Print("\nMessage text:\n"_fmt);
  std::uint32_t left = LoadLe32(messageHeader.bytes + kTextBytesOffset);
  while (left > 0 && !out.Lost()) {
    TextChunkLength chunk(left);
    // The chunk is rendered where the read-ahead buffer holds it.
    const unsigned char* bytes = ReadInPlace(static_cast<std::int32_t>(chunk.value()));
    if (bytes == nullptr) return Fail("Error reading message text"_fmt);
    if (printText) RenderTextChunk(bytes, chunk);
    left -= chunk.value();
  }
  return true;
}
