#ifndef TARNWICK_DUMP_TEXT_MARKS_H_
#define TARNWICK_DUMP_TEXT_MARKS_H_

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "output/escape.h"

// A message's text is read, marked and rendered in chunks of this many
// bytes, the last one shorter.
constexpr std::size_t kTextChunkSize = 1000;

// The marks are taken a group of bytes, a word of marks, at a time.
constexpr std::size_t kMarkGroup = std::numeric_limits<std::uint64_t>::digits;
// A search for a space tests a block of this many bytes at once.
constexpr std::size_t kSpaceBlock = 16;

// The control bytes of a chunk, where lines mostly end: bit i of control
// is set where byte i is below 0x20, and bit `length` too, the end mark,
// which a search for the next mark always finds. The bits after it are
// clear, and so is the word after the one that holds it.
struct TextMarks {
  static constexpr std::size_t kWords = (kTextChunkSize + 1 + kMarkGroup - 1) / kMarkGroup;
  std::size_t length;
  std::uint64_t control[kWords + 1];  // and a clear word after the end mark's
};

// The kernels that mark a chunk or a string, search for a space and copy a
// block of bytes, a backend for each kind of processor. FirstSpace reads a
// whole block past the last byte it is asked about.
struct PortableText {
  // The marks of N bytes, at most a group, one bit a byte, set where the
  // byte is a control byte; the bits above the N mean nothing.
  template <std::size_t N>
  static std::uint64_t Mark(const unsigned char* bytes) {
    static_assert(N <= kMarkGroup, "the marks fill at most a word");
    std::uint64_t control = 0;
    for (std::size_t i = 0; i < N; ++i) control |= std::uint64_t{IsControlByte(bytes[i])} << i;
    return control;
  }
  // The index of the first space among bytes[0, count), count if there is
  // none. REQUIRES: count is at most kSpaceBlock.
  static std::size_t FirstSpace(const unsigned char* bytes, std::size_t count) {
    assert(count <= kSpaceBlock);
    std::size_t at = 0;
    while (at < count && bytes[at] != ' ') ++at;
    return at;
  }
  // Copies N bytes at once.
  template <std::size_t N>
  static void CopyBlock(char* to, const unsigned char* from) {
    std::memcpy(to, from, N);
  }
};

#if defined(__SSE2__)
// Sixteen bytes at a time, wherever the compiler may use SSE2.
struct Sse2Text {
  template <std::size_t N>
  static std::uint64_t Mark(const unsigned char* bytes) {
    static_assert(N % sizeof(__m128i) == 0 && N <= kMarkGroup, "whole loads fill at most a word");
    const __m128i toTopBit = _mm_set1_epi8(0x60);
    std::uint64_t notControl = 0;
    for (std::size_t i = 0; i < N; i += sizeof(__m128i)) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      // Plus 0x60, saturated at 0xFF, a byte has its top bit set where it
      // is 0x20 or more.
      __m128i sum = _mm_adds_epu8(x, toTopBit);
      notControl |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(sum))} << i;
    }
    return ~notControl;
  }
  static std::size_t FirstSpace(const unsigned char* bytes, std::size_t count) {
    static_assert(kSpaceBlock == sizeof(__m128i), "one load and one compare test the block");
    assert(count <= kSpaceBlock);
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(' '))));
    // The bit at count stands for "no space": it is clear in spaces, whose
    // bits past the block are clear too.
    return static_cast<std::size_t>(std::countr_zero(spaces | 1u << count));
  }
  template <std::size_t N>
  static void CopyBlock(char* to, const unsigned char* from) {
    std::memcpy(to, from, N);
  }
};
using FastestText = Sse2Text;
#else
using FastestText = PortableText;
#endif

// Marks a chunk a group at a time; the last group, partial or empty, from
// the bytes as they are, with the bits past the chunk cleared and the end
// mark set. REQUIRES: length <= kTextChunkSize, and a whole group may be
// read from the last one's start.
template <typename Backend>
void MarkText(const unsigned char* bytes, std::size_t length, TextMarks* marks) {
  assert(length <= kTextChunkSize);
  marks->length = length;
  std::size_t i = 0;
  for (; i + kMarkGroup <= length; i += kMarkGroup) {
    marks->control[i / kMarkGroup] = Backend::template Mark<kMarkGroup>(bytes + i);
  }
  std::uint64_t endMark = std::uint64_t{1} << (length % kMarkGroup);
  marks->control[i / kMarkGroup] =
      (Backend::template Mark<kMarkGroup>(bytes + i) & (endMark - 1)) | endMark;
  marks->control[i / kMarkGroup + 1] = 0;
}

// The marks of a chunk, taken one at a time in order: each Take() gives
// the index of the next. A step clears the lowest set bit of the word at
// hand, so that no step waits on the index the one before it gave. The
// next mark is most often in the word at hand or the one after it; which
// of the two is chosen by masks, not by a branch, and only a longer gap
// loops. The end mark absorbs: every Take() after it gives the chunk's
// length again, and reads no word past the clear one after the end mark's.
class MarkCursor {
 public:
  explicit MarkCursor(const TextMarks& marks)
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

#endif  // TARNWICK_DUMP_TEXT_MARKS_H_
