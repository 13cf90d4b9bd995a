#ifndef TARNWICK_PACKET_ADDRESS_H_
#define TARNWICK_PACKET_ADDRESS_H_

#include <cstddef>

#include "packet/decimal.h"
#include "packet/format.h"

// The longest address text, 65535:65535/65535.65535, is 23 characters.
constexpr std::size_t kMaxAddressLength = 23;
constexpr std::size_t kAddressTextSize = kMaxAddressLength + 1;

// Writes the address as zone:net/node.point, or zone:net/node when point is
// 0, at out and returns the end of the text; nothing follows it.
// REQUIRES: out holds kMaxAddressLength bytes.
inline char* AppendAddress(char* out, const NetAddress& address) {
  out = WriteDecimal(out, address.zone);
  *out++ = ':';
  out = WriteDecimal(out, address.net);
  *out++ = '/';
  out = WriteDecimal(out, address.node);
  if (address.point != 0) {
    *out++ = '.';
    out = WriteDecimal(out, address.point);
  }
  return out;
}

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
