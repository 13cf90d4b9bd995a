#ifndef TARNWICK_DUMP_PLAIN_RUN_H_
#define TARNWICK_DUMP_PLAIN_RUN_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plain_run_detail {

#if defined(__SSE2__)
// The index of the lowest set bit. REQUIRES: bits is not 0.
inline unsigned LowestBit(std::uint64_t bits) {
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctzll(bits));
#else
  unsigned index = 0;
  for (; (bits & 1u) == 0; bits >>= 1) ++index;
  return index;
#endif
}

// One bit for each of sixteen bytes, set where the byte is below low.
inline unsigned BelowMarks(const unsigned char* bytes, __m128i low) {
  __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  // Lanes that are at least low equal their maximum with low.
  unsigned plain =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(block, low), block)));
  return ~plain & 0xFFFFu;
}
#endif

}  // namespace plain_run_detail

// A run of up to this many bytes is found by one test of five blocks, with
// no loop whose end would depend on where the run ends.
constexpr std::size_t kPlainWindow = 80;

// The number of bytes from low up at the start of bytes[0, limit); bytes
// up to bytes[readable) may be looked at. low is 0x20 (no control byte) or
// 0x21 (no space either). Sixteen bytes are tested at once
// where the processor has SSE2 (eighty where limit and readable allow),
// eight elsewhere: a byte below 0x20 is the
// only kind whose subtraction of low borrows into a clear top bit, and the
// lowest such byte is found exactly. A word that holds one is then looked
// at byte by byte, which keeps the result independent of byte order.
inline std::size_t PlainRun(const unsigned char* bytes, std::size_t limit, std::size_t readable,
                            unsigned char low) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(static_cast<char>(low));
  if (limit > 16 && limit <= kPlainWindow && readable >= kPlainWindow) {
    using plain_run_detail::BelowMarks;
    std::uint64_t first = std::uint64_t{BelowMarks(bytes, space)} |
                          std::uint64_t{BelowMarks(bytes + 16, space)} << 16 |
                          std::uint64_t{BelowMarks(bytes + 32, space)} << 32 |
                          std::uint64_t{BelowMarks(bytes + 48, space)} << 48;
    unsigned last = BelowMarks(bytes + 64, space) | 0x10000u;
    std::size_t at =
        first != 0 ? plain_run_detail::LowestBit(first) : 64 + plain_run_detail::LowestBit(last);
    return at < limit ? at : limit;
  }
  for (; i < limit && i + 16 <= readable; i += 16) {
    unsigned below = plain_run_detail::BelowMarks(bytes + i, space);
    if (below != 0) {
      std::size_t at = i + plain_run_detail::LowestBit(below);
      return at < limit ? at : limit;
    }
  }
  if (i >= limit) return limit;
#else
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kTops = 0x8080808080808080ULL;
  for (; i + 8 <= limit; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, sizeof(word));
    if (((word - kOnes * low) & ~word & kTops) != 0) break;
  }
  (void)readable;
#endif
  while (i < limit && bytes[i] >= low) ++i;
  return i;
}

#endif  // TARNWICK_DUMP_PLAIN_RUN_H_
