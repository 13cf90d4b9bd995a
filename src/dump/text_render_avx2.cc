// The text renderer for processors with AVX2, which the start-up choice in
// text_render.cc takes where the processor has it, and BMI1 with it. The
// entry point is compiled for BMI1 too: its counts of a word's zero bits
// and the indices made of them then need no widening and no care for a
// zero word.
//
// This file is compiled for the baseline processor, like every other: only
// the functions marked with the avx2 target are compiled for AVX2. Each of
// them is either in the anonymous namespace or defined here alone, so that
// no other object file has a copy of it for the linker to choose instead.
// The entry points are flattened: the renderer, the marks, the cursor and
// every inline function of a shared header that they call are inlined into
// them and compiled there for AVX2. A copy of a shared inline function that
// this file still emits on its own is compiled for the baseline, as in any
// other file, so whichever copy the linker keeps runs on every processor.

#include "dump/text_render.h"

#if defined(TARNWICK_TEXT_AVX2)

#include <immintrin.h>

#include <cstdint>

namespace {

// The marks of a group and the copy of a block, 32 bytes at a time; the
// search for a space is the SSE2 one, a block being 16 bytes.
struct Avx2Text : Sse2Text {
  // As Sse2Text's marks, 32 bytes a load.
  template <std::size_t N>
  [[gnu::target("avx2")]] static std::uint64_t Mark(const unsigned char* bytes) {
    static_assert(N % sizeof(__m256i) == 0 && N <= kMarkGroup, "whole loads fill at most a word");
    const __m256i toTopBit = _mm256_set1_epi8(0x60);
    std::uint64_t notControl = 0;
    for (std::size_t i = 0; i < N; i += sizeof(__m256i)) {
      __m256i sum = _mm256_adds_epu8(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i)), toTopBit);
      notControl |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(sum))} << i;
    }
    return ~notControl;
  }
  // The last 32 bytes are moved last, over the end of the ones before them
  // where N is no multiple of 32.
  template <std::size_t N>
  [[gnu::target("avx2")]] static void CopyBlock(char* to, const unsigned char* from) {
    constexpr std::size_t kMove = sizeof(__m256i);
    static_assert(N >= kMove, "a block holds one move at least");
    for (std::size_t at = 0; at + kMove < N; at += kMove) Move(to + at, from + at);
    Move(to + N - kMove, from + N - kMove);
  }

 private:
  [[gnu::target("avx2")]] static void Move(char* to, const unsigned char* from) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
  }
};

}  // namespace

[[gnu::target("avx2,bmi"), gnu::flatten]] char* RenderLinesAvx2(PaddedBytes chunk, char* line) {
  return TextRenderer<Avx2Text>::RenderLines(chunk, line);
}

#endif  // defined(TARNWICK_TEXT_AVX2)
