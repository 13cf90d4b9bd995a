#ifndef TARNWICK_DUMP_TEXT_RENDER_H_
#define TARNWICK_DUMP_TEXT_RENDER_H_

#include <cassert>
#include <cstddef>
#include <cstring>

#include "dump/escape.h"
#include "dump/text_marks.h"

// Where a line of text is broken when no line end comes first: once it
// holds more than `hard` characters, or after a space that takes it past
// column `soft` when no line end follows. An escape is never split, so a
// line holds at most hard + kEscapeLength characters.
struct TextBreaks {
  std::size_t soft;
  std::size_t hard;
};
constexpr TextBreaks kTextBreaks{70, 85};

// The kernels a renderer is built from: the SSE2 or the portable marks,
// the SSE2 or the portable search for a space, and the shortcut for the
// common line on or off. Every choice gives the same lines.
struct TextKernels {
  bool sse2Marks;
  bool sse2Space;
  bool shortcut;
};
constexpr TextKernels kFastestTextKernels{kHaveSse2, kHaveSse2, true};

// Renders a chunk of up to kMaxChunk bytes of text as lines, each ended by
// a newline, built in place from `line` on; gives the end of the last.
// REQUIRES: kReadPast bytes after the chunk may be read (what they hold
// does not matter), and kRoom bytes from line on, and kWritePast more after
// them, may be written.
template <TextBreaks kBreaks, std::size_t kMaxChunk, TextKernels kKernels>
class TextRenderer {
 public:
  static_assert(kBreaks.soft < kBreaks.hard, "TextRenderer: the soft break comes first");
  static_assert(kBreaks.hard - kBreaks.soft + 1 <= kSpaceBlock,
                "TextRenderer: the bytes from the one past the soft break to the hard break, "
                "where a space ends a line, are tested at once");
  static_assert(kBreaks.soft - 1 + kEscapeLength <= kBreaks.hard,
                "TextRenderer: a line that the shortcut ends at a CR is within the hard break");
  static_assert(kHaveSse2 || !(kKernels.sse2Marks || kKernels.sse2Space),
                "TextRenderer: the SSE2 kernels are built only for processors that have them");

  // A run is never longer than the hard break, and is copied in one block
  // of whole 8-byte words that holds it.
  static constexpr std::size_t kRunBlock = (kBreaks.hard + 7) / 8 * 8;
  static constexpr std::size_t kReadPast = kRunBlock > kMarksReadPast ? kRunBlock : kMarksReadPast;
  static constexpr std::size_t kWritePast = kRunBlock;
  // Each byte shows as at most four characters and ends at most one line.
  static constexpr std::size_t kRoom = (kEscapeLength + 1) * kMaxChunk;

  static char* RenderLines(const unsigned char* chunk, std::size_t length, char* line);

 private:
  static constexpr unsigned char kCr = 0x0D;
  static constexpr unsigned char kLf = 0x0A;

  static void Mark(const unsigned char* chunk, std::size_t length, TextMarks<kMaxChunk>* marks) {
#if defined(__SSE2__)
    if constexpr (kKernels.sse2Marks) {
      MarkTextSse2(chunk, length, marks);
      return;
    }
#endif
    MarkTextPortable(chunk, length, marks);
  }
  static std::size_t FirstSpace(const unsigned char* bytes, std::size_t count) {
#if defined(__SSE2__)
    if constexpr (kKernels.sse2Space) return FirstSpaceSse2(bytes, count);
#endif
    return FirstSpacePortable(bytes, count);
  }
  // Copies a run of count bytes as one block; the block may read past the
  // run, and store past it, by up to kRunBlock bytes.
  static void CopyRun(char* to, const unsigned char* from, std::size_t count) {
    assert(count <= kRunBlock);
    (void)count;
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
// Most lines of mail text are the same two steps with a known outcome: a
// run that stays under the soft break and stops at a CR that no LF
// follows, and that CR, which ends the line. The shortcut takes them at
// once; without it the two steps give the same line.
// `mark` is always the next control byte at or after i. A run never passes
// one, so the marks are taken in order, each once i has passed it.
template <TextBreaks kBreaks, std::size_t kMaxChunk, TextKernels kKernels>
char* TextRenderer<kBreaks, kMaxChunk, kKernels>::RenderLines(const unsigned char* chunk,
                                                              std::size_t length, char* line) {
  TextMarks<kMaxChunk> marks;
  Mark(chunk, length, &marks);
  const std::size_t last = length - 1;
  std::size_t i = 0;
  MarkCursor<kMaxChunk> marksLeft(marks);
  std::size_t mark = marksLeft.Take();
  while (i < length) {
    std::size_t fill = 0;
    bool lineEnds = false;
    while (!lineEnds) {
      std::size_t run = mark - i;
      if (kKernels.shortcut && fill + run < kBreaks.soft && mark < last && chunk[mark] == kCr &&
          chunk[mark + 1] != kLf) {
        CopyRun(line + fill, chunk + i, run);
        std::memcpy(line + fill + run, "<cr>", kEscapeLength);
        fill += run + kEscapeLength;
        i = mark + 1;
        mark = marksLeft.Take();
        break;
      }
      std::size_t stop = mark;
      std::size_t hard = i + kBreaks.hard - fill;  // the byte that passes the hard break
      if (hard < stop) stop = hard;
      if (last < stop) stop = last;
      // A space can end the line from the byte that passes the soft break on.
      std::size_t softFrom = fill < kBreaks.soft ? i + kBreaks.soft - fill : i;
      if (softFrom < stop) stop = softFrom + FirstSpace(chunk + softFrom, stop - softFrom);
      run = stop - i;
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
        lineEnds = fill > kBreaks.hard ||
                   (fill > kBreaks.soft && ch == ' ' && next != kLf && next != kCr) ||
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

#endif  // TARNWICK_DUMP_TEXT_RENDER_H_
