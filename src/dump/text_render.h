#ifndef TARNWICK_DUMP_TEXT_RENDER_H_
#define TARNWICK_DUMP_TEXT_RENDER_H_

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "dump/text_marks.h"
#include "input/padded_bytes.h"
#include "output/escape.h"
#include "output/output_buffer.h"

// Where a line of text is broken when no line end comes first: once it
// holds more than kHardBreak characters, or after a space that takes it
// past column kSoftBreak when no line end follows. An escape is never
// split, so a line holds at most kHardBreak + kEscapeLength characters.
constexpr std::size_t kSoftBreak = 70;
constexpr std::size_t kHardBreak = 85;

// The bytes from a line's start to the one past the hard break, in whole
// 8-byte words.
constexpr std::size_t RunBlock(std::size_t hard) { return (hard + 1 + 7) / 8 * 8; }

// The rest of a line that TakeToCrOrBreak breaks before a CR, which starts
// the next line: at most this many bytes, copied as one block.
constexpr std::size_t kRestBlock = 16;

// Whether the renderer's fast paths hold for a pair of break columns: the
// soft break comes first; the bytes from the one past it to the hard break,
// where a space ends a line, fit one space test; TakeToCrOrBreak's space
// test, from the byte past the soft break, reads no further than a run's
// block from the line's start; and a rest that TakeToCrOrBreak breaks off,
// starting a line, holds no space past the soft break.
constexpr bool BreaksFitFastPaths(std::size_t soft, std::size_t hard) {
  return soft < hard && hard - soft + 1 <= kSpaceBlock && soft + kSpaceBlock <= RunBlock(hard) &&
         kRestBlock <= soft;
}
static_assert(BreaksFitFastPaths(kSoftBreak, kHardBreak));

// The bytes of a run, or of a line that TakeToCrOrBreak breaks at a space,
// up to the one past the hard break, copied as one block.
constexpr std::size_t kRunBlock = RunBlock(kHardBreak);
// How far past a chunk's last byte a rendering may read: a run's block
// (TakeToCrOrBreak's space test reads within it), a rest's block, the
// marks' last group or a space test.
constexpr std::size_t kTextReadPast = std::max({kRunBlock, kRestBlock, kMarkGroup, kSpaceBlock});
static_assert(kTextReadPast <= PaddedBytes::kSpare, "a rendering reads past the chunk's padding");
// How far past the lines a run's block or a rest's block may store.
constexpr std::size_t kTextWritePast = std::max(kRunBlock, kRestBlock);
// The room of a chunk's lines: each byte shows as at most four characters
// and ends at most one line.
constexpr std::size_t kTextRoom = (kEscapeLength + 1) * kTextChunkSize;

// Renders a chunk of text as lines, each ended by a newline, with the
// kernels of Backend.
template <typename Backend>
class TextRenderer {
 public:
  // Builds the lines from line on and gives the end of the last.
  // REQUIRES: kTextRoom bytes from line on, and kTextWritePast more after
  // them, may be written.
  static char* RenderLines(PaddedBytes chunk, char* line);

 private:
  static constexpr unsigned char kCr = 0x0D;
  static constexpr unsigned char kLf = 0x0A;

  TextRenderer(PaddedBytes text, const TextMarks& marks)
      : chunk(text.data()), length(text.size()), marksLeft(marks), mark(marksLeft.Take()) {}

  // Each takes the line from fill on, and tells whether it ended it.
  // TakeToCrOrBreak may end two lines at once, fill then counting the
  // characters of both and the newline between them.
  bool TakeLeadingControl(char* line, std::size_t& fill);
  bool TakeToCrOrBreak(char* line, std::size_t& fill);
  bool TakeRunToStop(char* line, std::size_t& fill);

  // Copies a run of count bytes as one block; the block may read past the
  // run, and store past it, by up to kRunBlock bytes.
  static void CopyRun(char* to, const unsigned char* from, [[maybe_unused]] std::size_t count) {
    assert(count <= kRunBlock);
    Backend::template CopyBlock<kRunBlock>(to, from);
  }

  const unsigned char* const chunk;
  const std::size_t length;
  const std::size_t last = length - 1;
  std::size_t i = 0;  // the next byte
  MarkCursor marksLeft;
  // Always the next control byte at or after i. A run never passes one, so
  // the marks are taken in order, each once i has passed it.
  std::size_t mark;
};

// Each line is taken by TakeToCrOrBreak at once; or, where that fails at a
// control byte the line starts with, by its escape and TakeToCrOrBreak; or
// else in two steps again and again until it ends, TakeToCrOrBreak tried
// after each while the line reaches no further than the soft break. The
// lines TakeToCrOrBreak takes at once, most of them, never test for the
// leading control byte.
template <typename Backend>
char* TextRenderer<Backend>::RenderLines(PaddedBytes text, char* line) {
  TextMarks marks;
  MarkText<Backend>(text.data(), text.size(), &marks);
  TextRenderer lines(text, marks);
  while (lines.i < lines.length) {
    std::size_t fill = 0;
    if (!lines.TakeToCrOrBreak(line, fill) &&
        !(lines.TakeLeadingControl(line, fill) && lines.TakeToCrOrBreak(line, fill))) {
      while (!lines.TakeRunToStop(line, fill) &&
             !(fill <= kSoftBreak && lines.TakeToCrOrBreak(line, fill))) {
      }
    }
    line[fill] = '\n';
    line += fill + 1;
  }
  return line;
}

// Takes at once a line of one of the three kinds that most lines of mail
// text are, and tells whether it did; "|" marks where a line ends:
//  1. a line that ends at a CR that no LF follows, within the hard break
//     and with no space past the soft break before it:  Hi all<cr>|
//  2. a line broken at its first space past the soft break, or at the hard
//     break, before a rest of at most kRestBlock bytes that the CR then
//     ends as a line of its own:                         ...the dump breaks |a line.<cr>|
//  3. a line of plain bytes broken at such a space, or at the hard break,
//     with no control byte right after it:               ...the dump breaks |a line that
// Neighbouring lines often differ in which of 1 and 2 they are, so that is
// no branch: one space test over the bytes from the one past the soft
// break to the hard break, and the mark, give where the line is cut and
// whether a newline goes there, as values. REQUIRES: fill <= kSoftBreak.
template <typename Backend>
[[gnu::always_inline]] inline bool TextRenderer<Backend>::TakeToCrOrBreak(char* line,
                                                                          std::size_t& fill) {
  const std::size_t window = i + kSoftBreak - fill;  // the byte past the soft break
  const std::size_t hardStop = window + (kHardBreak - kSoftBreak);
  // The first space from the window on, or else hardStop, the byte past the
  // hard break: the line breaks after it, where no control byte comes first.
  const std::size_t stop = window + Backend::FirstSpace(chunk + window, kHardBreak - kSoftBreak);
  if (mark < length && chunk[mark] == kCr && (mark == last || chunk[mark + 1] != kLf) &&
      mark <= stop + 1 + kRestBlock) {
    // The line is cut at the CR, or after stop where the CR comes after
    // that: a space at stop ends the line only where a plain byte follows
    // it, the hard break whatever follows. Where the line wraps, a newline
    // goes at the cut, and the rest up to the CR is the next line.
    const std::size_t cut = std::min(stop + 1, mark);
    const std::size_t wraps = std::min(stop + 1, hardStop) < mark;  // 0 or 1
    assert(mark - cut <= kRestBlock);
    CopyRun(line + fill, chunk + i, cut - i);
    char* const cutAt = line + fill + (cut - i);
    *cutAt = '\n';  // where the line is cut at the CR, its escape goes over it
    std::memcpy(cutAt + wraps, chunk + cut, kRestBlock);
    std::memcpy(cutAt + wraps + (mark - cut), "<cr>", kEscapeLength);
    fill += mark - i + wraps + kEscapeLength;
    i = mark + 1;
    mark = marksLeft.Take();
    return true;
  }
  if (stop + 1 < mark) {
    // A space or the hard break ends the line at stop, before a plain byte.
    CopyRun(line + fill, chunk + i, stop + 1 - i);
    fill += stop + 1 - i;
    i = stop + 1;
    return true;
  }
  return false;
}

// Takes the control byte a line starts with, where it is neither CR nor LF
// nor the chunk's last byte, as TakeRunToStop would: its escape, which ends
// no line this early, only one past the hard break. Tells whether it did,
// TakeToCrOrBreak then going on from the byte after it, so that a kludge
// line, <01>MSGID: ...<cr>, is taken in two steps. Its tests make one
// branch, not four, which is mispredicted less where kludges and other
// lines mix. The byte at the mark, the one at i where the line starts with
// a control byte, may be one of the padding's, at the end mark.
// REQUIRES: fill is 0.
template <typename Backend>
[[gnu::always_inline]] inline bool TextRenderer<Backend>::TakeLeadingControl(char* line,
                                                                             std::size_t& fill) {
  static_assert(kEscapeLength <= kSoftBreak, "TakeToCrOrBreak may follow the escape");
  static_assert(kTextReadPast >= 1, "the byte at the end mark may be read");
  assert(fill == 0 && mark <= length);
  const unsigned char first = chunk[mark];
  if ((mark != i) | (i == last) | (first == kCr) | (first == kLf)) return false;
  AppendEscape(line, first);
  fill = kEscapeLength;
  ++i;
  mark = marksLeft.Take();
  return true;
}

// Takes the two steps:
//  1. a run of bytes that cannot end the line, copied at once. A byte ends
//     a line only if it is the chunk's last, if it takes the line past the
//     hard break, if it is a space that takes the line past the soft break,
//     or if it is a control byte (only CR and LF end one, but every control
//     byte is stopped at). The run stops at the first of these: the next
//     control byte comes from the chunk's marks, and a space is looked for
//     only where it would take the line past the soft break. Every byte
//     before the stop is a plain character that takes the line no further
//     than the hard break, or a space no further than the soft break.
//  2. the byte the run stopped at, appended and tested against every rule.
template <typename Backend>
[[gnu::always_inline]] inline bool TextRenderer<Backend>::TakeRunToStop(char* line,
                                                                        std::size_t& fill) {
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
  bool lineEnds = true;  // at the chunk's last byte: nothing is carried over to the next chunk
  if (i != last) {
    unsigned char next = chunk[i + 1];
    lineEnds = fill > kHardBreak ||
               (fill > kSoftBreak && ch == ' ' && next != kLf && next != kCr) ||
               (ch == kCr && next != kLf) || ch == kLf;
  }
  ++i;
  if (mark < i) mark = marksLeft.Take();
  return lineEnds;
}

// The renderers of this program, which all give the same lines, and the
// one that every chunk takes: chosen once, at start-up, from what the
// processor has. Where the build defines TARNWICK_TEXT_AVX2, on x86-64 but
// not on Windows (whose compiler keeps 32-byte values on a stack it does not
// align to them), one is built for AVX2 and BMI1, in a file of its own, with
// marks of its own.
#if defined(TARNWICK_TEXT_AVX2) != (defined(__x86_64__) && !defined(_WIN32))
#error "TARNWICK_TEXT_AVX2 is defined for x86-64 builds but those for Windows, and for no other"
#endif
using RenderLinesFunction = char* (*)(PaddedBytes, char*);
RenderLinesFunction RendererFor(bool hasAvx2);
extern const RenderLinesFunction kChosenRenderer;
#if defined(TARNWICK_TEXT_AVX2)
char* RenderLinesAvx2(PaddedBytes chunk, char* line);
#endif

// Renders one chunk of a message's text, at most kTextChunkSize bytes, as
// lines of the output.
void RenderTextChunk(OutputBuffer& out, PaddedBytes chunk);

#endif  // TARNWICK_DUMP_TEXT_RENDER_H_
