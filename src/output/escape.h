#ifndef TARNWICK_OUTPUT_ESCAPE_H_
#define TARNWICK_OUTPUT_ESCAPE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "output/output_buffer.h"

// Every byte below 0x20 is shown as an escape of exactly four characters,
// so that no byte of a packet can reach the terminal as a control byte: CR
// as <cr>, LF as <nl>, and every other one as its value in two decimal
// digits, <00> to <31>. Bytes from 0x20 up are shown as they are.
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
  char* WriteTo(char* out) const;
};

// A name from the command line, of any length, with the same escapes, as
// the text of a %s: a remote system chooses the names of the files it
// sends, and a name reaches the terminal as a packet's bytes do.
struct EscapedName {
  std::string_view bytes;

  // Writes the name in the line, with room for rest more bytes after it.
  void WriteTo(LineWriter& line, std::size_t rest) const;
};

#endif  // TARNWICK_OUTPUT_ESCAPE_H_
