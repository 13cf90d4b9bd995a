#ifndef TARNWICK_DUMP_ESCAPE_H_
#define TARNWICK_DUMP_ESCAPE_H_

#include <cstddef>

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

// Writes count bytes in their visible form, then a zero byte, at out, and
// returns the length of the visible form.
// REQUIRES: out holds kEscapeLength * count + 1 bytes.
std::size_t EscapeBytes(const unsigned char* bytes, std::size_t count, char* out);

#endif  // TARNWICK_DUMP_ESCAPE_H_
