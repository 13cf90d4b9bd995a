#ifndef TARNWICK_DUMP_ADDRESS_H_
#define TARNWICK_DUMP_ADDRESS_H_

#include "output/address_text.h"
#include "packet/format.h"

// The address stored at bytes, as it is shown.
inline AddressText AddressAt(const unsigned char* bytes) {
  NetAddress address = LoadNetAddress(bytes);
  return AddressText{address.zone, address.net, address.node, address.point};
}

// The address's text with a terminating zero byte, in buffer; returns buffer.
// REQUIRES: buffer holds AddressText::kMaxLength + 1 bytes.
inline char* FormatAddress(char* buffer, const NetAddress& address) {
  *AddressText{address.zone, address.net, address.node, address.point}.WriteTo(buffer) = '\0';
  return buffer;
}

#endif  // TARNWICK_DUMP_ADDRESS_H_
