#include "dump/message_record.h"

#include <cassert>

MessageStrings::MessageStrings(PaddedBytes bytes) : bytes_(bytes) {
  const unsigned char* const first = bytes.data();
  std::size_t at = 0;
  for (std::size_t slot = 0; slot < kStringCount; ++slot) {
    length_[slot] = first[at];
    start_[slot] = static_cast<std::uint16_t>(at + 1);
    at += 1 + length_[slot];
  }
  // Every byte taken, the length bytes among them, lies before at: each
  // string is followed by the rest of bytes and their spare bytes.
  bytes_ = bytes.Sub(0, at);
}

MessageRecord::MessageRecord(PaddedBytes bytes)
    : header{bytes.data()},
      strings(bytes.Sub(kMessageHeaderSize, bytes.size() - kMessageHeaderSize)),
      seenBys(LoadLe16(bytes.data() + kSeenBysOffset)),
      paths(LoadLe16(bytes.data() + kPathsOffset)),
      textBytes(LoadLe32(bytes.data() + kTextBytesOffset)) {}

std::optional<MessageRecord> ReadMessageRecord(PacketInput& input, bool* headerRead) {
  // Where the read-ahead buffer holds as much as a header and six strings
  // can take, as it does all through a packet but its end, they are taken
  // where they are: no refill can come between them.
  if (std::optional<PaddedBytes> ahead = input.Ahead(kMaxRecordStart)) {
    *headerRead = true;
    const MessageRecord record(*ahead);
    [[maybe_unused]] const bool taken =
        input.ReadHeld(kMessageHeaderSize + record.strings.size()).has_value();
    assert(taken);
    return record;
  }
  // Else each part is read in turn, held until the last: they follow one
  // another from the hold's start.
  const PacketInput::Hold hold(input);
  *headerRead = input.Read(kMessageHeaderSize).has_value();
  if (!*headerRead) return std::nullopt;
  for (std::size_t slot = 0; slot < kStringCount; ++slot) {
    std::optional<PaddedBytes> length = input.Read(1);
    if (!length || !input.Read(*length->data())) return std::nullopt;
  }
  return MessageRecord(hold.Bytes());
}
