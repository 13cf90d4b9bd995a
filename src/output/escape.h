#ifndef TARNWICK_OUTPUT_ESCAPE_H_
#define TARNWICK_OUTPUT_ESCAPE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "output/output_buffer.h"

// Every byte below 0x20 is shown as an escape of exactly four characters,
// so that no byte of a packet can end a line or start a 7-bit escape
// sequence: CR as <cr>, LF as <nl>, and every other one as its value in two
// decimal digits, <00> to <31>. Bytes from 0x20 up, 0x7F and 0x80 to 0x9F
// included, are shown as they are: in the 8-bit code pages of mail those are
// letters, though a terminal that takes 8-bit controls reads 0x9B as CSI.
constexpr std::size_t kEscapeLength = 4;

inline bool IsControlByte(unsigned char byte) { return byte < 0x20; }

// Writes the escape of a byte below 0x20 at out and returns the end.
inline char* AppendEscape(char* out, unsigned char byte) {
  out[0] = '<';
  if (byte == 0x0D) {
    out[1] = 'c';
    out[2] = 'r';
  } else if (byte == 0x0A) {
    out[1] = 'n';
    out[2] = 'l';
  } else {
    out[1] = static_cast<char>('0' + byte / 10);
    out[2] = static_cast<char>('0' + byte % 10);
  }
  out[3] = '>';
  return out + kEscapeLength;
}

// Up to 255 bytes of a packet in their visible form, as the text of a %s:
// the strings of a record and the text fields of the packet header.
struct EscapedText {
  const unsigned char* bytes;
  std::uint8_t count;

  static constexpr std::size_t kMaxLength = kEscapeLength * 255;

  // A byte at a time: the dump copies a record's plain strings in blocks
  // itself and hands on only what follows the first group of a string that
  // holds a byte to escape, and the packet header's fields are few.
  char* WriteTo(char* out) const {
    // The members in locals: a store through out may change any byte, this
    // text's own among them as the compiler sees it, and they would be
    // loaded again after each store.
    const unsigned char* const in = bytes;
    const std::size_t length = count;
    for (std::size_t i = 0; i < length; ++i) {
      unsigned char byte = in[i];
      if (IsControlByte(byte)) {
        out = AppendEscape(out, byte);
      } else {
        *out++ = static_cast<char>(byte);
      }
    }
    return out;
  }
};

// The escape of a byte from 0x7F up, <127> to <255>, at out; returns the end.
constexpr std::size_t kHighEscapeLength = 5;
inline char* AppendHighEscape(char* out, unsigned char byte) {
  const char text[] = {'<', static_cast<char>('0' + byte / 100),
                       static_cast<char>('0' + byte / 10 % 10), static_cast<char>('0' + byte % 10),
                       '>'};
  std::memcpy(out, text, kHighEscapeLength);
  return out + kHighEscapeLength;
}

// A name from the command line, of any length, as the text of a %s: a
// remote system chooses the names of the files it sends. Each byte below
// 0x20 is escaped as a packet's are, and each byte of DEL, of a C1 control
// U+0080 to U+009F in UTF-8 (C2 80 to C2 9F) and of 0x80 to 0x9F outside a
// well-formed UTF-8 sequence as its value in decimal: <127>, <194><155>,
// <155>. All other bytes, UTF-8 in any script among them, go as they are.
struct EscapedName {
  std::string_view bytes;
  // False for a name whose DEL and C1 controls are escaped already and whose
  // bytes from 0x80 up are letters of the output's code page (on Windows).
  bool escapeHigh = true;

  // Writes the name in the line, with room for rest more bytes after it.
  void WriteTo(LineWriter& line, std::size_t rest) const;
};

#endif  // TARNWICK_OUTPUT_ESCAPE_H_
