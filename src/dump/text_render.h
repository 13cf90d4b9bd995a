#ifndef TARNWICK_DUMP_TEXT_RENDER_H_
#define TARNWICK_DUMP_TEXT_RENDER_H_

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "driver/padded_bytes.h"
#include "dump/text_marks.h"
#include "output/escape.h"

// Where a line of text is broken when no line end comes first: once it
// holds more than kHardBreak characters, or after a space that takes it
// past column kSoftBreak when no line end follows. An escape is never
// split, so a line holds at most kHardBreak + kEscapeLength characters.
constexpr std::size_t kSoftBreak = 70;
constexpr std::size_t kHardBreak = 85;

// The bytes of a run, or of a line that the shortcut breaks at a space, up
// to the one past the hard break, copied as one block of whole 8-byte words.
constexpr std::size_t RunBlock(std::size_t hard) { return (hard + 1 + 7) / 8 * 8; }

// Whether the renderer's fast paths hold for a pair of break columns: the
// soft break comes first; the bytes from the one past it to the hard break,
// where a space ends a line, fit one space test; and the shortcut's space
// test, from the byte past the soft break, reads no further than a run's
// block from the line's start.
constexpr bool BreaksFitFastPaths(std::size_t soft, std::size_t hard) {
  return soft < hard && hard - soft + 1 <= kSpaceBlock && soft + kSpaceBlock <= RunBlock(hard);
}
static_assert(BreaksFitFastPaths(kSoftBreak, kHardBreak));

// Renders a chunk of text as lines, each ended by a newline, with the
// kernels of Backend.
template <typename Backend>
class TextRenderer {
 public:
  static constexpr std::size_t kRunBlock = RunBlock(kHardBreak);
  // How far past a chunk's last byte a rendering may read: a run's block
  // (the shortcut's space test reads within it), the marks' last group or a
  // space test.
  static constexpr std::size_t kReadPast = std::max({kRunBlock, kMarkGroup, kSpaceBlock});
  static_assert(kReadPast <= PaddedBytes::kSpare, "a rendering reads past the chunk's padding");
  // How far past the lines a run's block may store.
  static constexpr std::size_t kWritePast = kRunBlock;
  // Each byte shows as at most four characters and ends at most one line.
  static constexpr std::size_t kRoom = (kEscapeLength + 1) * kTextChunkSize;

  // Builds the lines from line on and gives the end of the last.
  // REQUIRES: kRoom bytes from line on, and kWritePast more after them, may
  // be written.
  static char* RenderLines(PaddedBytes chunk, char* line);

 private:
  static constexpr unsigned char kCr = 0x0D;
  static constexpr unsigned char kLf = 0x0A;

  // Copies a run of count bytes as one block; the block may read past the
  // run, and store past it, by up to kRunBlock bytes.
  static void CopyRun(char* to, const unsigned char* from, [[maybe_unused]] std::size_t count) {
    assert(count <= kRunBlock);
    std::memcpy(to, from, kRunBlock);
  }
};

// Each line is taken in two steps, again and again until it ends:
//  1. a run of bytes that cannot end it, copied at once. A byte ends a line
//     only if it is the chunk's last, if it takes the line past the hard
//     break, if it is a space that takes the line past the soft break, or
//     if it is a control byte (only CR and LF end one, but every control
//     byte is stopped at). The run stops at the first of these: the next
//     control byte comes from the chunk's marks, and a space is looked for
//     only where it would take the line past the soft break. Every byte
//     before the stop is a plain character that takes the line no further
//     than the hard break, or a space no further than the soft break.
//  2. the byte the run stopped at, appended and tested against every rule.
// Most lines of mail text are the same steps with a known outcome, which
// the shortcut takes at once: a line of plain bytes broken at its first
// space past the soft break, or at the hard break, with no control byte
// right after it; and a line whose run stops at a CR that no LF follows,
// with no space past the soft break before it, within the hard break. One
// space test over the bytes from the one past the soft break to the hard
// break tells them apart.
// `mark` is always the next control byte at or after i. A run never passes
// one, so the marks are taken in order, each once i has passed it.
template <typename Backend>
char* TextRenderer<Backend>::RenderLines(PaddedBytes text, char* line) {
  const unsigned char* chunk = text.data();
  const std::size_t length = text.size();
  TextMarks marks;
  MarkText<Backend>(chunk, length, &marks);
  const std::size_t last = length - 1;
  std::size_t i = 0;
  MarkCursor marksLeft(marks);
  std::size_t mark = marksLeft.Take();
  while (i < length) {
    std::size_t fill = 0;
    bool lineEnds = false;
    while (!lineEnds) {
      if (fill <= kSoftBreak) {
        const std::size_t window = i + kSoftBreak - fill;  // the byte past the soft break
        const std::size_t hardStop = window + (kHardBreak - kSoftBreak);
        std::size_t stop = window + Backend::FirstSpace(chunk + window, kHardBreak - kSoftBreak);
        if (stop + 1 < mark) {
          // A space or the hard break ends the line at stop, before a plain byte.
          CopyRun(line + fill, chunk + i, stop + 1 - i);
          fill += stop + 1 - i;
          i = stop + 1;
          break;
        }
        if (mark <= hardStop && mark < last && chunk[mark] == kCr && chunk[mark + 1] != kLf) {
          std::size_t run = mark - i;
          CopyRun(line + fill, chunk + i, run);
          std::memcpy(line + fill + run, "<cr>", kEscapeLength);
          fill += run + kEscapeLength;
          i = mark + 1;
          mark = marksLeft.Take();
          break;
        }
      }
      std::size_t stop = mark;
      std::size_t hard = i + kHardBreak - fill;  // the byte that passes the hard break
      if (hard < stop) stop = hard;
      if (last < stop) stop = last;
      // A space can end the line from the byte that passes the soft break on.
      std::size_t softFrom = fill < kSoftBreak ? i + kSoftBreak - fill : i;
      if (softFrom < stop) stop = softFrom + Backend::FirstSpace(chunk + softFrom, stop - softFrom);
      std::size_t run = stop - i;
      CopyRun(line + fill, chunk + i, run);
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
  return line;
}

// The renderers of this program, which all give the same lines, and the
// one that every chunk takes: chosen once, at start-up, from what the
// processor has. On x86-64 (but not on Windows, where the compiler keeps
// 32-byte values on a stack it does not align to them) one is built for
// AVX2, in a file of its own, with marks of its own.
using RenderLinesFunction = char* (*)(PaddedBytes, char*);
RenderLinesFunction RendererFor(bool hasAvx2);
extern const RenderLinesFunction kChosenRenderer;
#if defined(__x86_64__) && !defined(_WIN32)
#define TARNWICK_TEXT_AVX2 1
char* RenderLinesAvx2(PaddedBytes chunk, char* line);
#endif

#endif  // TARNWICK_DUMP_TEXT_RENDER_H_
