#include "output/escape.h"

#include <cstdint>
#include <cstring>

namespace {

// The length of the well-formed UTF-8 sequence of two to four bytes at p,
// of the left bytes there: no overlong form, no surrogate, nothing past
// U+10FFFF. 0 for an ASCII byte, or for anything ill-formed.
std::size_t Utf8SequenceAt(const unsigned char* p, std::size_t left) {
  unsigned char lead = p[0];
  if (lead < 0xC2 || lead > 0xF4) return 0;
  std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (length > left) return 0;
  // The second byte's range rules out the overlong, surrogate or too large.
  unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  }
  return length;
}

// How the bytes of a name at p go: `escaped` of them escaped, or `plain` as they are.
struct NameBytes {
  std::size_t escaped;
  std::size_t plain;
};

// A C1 control in UTF-8 is two escaped bytes, and a control byte one. Where
// high is set, so are DEL and a byte 80 to 9F of no sequence, and a
// sequence goes whole; elsewhere each byte from 0x80 up is a letter.
NameBytes NameBytesAt(const unsigned char* p, std::size_t left, bool high) {
  std::size_t sequence = high ? Utf8SequenceAt(p, left) : 0;
  if (sequence == 2 && p[0] == 0xC2 && p[1] < 0xA0) return {2, 0};
  if (sequence != 0) return {0, sequence};
  bool escaped = IsControlByte(p[0]) || (high && p[0] >= 0x7F && p[0] < 0xA0);
  return escaped ? NameBytes{1, 0} : NameBytes{0, 1};
}

}  // namespace

// Each run of bytes that need no escape is copied as a plain text is: in
// place where the line has room for it and for what follows, else through
// the buffer in blocks. What follows a run is the escapes of the bytes that
// end it, if any do, and the rest of the line.
void EscapedName::WriteTo(LineWriter& line, std::size_t rest) const {
  const auto* next = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = next + bytes.size();
  while (next != end) {
    const unsigned char* run = next;
    NameBytes how{0, 0};
    while (next != end &&
           (how = NameBytesAt(next, static_cast<std::size_t>(end - next), escapeHigh)).escaped ==
               0) {
      next += how.plain;
    }
    std::size_t escaped = how.escaped;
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
