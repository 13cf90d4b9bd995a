#ifndef TARNWICK_PACKET_PSTRING_H_
#define TARNWICK_PACKET_PSTRING_H_

#include <cstddef>

// Turns a fixed length-prefixed field of the packet header into terminated
// text: at most capacity - 1 bytes, however large the length byte is, so a
// field whose capacity equals its size is never read beyond. The bytes are
// copied unchanged; a zero byte among them ends the text where it is used.
// Capacity 0 writes nothing; capacity 1 writes an empty text.
void CopyPString(const unsigned char* source, char* destination, std::size_t capacity);

#endif  // TARNWICK_PACKET_PSTRING_H_
