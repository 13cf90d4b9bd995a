#ifndef TARNWICK_DUMP_ADDRESS_H_
#define TARNWICK_DUMP_ADDRESS_H_

#include "output/address_text.h"
#include "packet/format.h"

// The address stored at bytes, as it is shown.
inline AddressText AddressAt(const unsigned char* bytes) {
  NetAddress address = LoadNetAddress(bytes);
  return AddressText{address.zone, address.net, address.node, address.point};
}

#endif  // TARNWICK_DUMP_ADDRESS_H_
