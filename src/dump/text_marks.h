#ifndef TARNWICK_DUMP_TEXT_MARKS_H_
#define TARNWICK_DUMP_TEXT_MARKS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The control bytes of one text chunk, the bytes a line of text mostly ends
// at: bit i of control is set where byte i is below 0x20. Bit `length` is
// set too, one past the chunk, so that a search for the next mark always
// finds one. The word after the one that holds it is clear: it may be
// read, but no bit after the end mark is taken.
constexpr std::size_t kMaxMarkedBytes = 1000;
constexpr std::size_t kMarkWords = (kMaxMarkedBytes + 1 + 63) / 64;

struct TextMarks {
  std::uint64_t control[kMarkWords + 1];  // and a clear word after the end mark's
};

namespace text_marks_detail {

// Marks 64 bytes at a time into one word, with Mark64(bytes).
// The last, partial group is marked from a copy padded with letters, so
// that nothing beyond the chunk is read; then the end mark is set.
template <typename Mark64>
inline void MarkGroups(const unsigned char* bytes, std::size_t length, TextMarks* marks,
                       Mark64 mark64) {
  std::size_t i = 0;
  for (; i + 64 <= length; i += 64) marks->control[i / 64] = mark64(bytes + i);
  unsigned char tail[64];
  std::memset(tail, 'a', sizeof(tail));
  std::memcpy(tail, bytes + i, length - i);
  marks->control[i / 64] = mark64(tail) | std::uint64_t{1} << (length % 64);
  marks->control[i / 64 + 1] = 0;
}

inline std::uint64_t Mark64Portable(const unsigned char* bytes) {
  std::uint64_t control = 0;
  for (unsigned i = 0; i < 64; ++i) control |= std::uint64_t{bytes[i] < 0x20} << i;
  return control;
}

#if defined(__SSE2__)
inline std::uint64_t Mark64Sse2(const unsigned char* bytes) {
  const __m128i toTopBit = _mm_set1_epi8(0x60);
  std::uint64_t notControl = 0;
  for (unsigned i = 0; i < 64; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    // Plus 0x60, saturated at 0xFF, a byte has its top bit set where it
    // is 0x20 or more.
    __m128i sum = _mm_adds_epu8(x, toTopBit);
    notControl |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(sum))} << i;
  }
  return ~notControl;
}
#endif

}  // namespace text_marks_detail

// The marks, a byte at a time: the plain path, for any processor.
inline void MarkTextPortable(const unsigned char* bytes, std::size_t length, TextMarks* marks) {
  text_marks_detail::MarkGroups(bytes, length, marks, text_marks_detail::Mark64Portable);
}

#if defined(__SSE2__)
// The same marks, sixteen bytes at a time.
inline void MarkTextSse2(const unsigned char* bytes, std::size_t length, TextMarks* marks) {
  text_marks_detail::MarkGroups(bytes, length, marks, text_marks_detail::Mark64Sse2);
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

// The marks of a chunk, taken one at a time in order: each Take() gives
// the index of the next. A step clears the lowest set bit of the word at
// hand, so that no step waits on the index the one before it gave. The
// next mark is most often in the word at hand or the one after it; which
// of the two is chosen by masks, not by a branch, and only a longer gap
// loops.
// REQUIRES: the end mark has not been taken.
class MarkCursor {
 public:
  explicit MarkCursor(const TextMarks& marks) : words_(marks.control), left_(words_[0]) {}
  std::size_t Take() {
    std::uint64_t inThisWord = left_ != 0 ? ~std::uint64_t{0} : 0;
    std::uint64_t bits = left_ | (words_[word_ + 1] & ~inThisWord);
    word_ += static_cast<std::size_t>(inThisWord + 1);  // 0 or 1
    while (bits == 0) bits = words_[++word_];
    std::size_t at = word_ * 64 + static_cast<std::size_t>(std::countr_zero(bits));
    left_ = bits & (bits - 1);
    return at;
  }

 private:
  const std::uint64_t* words_;
  std::size_t word_ = 0;
  std::uint64_t left_;  // the bits of words_[word_] not yet taken
};

// The index of the first space among bytes[0, count), count if there is
// none, a byte at a time.
inline std::size_t FirstSpacePortable(const unsigned char* bytes, std::size_t count) {
  std::size_t at = 0;
  while (at < count && bytes[at] != ' ') ++at;
  return at;
}

// The same, with the sixteen bytes from bytes tested at once where they
// can be read. REQUIRES: count is at most 16.
inline std::size_t FirstSpace(const unsigned char* bytes, std::size_t count, std::size_t readable) {
#if defined(__SSE2__)
  if (readable >= 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(' '))));
    return static_cast<std::size_t>(std::countr_zero(spaces | 1u << count));
  }
#endif
  (void)readable;
  return FirstSpacePortable(bytes, count);
}

#endif  // TARNWICK_DUMP_TEXT_MARKS_H_
