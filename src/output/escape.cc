#include "output/escape.h"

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

// Each run of bytes that need no escape is copied as a plain text is: in
// place where the line has room for it and for what follows, else through
// the buffer in blocks. What follows a run is the escape of the control
// byte that ends it, if one does, and the rest of the line.
void EscapedName::WriteTo(LineWriter& line, std::size_t rest) const {
  const char* next = bytes.data();
  const char* end = next + bytes.size();
  while (next != end) {
    const char* run = next;
    while (next != end && !IsControlByte(static_cast<unsigned char>(*next))) ++next;
    line.AppendAnyLength(std::string_view(run, static_cast<std::size_t>(next - run)),
                         rest + (next != end ? kEscapeLength : 0));
    if (next != end) {
      auto byte = static_cast<unsigned char>(*next++);
      line.Write([byte](char* at) { return AppendEscape(at, byte); });
    }
  }
}
