#ifndef TARNWICK_PACKET_ADDRESS_H_
#define TARNWICK_PACKET_ADDRESS_H_

#include <cstddef>

#include "packet/format.h"

// The longest address text, 65535:65535/65535.65535, is 23 characters.
constexpr std::size_t kMaxAddressLength = 23;
constexpr std::size_t kAddressTextSize = kMaxAddressLength + 1;

// Writes the address as zone:net/node.point, or zone:net/node when point is
// 0, at out and returns the end of the text; nothing follows it.
// REQUIRES: out holds kMaxAddressLength bytes.
char* AppendAddress(char* out, const NetAddress& address);

// The same text with a terminating zero byte, in buffer; returns buffer.
// REQUIRES: buffer holds kAddressTextSize bytes.
char* FormatAddress(char* buffer, const NetAddress& address);

// An address as the text of a %s.
struct AddressText {
  NetAddress address;

  static constexpr std::size_t kMaxLength = kMaxAddressLength;
  char* WriteTo(char* out) const { return AppendAddress(out, address); }
};

#endif  // TARNWICK_PACKET_ADDRESS_H_
