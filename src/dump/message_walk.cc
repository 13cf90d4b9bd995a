#include "driver/packet_dumper.h"
#include "packet/address.h"

namespace {

constexpr std::uint16_t kAddressesPerLine = 5;

}  // namespace

bool PacketDumper::DumpNextMessage() {
  // A file ends where its size says. Input that cannot tell its size (a
  // pipe) ends when a record start finds no byte left.
  if (position == fileSize) return false;
  if (fileSize < 0 && AtEndOfInput()) return false;

  Print("\nMessage at %ld %lXh\n", position, position);
  if (!ReadBytes(messageHeader.bytes, kMessageHeaderSize)) {
    return Fail("Can't read message header");
  }
  for (std::size_t slot = 0; slot < kStringCount; ++slot) {
    if (!ReadString(messageStrings.text[slot], kStringSlotSize, &messageStrings.length[slot])) {
      return Fail("Error reading message header strings");
    }
  }
  PrintMessageHeader(messageHeader, messageStrings);
  if (!DumpAddressList("SeenBys", LoadLe16(messageHeader.bytes + kSeenBysOffset)) ||
      !DumpAddressList("Paths", LoadLe16(messageHeader.bytes + kPathsOffset))) {
    return Fail("Error reading address list");
  }
  return DumpMessageText();
}

bool PacketDumper::DumpAddressList(const char* label, std::uint16_t count) {
  if (count == 0) return true;
  Print("\n%s:", label);
  // Five addresses of at most 23 characters, each after one space.
  char line[200];
  std::uint32_t left = count;
  while (left > 0) {
    std::uint32_t group = left < kAddressesPerLine ? left : kAddressesPerLine;
    // A line is printed only when all of its addresses were read.
    unsigned char bytes[kAddressesPerLine * kNetAddressSize];
    if (!ReadBytes(bytes, static_cast<std::int32_t>(group * kNetAddressSize))) return false;
    char* end = line;
    for (std::uint32_t i = 0; i < group; ++i) {
      *end++ = ' ';
      end = AppendAddress(end, LoadNetAddress(bytes + i * kNetAddressSize));
    }
    Print("  %s", TextSpan{line, static_cast<std::size_t>(end - line)});
    left -= group;
  }
  return true;
}

bool PacketDumper::DumpMessageText() {
  if (printText) Print("\nMessage text:\n");
  std::uint32_t left = LoadLe32(messageHeader.bytes + kTextBytesOffset);
  while (left > 0 && !out.Lost()) {
    std::uint32_t chunk = left < static_cast<std::uint32_t>(kTextChunkSize)
                              ? left
                              : static_cast<std::uint32_t>(kTextChunkSize);
    // The chunk is rendered where the read-ahead buffer holds it.
    const unsigned char* bytes = ReadInPlace(static_cast<std::int32_t>(chunk));
    if (bytes == nullptr) return Fail("Error reading message text");
    if (printText) RenderTextChunk(bytes, chunk);
    left -= chunk;
  }
  return true;
}
