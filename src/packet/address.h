#ifndef TARNWICK_PACKET_ADDRESS_H_
#define TARNWICK_PACKET_ADDRESS_H_

#include "packet/format.h"

// The longest address text, 65535:65535/65535.65535, is 23 characters.
constexpr int kAddressTextSize = 32;

// Writes the address as zone:net/node.point, or zone:net/node when point is
// 0, into buffer and returns buffer.
// REQUIRES: buffer holds at least 24 bytes.
char* FormatAddress(char* buffer, const NetAddress& address);

// Writes the same text and its terminating zero byte at out, and returns
// the end of the text (where the zero byte is).
char* AppendAddress(char* out, const NetAddress& address);

#endif  // TARNWICK_PACKET_ADDRESS_H_
