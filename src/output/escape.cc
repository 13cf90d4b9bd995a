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

// How many bytes of a name from p on, left of them, are escaped: 2 for a C1
// control in UTF-8; 1 for a control byte, and where high is set for DEL or
// a byte 80 to 9F of no well-formed UTF-8 sequence (no overlong form, no
// surrogate, nothing past U+10FFFF); or 0, and *plain bytes go as they are.
std::size_t EscapedAt(const unsigned char* p, std::size_t left, bool high, std::size_t* plain) {
  unsigned char lead = p[0];
  std::size_t length = lead < 0xC2 || lead > 0xF4 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned top = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  bool whole = high && length > 1 && length <= left && p[1] >= low && p[1] <= top;
  for (std::size_t i = 2; whole && i < length; ++i) whole = p[i] >= 0x80 && p[i] <= 0xBF;
  *plain = whole ? length : 1;
  if (whole) return lead == 0xC2 && p[1] < 0xA0 ? 2 : 0;
  return IsControlByte(lead) || (high && lead >= 0x7F && lead < 0xA0) ? 1 : 0;
}

}  // namespace

// Plain text, as most strings are from end to end, is copied eight bytes
// at a time, the last eight overlapping those before them; from the first
// word that holds a control byte on, the bytes go one at a time.
char* EscapedText::WriteTo(char* out) const {
  // The members in locals: a store through out may change any byte, this
  // text's own among them as the compiler sees it, and they would be
  // loaded again after each store.
  const unsigned char* const in = bytes;
  const std::size_t length = count;
  std::size_t i = 0;
  if (length >= 8) {
    std::uint64_t word;
    for (; i + 8 < length; i += 8) {
      std::memcpy(&word, in + i, sizeof(word));
      if (HasControlByte(word)) break;
      std::memcpy(out + i, &word, sizeof(word));
    }
    if (i + 8 >= length) {
      std::memcpy(&word, in + length - 8, sizeof(word));
      if (!HasControlByte(word)) {
        std::memcpy(out + length - 8, &word, sizeof(word));
        return out + length;
      }
    }
  }
  out += i;
  for (; i < length; ++i) {
    unsigned char byte = in[i];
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
// the buffer in blocks. What follows a run is the escapes of the bytes that
// end it, if any do, and the rest of the line.
void EscapedName::WriteTo(LineWriter& line, std::size_t rest) const {
  const auto* next = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = next + bytes.size();
  while (next != end) {
    const unsigned char* run = next;
    std::size_t escaped = 0;
    std::size_t plain = 0;
    while (next != end && (escaped = EscapedAt(next, static_cast<std::size_t>(end - next),
                                               escapeHigh, &plain)) == 0) {
      next += plain;
    }
    line.AppendAnyLength(
        std::string_view(reinterpret_cast<const char*>(run), static_cast<std::size_t>(next - run)),
        rest + escaped * kHighEscapeLength);
    for (; escaped > 0; --escaped) {
      unsigned char byte = *next++;
      line.Write([byte](char* at) {
        return IsControlByte(byte) ? AppendEscape(at, byte) : AppendHighEscape(at, byte);
      });
    }
  }
}
