#include "dump/packet_walk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "dump/address.h"
#include "dump/header_blocks.h"
#include "dump/message_record.h"
#include "dump/text_marks.h"
#include "dump/text_render.h"
#include "output/print.h"
#include "output/short_text.h"
#include "packet/format.h"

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

constexpr auto kListLabel = "\n%s:"_fmt;
constexpr auto kAddressLine = "  %s"_fmt;
constexpr std::size_t kLabelRoom = LineRoom<ShortText<8>>(kListLabel);
constexpr std::size_t kAddressLineRoom = LineRoom<AddressGroup>(kAddressLine);

// A list of up to this many addresses is written into one reservation, its
// label's line and all its lines of addresses, where the read-ahead buffer
// holds the whole list.
constexpr std::uint32_t kMostInOneRoom =
    kAddressesPerLine * ((OutputBuffer::kMaxRoom - kLabelRoom) / kAddressLineRoom);

// The room of a list of count addresses in one reservation, each of its
// lines taking a whole line's room.
constexpr std::size_t ListRoom(std::uint32_t count) {
  return kLabelRoom + (count + kAddressesPerLine - 1) / kAddressesPerLine * kAddressLineRoom;
}
static_assert(ListRoom(kMostInOneRoom) <= OutputBuffer::kMaxRoom);
static_assert(ListRoom(kMostInOneRoom + 1) > OutputBuffer::kMaxRoom);

// The lines of a list of count addresses at bytes, as kAddressLine prints
// them five by five: the whole lines with no test between their addresses,
// then the last line of fewer.
char* WriteAddressLines(char* out, const unsigned char* bytes, std::uint32_t count) {
  constexpr std::size_t kLineBytes = kAddressesPerLine * kNetAddressSize;
  const unsigned char* wholeEnd = bytes + count / kAddressesPerLine * kLineBytes;
  for (; bytes != wholeEnd; bytes += kLineBytes) {
    std::memset(out, ' ', 2);
    out += 2;
#pragma GCC unroll 5
    for (std::uint32_t i = 0; i < kAddressesPerLine; ++i) {
      *out++ = ' ';
      out = AddressAt(bytes + i * kNetAddressSize).WriteTo(out);
    }
    *out++ = '\n';
  }
  std::uint32_t rest = count % kAddressesPerLine;
  if (rest > 0) {
    std::memset(out, ' ', 2);
    out = AddressGroup{bytes, rest}.WriteTo(out + 2);
    *out++ = '\n';
  }
  return out;
}

static_assert(kTextChunkSize <= PacketInput::kMaxHeld);

// A record's list of one kind, for the next record's list of that kind to
// be compared with: where its bytes were read and where its text went.
// Mail carries an echo area's records in runs, whose seen-by and path
// lists are often those of the record before.
struct LastList {
  const unsigned char* bytes = nullptr;
  const char* text = nullptr;
  const char* textEnd = nullptr;
  std::uint64_t refillsAndFlushes = 0;
  std::uint32_t count = 0;  // 0 where there is none to compare with
};

constexpr ShortText<8> kSeenBysLabel = "SeenBys";
constexpr ShortText<8> kPathsLabel = "Paths";

// The walk of one open packet: its header, checked and shown, then its
// records one by one, read from the input and printed to the output.
class PacketWalk {
 public:
  PacketWalk(PacketInput& packet, OutputBuffer& output, bool text)
      : input(packet), out(output), printText(text) {}
  PacketWalk(const PacketWalk&) = delete;
  PacketWalk& operator=(const PacketWalk&) = delete;

  bool Dump();

 private:
  bool ReadPacketHeader();
  // One record per call; false when the packet is done.
  bool DumpNextMessage();
  bool DumpAddressList(const ShortText<8>& label, std::uint16_t count, LastList& last);
  bool DumpMessageText(std::uint32_t textBytes);

  // Prints a failure line, marks the packet as failed and returns false.
  template <FormatText F, typename... Args>
  bool Fail(Format<F> format, const Args&... args) {
    PrintLine(out, format, args...);
    failed = true;
    return false;
  }

  PacketInput& input;
  OutputBuffer& out;
  const bool printText;
  bool failed = false;
  PacketHeader packetHeader;
  LastList lastSeenBys;
  LastList lastPaths;
};

bool PacketWalk::Dump() {
  if (ReadPacketHeader()) {
    // Past an accepted header, an input is read to its end (or until the
    // output is lost and the run ends), so the read-ahead takes nothing
    // that a later open in this run would miss.
    input.ReadAhead();
    while (!out.Lost() && DumpNextMessage()) {
    }
  }
  return !failed;
}

bool PacketWalk::ReadPacketHeader() {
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

bool PacketWalk::DumpNextMessage() {
  if (input.AtEnd()) return false;
  std::int64_t position = input.position();
  PrintLine(out, "\nMessage at %ld %lXh\n"_fmt, position, static_cast<std::uint64_t>(position));
  bool headerRead = false;
  const std::optional<MessageRecord> record = ReadMessageRecord(input, &headerRead);
  if (!record) {
    return headerRead ? Fail("Error reading message header strings"_fmt)
                      : Fail("Can't read message header"_fmt);
  }
  PrintMessageHeader(out, *record);
  if (!DumpAddressList(kSeenBysLabel, record->seenBys, lastSeenBys) ||
      !DumpAddressList(kPathsLabel, record->paths, lastPaths)) {
    return Fail("Error reading address list"_fmt);
  }
  return DumpMessageText(record->textBytes);
}

bool PacketWalk::DumpAddressList(const ShortText<8>& label, std::uint16_t count, LastList& last) {
  if (count == 0) return true;
  if (count <= kMostInOneRoom) {
    if (std::optional<PaddedBytes> bytes = input.ReadHeld(count * kNetAddressSize)) {
      LineWriter lines = out.Reserve(ListRoom(count));
      // A list of the same bytes as the last of its kind has the same text,
      // copied where the output buffer still holds it. The count tells most
      // lists that differ apart, their first addresses (compared in line)
      // most others; the last list's bytes and text are still where they
      // were while the input has had no refill and the output no flush
      // (both counts only grow, so their sum stays only while both do).
      const std::uint64_t refillsAndFlushes = input.refills() + out.Flushes();
      const bool same = count == last.count && refillsAndFlushes == last.refillsAndFlushes &&
                        std::memcmp(bytes->data(), last.bytes, kNetAddressSize) == 0 &&
                        std::memcmp(bytes->data(), last.bytes, count * kNetAddressSize) == 0;
      // This list is stored as the last before its lines are made, which
      // then have the registers to themselves.
      const char* text = last.text;
      const char* textEnd = last.textEnd;
      last.bytes = bytes->data();
      last.text = lines.Position();
      last.refillsAndFlushes = refillsAndFlushes;
      last.count = count;
      if (same) {
        lines.AppendWritten(text, textEnd);
      } else {
        PrintLine(lines, kListLabel, label);
        lines.Write(
            [&bytes, count](char* at) { return WriteAddressLines(at, bytes->data(), count); });
      }
      last.textEnd = lines.Position();
      return true;
    }
  }
  last.count = 0;
  // A longer list, or one that the read-ahead buffer does not hold whole,
  // is read and printed a line at a time.
  PrintLine(out, kListLabel, label);
  std::uint32_t left = count;
  while (left > 0) {
    std::uint32_t group = left < kAddressesPerLine ? left : kAddressesPerLine;
    // A line is printed only when all of its addresses were read.
    std::optional<PaddedBytes> bytes = input.Read(group * kNetAddressSize);
    if (!bytes) return false;
    PrintLine(out, kAddressLine, AddressGroup{bytes->data(), group});
    left -= group;
  }
  return true;
}

bool PacketWalk::DumpMessageText(std::uint32_t textBytes) {
  if (printText) PrintLine(out, "\nMessage text:\n"_fmt);
  std::uint32_t left = textBytes;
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

}  // namespace

bool DumpOpenPacket(PacketInput& input, OutputBuffer& out, bool printText) {
  return PacketWalk(input, out, printText).Dump();
}
