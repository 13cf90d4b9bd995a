#include "dump/escape.h"

#include <cstdint>
#include <cstring>

namespace {

// True when one of the eight bytes of word is below 0x20. Subtracting 0x20
// from every byte borrows into a clear top bit only where a byte was below
// 0x20 or a lower byte borrowed, and the lowest byte that is below 0x20
// always does; so the test is exact for the word as a whole.
bool HasControlByte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  return ((word - kOnes * 0x20) & ~word & kTops) != 0;
}

}  // namespace

// Plain text, as most strings are from end to end, is copied eight bytes
// at a time, the last eight overlapping those before them; from the first
// word that holds a control byte on, the bytes go one at a time.
char* EscapedText::WriteTo(char* out) const {
  std::size_t i = 0;
  if (count >= 8) {
    std::uint64_t word;
    for (; i + 8 < count; i += 8) {
      std::memcpy(&word, bytes + i, sizeof(word));
      if (HasControlByte(word)) break;
      std::memcpy(out + i, &word, sizeof(word));
    }
    if (i + 8 >= count) {
      std::memcpy(&word, bytes + count - 8, sizeof(word));
      if (!HasControlByte(word)) {
        std::memcpy(out + count - 8, &word, sizeof(word));
        return out + count;
      }
    }
  }
  out += i;
  for (; i < count; ++i) {
    unsigned char byte = bytes[i];
    if (IsControlByte(byte)) {
      out = AppendEscape(out, byte);
    } else {
      *out++ = static_cast<char>(byte);
    }
  }
  return out;
}
