#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "driver/packet_dumper.h"
#include "dump/escape.h"

namespace {

// A line is cut once it holds more than 85 characters, or after a space
// that takes it past column 70 when no line end follows. An escape is never
// split, so a line holds at most 85 + 4 characters.
constexpr std::size_t kHardBreak = 85;
constexpr std::size_t kSoftBreak = 70;
constexpr std::size_t kLineBufferSize = 104;
static_assert(kHardBreak + kEscapeLength < kLineBufferSize, "");
// A run ends by column 85, and its copy may write up to 15 bytes beyond.
static_assert(kHardBreak + 15 <= kLineBufferSize, "");

constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;

#if defined(__SSE2__)
// The index of the lowest set bit. REQUIRES: bits is not 0.
inline unsigned LowestBit(unsigned bits) {
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctz(bits));
#else
  unsigned index = 0;
  for (; (bits & 1u) == 0; bits >>= 1) ++index;
  return index;
#endif
}
#endif

// Copies a run into the line. Where sixteen more bytes can be read, whole
// blocks of sixteen are copied, which may write past the run into the
// line's spare room.
inline void CopyRun(char* to, const unsigned char* from, std::size_t count, std::size_t readable) {
  if (count + 15 <= readable) {
    for (std::size_t done = 0; done < count; done += 16) {
      std::memcpy(to + done, from + done, 16);
    }
  } else {
    std::memcpy(to, from, count);
  }
}

// The number of bytes from low up at the start of bytes[0, limit); bytes
// up to bytes[readable) may be looked at. low is 0x20 (no control byte) or
// 0x21 (no space either). Sixteen bytes are tested at once
// where the processor has SSE2, eight elsewhere: a byte below 0x20 is the
// only kind whose subtraction of low borrows into a clear top bit, and the
// lowest such byte is found exactly. A word that holds one is then looked
// at byte by byte, which keeps the result independent of byte order.
std::size_t PlainRun(const unsigned char* bytes, std::size_t limit, std::size_t readable,
                     unsigned char low) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(static_cast<char>(low));
  for (; i < limit && i + 16 <= readable; i += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    // Lanes that are at least low equal their maximum with low.
    unsigned plain =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(block, space), block)));
    if (plain != 0xFFFFu) {
      std::size_t at = i + LowestBit(~plain & 0xFFFFu);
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

}  // namespace

// A line is taken in runs of bytes that cannot end it, each copied whole,
// and single bytes that go through every rule: up to column 70 a run holds
// no control byte, from there up to column 85 no space either, and never
// the chunk's last byte. This gives exactly the lines of applying the rules
// to every byte.
void PacketDumper::RenderTextChunk(const unsigned char* chunk, std::uint32_t length) {
  // Each line is built where the output buffer will hold it, so that its
  // Print has only the newline to add.
  char* line = out.Room(kLineBufferSize);
  std::size_t fill = 0;
  std::uint32_t i = 0;
  while (i < length) {
    if (fill < kHardBreak) {
      bool soft = fill >= kSoftBreak;
      std::size_t limit = (soft ? kHardBreak : kSoftBreak) - fill;
      std::size_t left = length - 1 - i;  // the last byte ends the line
      std::size_t run =
          PlainRun(chunk + i, limit < left ? limit : left, length - i, soft ? 0x21 : 0x20);
      CopyRun(line + fill, chunk + i, run, length - i);
      fill += run;
      i += static_cast<std::uint32_t>(run);
    }
    unsigned char ch = chunk[i];
    if (IsControlByte(ch)) {
      AppendEscape(line + fill, ch);
      fill += kEscapeLength;
    } else {
      line[fill++] = static_cast<char>(ch);
    }
    bool lineEnds;
    if (i + 1 == length) {
      lineEnds = true;  // nothing is carried over to the next chunk
    } else {
      unsigned char next = chunk[i + 1];
      lineEnds = fill > kHardBreak ||
                 (fill > kSoftBreak && ch == ' ' && next != kLf && next != kCr) ||
                 (ch == kCr && next != kLf) || ch == kLf;
    }
    ++i;
    if (lineEnds) {
      Print("%s", TextSpan{line, fill});
      line = out.Room(kLineBufferSize);
      fill = 0;
    }
  }
}
