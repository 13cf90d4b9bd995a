#include "packet/address.h"

#include "packet/decimal.h"

char* AppendAddress(char* out, const NetAddress& address) {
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

char* FormatAddress(char* buffer, const NetAddress& address) {
  *AppendAddress(buffer, address) = '\0';
  return buffer;
}
