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

char* EscapedText::WriteTo(char* out) const {
  std::size_t i = 0;
  while (i < count) {
    // Plain text is copied eight bytes at a time.
    for (std::uint64_t word; i + 8 <= count; i += 8, out += 8) {
      std::memcpy(&word, bytes + i, sizeof(word));
      if (HasControlByte(word)) break;
      std::memcpy(out, &word, sizeof(word));
    }
    if (i == count) break;
    unsigned char byte = bytes[i++];
    if (IsControlByte(byte)) {
      out = AppendEscape(out, byte);
    } else {
      *out++ = static_cast<char>(byte);
    }
  }
  return out;
}
