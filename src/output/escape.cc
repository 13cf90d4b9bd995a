#include "output/escape.h"

#include <cstdint>
#include <cstring>

namespace {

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
