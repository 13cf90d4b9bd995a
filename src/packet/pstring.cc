/*
 * Clamps a field's length byte, then copies and terminates the text.
 */
#include "packet/pstring.h"

#include <cstring>

void CopyPString(const unsigned char* source, char* destination, std::size_t capacity) {
  if (capacity == 0) return;
  if (capacity == 1) {
    destination[0] = '\0';
    return;
  }
  std::size_t length = source[0];
  // With capacity 9, a length byte of 200 becomes 8, so the terminator lands at destination[8].
  if (length > capacity - 1) length = capacity - 1;
  std::memmove(destination, source + 1, length);
  destination[length] = '\0';
}
