#ifndef TARNWICK_DUMP_TEXT_MARKS_H_
#define TARNWICK_DUMP_TEXT_MARKS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The bytes of one text chunk that a line can end at: bit i of control is
// set where byte i is below 0x20, bit i of space where it is a space. Both
// also have bit `length` set, one past the chunk, so that a search for the
// next mark always finds one; every later bit is clear.
constexpr std::size_t kMaxMarkedBytes = 1000;
constexpr std::size_t kMarkWords = (kMaxMarkedBytes + 1 + 63) / 64;

struct TextMarks {
  std::uint64_t control[kMarkWords];
  std::uint64_t space[kMarkWords];
};

// The marks, a byte at a time.
inline void MarkTextPortable(const unsigned char* bytes, std::size_t length, TextMarks* marks) {
  std::memset(marks, 0, sizeof(*marks));
  for (std::size_t i = 0; i < length; ++i) {
    marks->control[i / 64] |= std::uint64_t{bytes[i] < 0x20} << (i % 64);
    marks->space[i / 64] |= std::uint64_t{bytes[i] == 0x20} << (i % 64);
  }
  marks->control[length / 64] |= std::uint64_t{1} << (length % 64);
  marks->space[length / 64] |= std::uint64_t{1} << (length % 64);
}

#if defined(__SSE2__)
// The same marks, sixteen bytes at a time. The last block is read from a
// copy padded with letters, so nothing beyond the chunk is read.
inline void MarkTextSse2(const unsigned char* bytes, std::size_t length, TextMarks* marks) {
  std::memset(marks, 0, sizeof(*marks));
  const __m128i belowSpace = _mm_set1_epi8(0x1F);
  const __m128i space = _mm_set1_epi8(0x20);
  unsigned char tail[16];
  for (std::size_t i = 0; i < length; i += 16) {
    const unsigned char* block = bytes + i;
    if (length - i < 16) {
      std::memset(tail, 'a', sizeof(tail));
      std::memcpy(tail, block, length - i);
      block = tail;
    }
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    // A byte is below 0x20 where its unsigned minimum with 0x1F is itself.
    auto control = static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(x, belowSpace), x))));
    auto spaces = static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, space))));
    marks->control[i / 64] |= control << (i % 64);
    marks->space[i / 64] |= spaces << (i % 64);
  }
  marks->control[length / 64] |= std::uint64_t{1} << (length % 64);
  marks->space[length / 64] |= std::uint64_t{1} << (length % 64);
}
#endif

// REQUIRES: length is at most kMaxMarkedBytes.
inline void MarkText(const unsigned char* bytes, std::size_t length, TextMarks* marks) {
#if defined(__SSE2__)
  MarkTextSse2(bytes, length, marks);
#else
  MarkTextPortable(bytes, length, marks);
#endif
}

// The index of the first mark at or after from.
// REQUIRES: from is at most the chunk's length.
inline std::size_t NextMark(const std::uint64_t* bits, std::size_t from) {
  std::size_t word = from / 64;
  std::uint64_t left = bits[word] & (~std::uint64_t{0} << (from % 64));
  while (left == 0) left = bits[++word];
  return word * 64 + static_cast<std::size_t>(std::countr_zero(left));
}

#endif  // TARNWICK_DUMP_TEXT_MARKS_H_
