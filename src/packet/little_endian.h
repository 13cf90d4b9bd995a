#ifndef TARNWICK_PACKET_LITTLE_ENDIAN_H_
#define TARNWICK_PACKET_LITTLE_ENDIAN_H_

#include <cstdint>

// Packet integers are unsigned and stored least significant byte first, at
// any offset: many fields of the packet format lie at odd addresses, so they
// are always assembled from single bytes, never loaded through a wider type.

inline std::uint16_t LoadLe16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t LoadLe32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

#endif  // TARNWICK_PACKET_LITTLE_ENDIAN_H_
