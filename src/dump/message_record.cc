#include "dump/message_record.h"

MessageStrings::MessageStrings(PaddedBytes bytes) : bytes_(bytes) {
  const unsigned char* const first = bytes.data();
  std::size_t at = 0;
  for (std::size_t slot = 0; slot < kStringCount; ++slot) {
    length_[slot] = first[at];
    start_[slot] = static_cast<std::uint16_t>(at + 1);
    at += 1 + length_[slot];
  }
  // The six take the first at bytes, which Sub checks lie within bytes:
  // each string is then followed by the rest of them and their spare bytes.
  bytes_ = bytes.Sub(0, at);
}

MessageRecord::MessageRecord(PaddedBytes bytes)
    : header{bytes.data()},
      strings(bytes.Sub(kMessageHeaderSize, bytes.size() - kMessageHeaderSize)),
      seenBys(LoadLe16(bytes.data() + kSeenBysOffset)),
      paths(LoadLe16(bytes.data() + kPathsOffset)),
      textBytes(LoadLe32(bytes.data() + kTextBytesOffset)) {}
