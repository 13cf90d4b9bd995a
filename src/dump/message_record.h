#ifndef TARNWICK_DUMP_MESSAGE_RECORD_H_
#define TARNWICK_DUMP_MESSAGE_RECORD_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "input/packet_input.h"
#include "input/padded_bytes.h"
#include "packet/format.h"

// A record's header where the input holds it, each field decoded at its
// offset when it is needed.
struct MessageHeader {
  const unsigned char* bytes;
};

// The six strings of a record, each the bytes after its length byte (a
// string may itself hold zero bytes), where the input holds them. Each is
// PaddedBytes, so that a block may be read from a string's start past its
// end.
class MessageStrings {
 public:
  // Takes the six strings that follow one another from the first of bytes
  // on, each after its length byte. REQUIRES: they lie within bytes.
  explicit MessageStrings(PaddedBytes bytes) : bytes_(bytes) {
    std::size_t at = 0;
    for (std::size_t slot = 0; slot < kStringCount; ++slot) {
      length_[slot] = bytes.data()[at];
      start_[slot] = static_cast<std::uint16_t>(at + 1);
      at += 1 + length_[slot];
    }
    // The six take the first at bytes, which Sub checks lie within bytes:
    // each string is then followed by the rest of them and their spare bytes.
    bytes_ = bytes.Sub(0, at);
  }

  PaddedBytes Text(std::size_t slot) const { return bytes_.Sub(start_[slot], length_[slot]); }
  // The bytes the six occupy, their length bytes included.
  std::size_t size() const { return bytes_.size(); }

 private:
  PaddedBytes bytes_;
  std::uint16_t start_[kStringCount];
  std::uint8_t length_[kStringCount];
};

// A record as far as its strings, where the input holds them, valid until
// its next read; and the counts of what follows them, decoded once.
struct MessageRecord {
  // Takes the record whose header is the first of bytes. REQUIRES: its
  // header and strings lie within bytes.
  explicit MessageRecord(PaddedBytes bytes)
      : header{bytes.data()},
        strings(bytes.Sub(kMessageHeaderSize, bytes.size() - kMessageHeaderSize)),
        seenBys(LoadLe16(bytes.data() + kSeenBysOffset)),
        paths(LoadLe16(bytes.data() + kPathsOffset)),
        textBytes(LoadLe32(bytes.data() + kTextBytesOffset)) {}

  MessageHeader header;
  MessageStrings strings;
  std::uint16_t seenBys;
  std::uint16_t paths;
  std::uint32_t textBytes;
};

// The most that a record's header and six strings take, each string a
// length byte and up to 255 bytes: the input holds them until the last is
// read.
inline constexpr std::size_t kMaxRecordStart = kMessageHeaderSize + kStringCount * (1 + 255);
static_assert(kMaxRecordStart <= PacketInput::kMaxHeld, "a record's header and strings are held");

// Reads a record's header and its six strings. Nothing when a part falls
// short, and the parts after it are not read; headerRead then tells whether
// the header was whole. In line, and the record made where it is returned:
// a copy would load in blocks what was just stored a byte at a time, and
// the header block costs 2% more.
inline std::optional<MessageRecord> ReadMessageRecord(PacketInput& input, bool* headerRead) {
  std::optional<MessageRecord> record;
  // Where the read-ahead buffer holds as much as a header and six strings
  // can take, as it does all through a packet but its end, they are taken
  // where they are: no refill can come between them.
  if (std::optional<PaddedBytes> ahead = input.Ahead(kMaxRecordStart)) {
    *headerRead = true;
    record.emplace(*ahead);
    [[maybe_unused]] const bool taken =
        input.ReadHeld(kMessageHeaderSize + record->strings.size()).has_value();
    assert(taken);
    return record;
  }
  // Else each part is read in turn, held until the last: they follow one
  // another from the hold's start.
  const PacketInput::Hold hold(input);
  *headerRead = input.Read(kMessageHeaderSize).has_value();
  if (!*headerRead) return record;
  for (std::size_t slot = 0; slot < kStringCount; ++slot) {
    std::optional<PaddedBytes> length = input.Read(1);
    if (!length || !input.Read(*length->data())) return record;
  }
  record.emplace(hold.Bytes());
  return record;
}

#endif  // TARNWICK_DUMP_MESSAGE_RECORD_H_
