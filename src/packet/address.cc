/*
 * Zero-terminates the text that AppendAddress writes, at the end it returns.
 */
#include "packet/address.h"

char* FormatAddress(char* buffer, const NetAddress& address) {
  *AppendAddress(buffer, address) = '\0';
  return buffer;
}
