#ifndef TARNWICK_DUMP_STRING_BLOCKS_H_
#define TARNWICK_DUMP_STRING_BLOCKS_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "input/padded_bytes.h"
#include "output/escape.h"

// A string of a record is tested and copied as blocks of this many bytes
// from its start, whatever its length: one block where it is at most this
// long, as most are, and two where it is at most kTwoBlocks long, as a
// subject or a message's id often is. The bytes read past it are the spare
// bytes of its PaddedBytes, and those stored past it lie in the room of its
// field, which the rest of the line writes over.
constexpr std::size_t kStringBlock = 32;
constexpr std::size_t kTwoBlocks = 2 * kStringBlock;
static_assert(kTwoBlocks <= PaddedBytes::kSpare,
              "a string's blocks are read within its spare bytes");
static_assert(kTwoBlocks <= EscapedText::kMaxLength,
              "a string's blocks are stored within its room");

// The copy and the test of a string's block, a backend for each kind of
// processor: CopyBlock copies the kStringBlock bytes at from to to, and
// gives their marks, one bit a byte, set where the byte is below 0x20.
struct PortableStrings {
  static std::uint32_t CopyBlock(const unsigned char* from, char* to) {
    std::memcpy(to, from, kStringBlock);
    std::uint32_t control = 0;
    for (std::size_t i = 0; i < kStringBlock; ++i) control |= std::uint32_t{from[i] < 0x20} << i;
    return control;
  }
};

#if defined(__SSE2__)
// The block in two loads, wherever the compiler may use SSE2.
struct Sse2Strings {
  static std::uint32_t CopyBlock(const unsigned char* from, char* to) {
    static_assert(kStringBlock == 2 * sizeof(__m128i), "two loads take the block");
    __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), high);
    // Plus 0x60, saturated at 0xFF, a byte has its top bit set where it is
    // 0x20 or more.
    const __m128i toTopBit = _mm_set1_epi8(0x60);
    auto notLow = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_adds_epu8(low, toTopBit)));
    auto notHigh = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_adds_epu8(high, toTopBit)));
    return ~(notLow | notHigh << 16);
  }
};
using FastestStrings = Sse2Strings;
#else
using FastestStrings = PortableStrings;
#endif

// A string of a record in its visible form, as the text of a %s, as
// EscapedText shows it: its blocks are copied, and they stand where the
// string fits them and has no byte to escape; else EscapedText writes over
// them. REQUIRES: the string is at most 255 bytes long.
template <typename Backend>
struct StringText {
  PaddedBytes bytes;

  static constexpr std::size_t kMaxLength = EscapedText::kMaxLength;
  char* WriteTo(char* out) const {
    const unsigned char* const in = bytes.data();
    const std::size_t length = bytes.size();
    assert(length <= std::numeric_limits<std::uint8_t>::max());
    const std::uint32_t control = Backend::CopyBlock(in, out);
    if (length <= kStringBlock) {
      if ((control & LowBits(length)) == 0) [[likely]] {
        return out + length;
      }
    } else if (length <= kTwoBlocks) {
      const std::uint32_t more = Backend::CopyBlock(in + kStringBlock, out + kStringBlock);
      if ((control | (more & LowBits(length - kStringBlock))) == 0) return out + length;
    }
    return EscapedText{in, static_cast<std::uint8_t>(length)}.WriteTo(out);
  }

 private:
  // The marks of a block's first count bytes. REQUIRES: count <= kStringBlock.
  static std::uint64_t LowBits(std::size_t count) { return (std::uint64_t{1} << count) - 1; }
};

#endif  // TARNWICK_DUMP_STRING_BLOCKS_H_
