#include <cstring>

#include "driver/packet_dumper.h"
#include "dump/escape.h"
#include "dump/text_marks.h"

namespace {

// A line ends once it holds more than 85 characters, or after a space that
// takes it past column 70 when no line end follows. An escape is never
// split, so a line holds at most 85 + 4 characters.
constexpr std::size_t kHardBreak = 85;
constexpr std::size_t kSoftBreak = 70;
// A run is copied in one block of this size where the chunk holds it.
constexpr std::size_t kRunBlock = 88;
// The room for a chunk's lines: each byte shows as at most four characters
// and ends at most one line, and a block copied at any run ends within
// kRunBlock of the lines written before it.
constexpr std::size_t kChunkRoom = (kEscapeLength + 1) * kTextChunkSize + kRunBlock;
static_assert(kChunkRoom <= OutputBuffer::kMaxLineRoom, "");

constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;

// Copies a run of count bytes, as one block where `readable` bytes can be
// read; the block may write past the run, within the chunk's room.
inline void CopyRun(char* to, const unsigned char* from, std::size_t count, std::size_t readable) {
  if (readable >= kRunBlock) {
    std::memcpy(to, from, kRunBlock);
  } else {
    std::memcpy(to, from, count);
  }
}

}  // namespace

// Each line is taken in two steps, again and again until it ends:
//  1. a run of bytes that cannot end it, copied at once. A byte ends a line
//     only if it is the chunk's last, if it takes the line past 85
//     characters, if it is a space that takes the line past 70, or if it
//     is a control byte (only CR and LF end one, but every control byte is
//     stopped at). The run stops at the first of these: the next control
//     byte comes from the chunk's marks, and a space is looked for only
//     where it would take the line past 70. Every byte before the stop is
//     a plain character that takes the line no further than 85, or a space
//     no further than 70.
//  2. the byte the run stopped at, appended and tested against every rule.
// Most lines of mail text are the same two steps with a known outcome: a
// run that stays under column 70 and stops at a CR that no LF follows, and
// that CR, which ends the line.
// `mark` is always the next control byte at or after i. A run never passes
// one, so the marks are taken in order, each once i has passed it.
void PacketDumper::RenderTextChunk(const unsigned char* chunk, std::uint32_t length) {
  TextMarks marks;
  MarkText(chunk, length, &marks);
  const std::size_t last = length - 1;
  char* line = out.BeginLines(kChunkRoom);
  std::size_t i = 0;
  MarkCursor marksLeft(marks);
  std::size_t mark = marksLeft.Take();
  while (i < length) {
    std::size_t fill = 0;
    bool lineEnds = false;
    while (!lineEnds) {
      std::size_t run = mark - i;
      if (fill + run < kSoftBreak && mark < last && chunk[mark] == kCr && chunk[mark + 1] != kLf) {
        CopyRun(line + fill, chunk + i, run, length - i);
        std::memcpy(line + fill + run, "<cr>", kEscapeLength);
        fill += run + kEscapeLength;
        i = mark + 1;
        mark = marksLeft.Take();
        break;
      }
      std::size_t stop = mark;
      std::size_t hard = i + kHardBreak - fill;  // the byte that makes it 86
      if (hard < stop) stop = hard;
      if (last < stop) stop = last;
      // A space can end the line from the byte that makes it 71 on.
      std::size_t softFrom = fill < kSoftBreak ? i + kSoftBreak - fill : i;
      if (softFrom < stop) {
        stop = softFrom + FirstSpace(chunk + softFrom, stop - softFrom, length - softFrom);
      }
      run = stop - i;
      CopyRun(line + fill, chunk + i, run, length - i);
      fill += run;
      i = stop;

      unsigned char ch = chunk[i];
      if (IsControlByte(ch)) {
        AppendEscape(line + fill, ch);
        fill += kEscapeLength;
      } else {
        line[fill++] = static_cast<char>(ch);
      }
      if (i == last) {
        lineEnds = true;  // nothing is carried over to the next chunk
      } else {
        unsigned char next = chunk[i + 1];
        lineEnds = fill > kHardBreak ||
                   (fill > kSoftBreak && ch == ' ' && next != kLf && next != kCr) ||
                   (ch == kCr && next != kLf) || ch == kLf;
      }
      ++i;
      if (mark < i) mark = marksLeft.Take();
    }
    line[fill] = '\n';
    line += fill + 1;
  }
  out.EndLines(line);
}
