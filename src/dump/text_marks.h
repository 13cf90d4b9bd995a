#ifndef TARNWICK_DUMP_TEXT_MARKS_H_
#define TARNWICK_DUMP_TEXT_MARKS_H_

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Whether the SSE2 kernels below are built: on every x86-64 processor, and
// wherever the compiler is told the processor has them.
#if defined(__SSE2__)
constexpr bool kHaveSse2 = true;
#else
constexpr bool kHaveSse2 = false;
#endif

// A kernel here may read past the last byte it is asked about: the marks
// by up to a group of 64 bytes, the search for a space by up to its block
// of 16. What those bytes hold does not matter, but they must be there.
constexpr std::size_t kMarkGroup = std::numeric_limits<std::uint64_t>::digits;  // a word of marks
constexpr std::size_t kSpaceBlock = 16;
constexpr std::size_t kMarksReadPast = kMarkGroup;
static_assert(kSpaceBlock <= kMarksReadPast, "a space search reads within a group's reach");

// The control bytes of a chunk of up to kMaxBytes bytes, the bytes a line
// of text mostly ends at: bit i of control is set where byte i is below
// 0x20. Bit `length` is set too, one past the chunk: the end mark, which a
// search for the next mark always finds. The bits after it are clear, and
// so is the word after the one that holds it.
template <std::size_t kMaxBytes>
struct TextMarks {
  static constexpr std::size_t kWords = (kMaxBytes + 1 + kMarkGroup - 1) / kMarkGroup;
  std::size_t length;
  std::uint64_t control[kWords + 1];  // and a clear word after the end mark's
};

namespace text_marks_detail {

// Marks a group of bytes at a time into one word, with Mark64(bytes). The last
// group, partial or empty, is marked from the bytes as they are, and the
// bits past the chunk cleared; then the end mark is set.
// REQUIRES: kMarksReadPast bytes after the chunk may be read.
template <std::size_t kMaxBytes, typename Mark64>
inline void MarkGroups(const unsigned char* bytes, std::size_t length, TextMarks<kMaxBytes>* marks,
                       Mark64 mark64) {
  assert(length <= kMaxBytes);
  marks->length = length;
  std::size_t i = 0;
  for (; i + kMarkGroup <= length; i += kMarkGroup)
    marks->control[i / kMarkGroup] = mark64(bytes + i);
  std::uint64_t endMark = std::uint64_t{1} << (length % kMarkGroup);
  marks->control[i / kMarkGroup] = (mark64(bytes + i) & (endMark - 1)) | endMark;
  marks->control[i / kMarkGroup + 1] = 0;
}

inline std::uint64_t Mark64Portable(const unsigned char* bytes) {
  std::uint64_t control = 0;
  for (std::size_t i = 0; i < kMarkGroup; ++i) control |= std::uint64_t{bytes[i] < 0x20} << i;
  return control;
}

#if defined(__SSE2__)
inline std::uint64_t Mark64Sse2(const unsigned char* bytes) {
  const __m128i toTopBit = _mm_set1_epi8(0x60);
  std::uint64_t notControl = 0;
  for (std::size_t i = 0; i < kMarkGroup; i += 16) {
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
template <std::size_t kMaxBytes>
inline void MarkTextPortable(const unsigned char* bytes, std::size_t length,
                             TextMarks<kMaxBytes>* marks) {
  text_marks_detail::MarkGroups(bytes, length, marks, text_marks_detail::Mark64Portable);
}

#if defined(__SSE2__)
// The same marks, sixteen bytes at a time.
template <std::size_t kMaxBytes>
inline void MarkTextSse2(const unsigned char* bytes, std::size_t length,
                         TextMarks<kMaxBytes>* marks) {
  text_marks_detail::MarkGroups(bytes, length, marks, text_marks_detail::Mark64Sse2);
}
#endif

// The marks of a chunk, taken one at a time in order: each Take() gives
// the index of the next. A step clears the lowest set bit of the word at
// hand, so that no step waits on the index the one before it gave. The
// next mark is most often in the word at hand or the one after it; which
// of the two is chosen by masks, not by a branch, and only a longer gap
// loops. The end mark absorbs: every Take() after it gives the chunk's
// length again, and reads no word past the clear one after the end mark's.
template <std::size_t kMaxBytes>
class MarkCursor {
 public:
  explicit MarkCursor(const TextMarks<kMaxBytes>& marks)
      : words_(marks.control),
        endWord_(marks.length / kMarkGroup),
        endMark_(std::uint64_t{1} << (marks.length % kMarkGroup)),
        left_(words_[0]) {}
  std::size_t Take() {
    std::uint64_t inThisWord = left_ != 0 ? ~std::uint64_t{0} : 0;
    std::uint64_t bits = left_ | (words_[word_ + 1] & ~inThisWord);
    word_ += static_cast<std::size_t>(inThisWord + 1);  // 0 or 1
    while (bits == 0) bits = NextWord();
    std::size_t at = word_ * kMarkGroup + static_cast<std::size_t>(std::countr_zero(bits));
    left_ = bits & (bits - 1);
    return at;
  }

 private:
  // The word after the one at hand, where that one holds no mark left;
  // past the end mark's, the end mark again.
  std::uint64_t NextWord() {
    if (word_ > endWord_) {
      word_ = endWord_;
      return endMark_;
    }
    return words_[++word_];
  }

  const std::uint64_t* words_;
  std::size_t endWord_;
  std::uint64_t endMark_;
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

#if defined(__SSE2__)
// The same, with the kSpaceBlock bytes from bytes tested at once.
// REQUIRES: count is at most kSpaceBlock, and kSpaceBlock bytes from bytes
// on may be read.
inline std::size_t FirstSpaceSse2(const unsigned char* bytes, std::size_t count) {
  static_assert(kSpaceBlock == sizeof(__m128i), "one load and one compare test the block");
  assert(count <= kSpaceBlock);
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(' '))));
  // The bit at count stands for "no space": it is clear in spaces, whose
  // bits past the block are clear too.
  return static_cast<std::size_t>(std::countr_zero(spaces | 1u << count));
}
#endif

#endif  // TARNWICK_DUMP_TEXT_MARKS_H_
