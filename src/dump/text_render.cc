#include <cstring>

#include "driver/packet_dumper.h"
#include "dump/escape.h"
#include "dump/plain_run.h"

namespace {

// A line is cut once it holds more than 85 characters, or after a space
// that takes it past column 70 when no line end follows. An escape is never
// split, so a line holds at most 85 + 4 characters.
constexpr std::size_t kHardBreak = 85;
constexpr std::size_t kSoftBreak = 70;
constexpr std::size_t kLineBufferSize = 176;
static_assert(kHardBreak + kEscapeLength < kLineBufferSize, "");
// A run starts before column 85 and may be copied as a whole window.
static_assert(kHardBreak - 1 + kPlainWindow <= kLineBufferSize, "");

constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;

// Copies a run into the line; the copy may write past the run into the
// line's spare room. Where a whole window can be read, the window is
// copied, so that how much is copied does not depend on the run's length.
inline void CopyRun(char* to, const unsigned char* from, std::size_t count, std::size_t readable) {
  if (readable >= kPlainWindow) {
    std::memcpy(to, from, kPlainWindow);
  } else if (count + 15 <= readable) {
    for (std::size_t done = 0; done < count; done += 16) {
      std::memcpy(to + done, from + done, 16);
    }
  } else {
    std::memcpy(to, from, count);
  }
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
