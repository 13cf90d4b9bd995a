// The text renderer: escapes and line breaks of one chunk, and chunks of a
// whole text.

#include "dump/text_render.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "captured_output.h"
#include "dump/text_marks.h"
#include "golden.h"
#include "gtest/gtest.h"
#include "input/padded_bytes.h"
#include "output/output_buffer.h"
#include "packet_builder.h"
#include "run_tarnwick.h"

// The tests are built with their asserts on; a build that lost them must
// not pass over the checks.
#ifdef NDEBUG
#error "the tests are built to run their asserts, but NDEBUG is set"
#endif

namespace {

// A chunk as the renderer finds it: its bytes at the end of a padded
// buffer, then the spare bytes. They hold the bytes that would change the
// lines most if they were taken for the chunk's: control bytes, CR, LF and
// spaces. The buffer is on the heap and ends right after them, so that a
// read further on is caught by the sanitizer build.
template <std::size_t N = kTextChunkSize>
class SparedChunk {
 public:
  explicit SparedChunk(const std::string& chunk) : buffer_(std::make_unique<PaddedBuffer<N>>()) {
    unsigned char* start = buffer_->data() + N - chunk.size();
    std::copy(chunk.begin(), chunk.end(), start);
    const unsigned char kSpareBytes[] = {'\r', ' ', '\n', 0x01, ' ', '\r', 0x00, ' '};
    for (std::size_t i = 0; i < PaddedBytes::kSpare; ++i) {
      start[chunk.size() + i] = kSpareBytes[i % sizeof(kSpareBytes)];
    }
    bytes_.emplace(buffer_->Bytes(N - chunk.size(), chunk.size()));
  }
  PaddedBytes bytes() const { return *bytes_; }

 private:
  std::unique_ptr<PaddedBuffer<N>> buffer_;
  std::optional<PaddedBytes> bytes_;
};

// The output of chunks rendered into an output buffer.
std::string Rendered(const std::vector<std::string>& chunks) {
  test_support::CapturedOutput captured;
  for (const std::string& chunk : chunks) {
    RenderTextChunk(captured.out(), SparedChunk(chunk).bytes());
  }
  return captured.Text();
}

std::string Render(const std::string& chunk) { return Rendered({chunk}); }

std::string Rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

const char kLongLine[] =
    "This line of text is long enough to show where the dump breaks a line "
    "that has no line ends of its own, near column seventy.\r";

TEST(TextRenderTest, Chunks) {
  struct Row {
    const char* name;
    std::string chunk;
    std::string lines;
  };
  const Row rows[] = {
      {"worked example 1", "Hi all\r\n\r\nSee you\tsoon\n",
       "Hi all<cr><nl>\n<cr><nl>\nSee you<09>soon<nl>\n"},
      {"worked example 2", kLongLine,
       "This line of text is long enough to show where the dump breaks a line that \n"
       "has no line ends of its own, near column seventy.<cr>\n"},
      {"worked example 3", "Done: 50% \x01 \x1b[1m ok\r", "Done: 50% <01> <27>[1m ok<cr>\n"},
      {"one byte", "a", "a\n"},
      {"one control byte", std::string(1, '\0'), "<00>\n"},
      {"escapes", std::string("\0\x09\x1b\x1f", 4), "<00><09><27><31>\n"},
      {"bytes from 0x20 up", " %\x7f\x80\x8d\xff", " %\x7f\x80\x8d\xff\n"},
      {"CR alone", "A\rB", "A<cr>\nB\n"},
      {"CR LF", "A\r\nB", "A<cr><nl>\nB\n"},
      {"LF CR", "A\n\rB", "A<nl>\n<cr>\nB\n"},
      {"CR CR", "\r\r", "<cr>\n<cr>\n"},
      {"tab never breaks", Rep('t', 75) + "\t" + Rep('t', 5),
       Rep('t', 75) + "<09>" + Rep('t', 5) + "\n"},
      {"200 dashes", Rep('-', 200),
       Rep('-', 86) + "\n" + Rep('-', 86) + "\n" + Rep('-', 28) + "\n"},
      {"85 then a control byte", Rep('x', 85) + "\x07" + "y", Rep('x', 85) + "<07>\ny\n"},
      {"space at column 70 stays", Rep('a', 69) + " " + Rep('b', 10),
       Rep('a', 69) + " " + Rep('b', 10) + "\n"},
      {"space at column 71 breaks", Rep('a', 70) + " " + Rep('b', 10),
       Rep('a', 70) + " \n" + Rep('b', 10) + "\n"},
      {"space then space", Rep('a', 70) + "  b", Rep('a', 70) + " \n b\n"},
      {"space at column 71 breaks before a control byte", Rep('a', 70) + " \x01" + "b",
       Rep('a', 70) + " \n<01>b\n"},
      {"space before CR stays", Rep('a', 75) + " \rb", Rep('a', 75) + " <cr>\nb\n"},
      {"space before LF stays", Rep('a', 75) + " \nb", Rep('a', 75) + " <nl>\nb\n"},
      {"escape past column 70 then space", Rep('a', 68) + "\x01 z", Rep('a', 68) + "<01> \nz\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Render(row.chunk), row.lines) << row.name;
  }
}

// Chunk edges of a whole text, through the program.
TEST(TextRenderTest, ChunkEdges) {
  struct Row {
    const char* name;
    std::string text;
    std::string sizes;  // the TextBytes and Total size values
    std::string lines;
  };
  std::string elevenLines;
  for (int i = 0; i < 11; ++i) elevenLines += Rep('x', 86) + "\n";
  const Row rows[] = {
      {"1000 bytes", Rep('x', 1000), "1000 3E8h\n   Total size:    1061 425h",
       elevenLines + Rep('x', 54) + "\n"},
      {"1001 bytes", Rep('x', 1001), "1001 3E9h\n   Total size:    1062 426h",
       elevenLines + Rep('x', 54) + "\nx\n"},
      {"CR as the 1000th byte", Rep('x', 999) + "\r\n", "1001 3E9h\n   Total size:    1062 426h",
       elevenLines + Rep('x', 53) + "<cr>\n<nl>\n"},
  };
  for (const Row& row : rows) {
    packet_builder::Record record;
    record.seenBys.clear();
    record.paths.clear();
    record.text = row.text;
    test_support::TempDir dir;
    dir.Write("t.pkt", packet_builder::EncodePacket(packet_builder::Header(), {record}));
    test_support::RunOptions options;
    options.workDir = dir.path();
    test_support::RunResult result = test_support::RunTarnwick({"-t", "t.pkt"}, options);
    const std::string& block = test_support::kRecordBlock;
    EXPECT_EQ(result.out, test_support::kBanner + test_support::Reading("t.pkt") +
                              test_support::kHeaderBlock + test_support::MessageAt("126 7Eh") +
                              block.substr(0, block.find("   SeenBys:")) +
                              "   SeenBys:       n=0 size=0 0h\n"
                              "   Paths:         n=0 size=0 0h\n"
                              "   TextBytes:     " +
                              row.sizes + "\n" + "\nMessage text:\n\n" + row.lines)
        << row.name;
    EXPECT_EQ(result.status, 0) << row.name;
  }
}

// The rules applied to one byte after another, as plainly as they read.
std::string ReferenceRender(const std::string& chunk) {
  std::string out;
  std::string line;
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(chunk[i]);
    if (ch == '\r') {
      line += "<cr>";
    } else if (ch == '\n') {
      line += "<nl>";
    } else if (ch < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "<%02d>", ch);
      line += escape;
    } else {
      line += static_cast<char>(ch);
    }
    bool last = i + 1 == chunk.size();
    unsigned char next = last ? 0 : static_cast<unsigned char>(chunk[i + 1]);
    if (last || line.size() > 85 ||
        (line.size() > 70 && ch == ' ' && next != '\n' && next != '\r') ||
        (ch == '\r' && next != '\n') || ch == '\n') {
      out += line + "\n";
      line.clear();
    }
  }
  return out;
}

// Chunks made to hit every edge of the renderer's runs: control bytes and
// spaces near columns 70 and 85, bytes from 0x80 up, runs that meet the end
// of the chunk.
std::vector<std::string> RandomChunks() {
  const char kAlphabet[] = {'a',  'a',  'a',    'a',    'a', 'a',    ' ',    ' ',
                            '\r', '\n', '\x01', '\x1f', '!', '\x7f', '\x80', '\xff'};
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(state >> 33);
  };
  std::vector<std::string> chunks;
  for (int round = 0; round < 12000; ++round) {
    std::size_t length = 1 + next() % (round < 8000 ? 200 : 1000);
    // Long plain stretches with a few other bytes, so that lines reach
    // columns 70 and 85.
    std::size_t rarity = 1 + next() % 90;
    std::string chunk;
    for (std::size_t i = 0; i < length; ++i) {
      chunk.push_back(next() % rarity == 0 ? kAlphabet[next() % sizeof(kAlphabet)] : 'x');
    }
    chunks.push_back(chunk);
  }
  return chunks;
}

// The random chunks, each with just its spare bytes after it, through the
// program's renderer. One output buffer takes them all, so it
// fills and is written out many times, and lines are built at every place
// in it.
TEST(TextRenderTest, SameLinesAsTheRulesByteByByte) {
  const std::vector<std::string> chunks = RandomChunks();
  std::string expected;
  std::vector<std::size_t> roundEnds;
  for (const std::string& chunk : chunks) {
    expected += ReferenceRender(chunk);
    roundEnds.push_back(expected.size());
  }
  const std::string text = Rendered(chunks);
  ASSERT_GT(text.size(), 8 * OutputBuffer::kCapacity);  // many times the output buffer
  std::size_t differ = 0;
  while (differ < text.size() && differ < expected.size() && text[differ] == expected[differ]) {
    ++differ;
  }
  std::size_t round = 0;
  while (round < roundEnds.size() && roundEnds[round] <= differ) ++round;
  EXPECT_EQ(text.size(), expected.size());
  EXPECT_EQ(differ, expected.size()) << "first difference in round " << round;
}

// Every renderer of the program, and whether this processor has what it
// needs.
bool HasAvx2() {
#if defined(TARNWICK_TEXT_AVX2)
  __builtin_cpu_init();  // the backends' table is filled in before main
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0;
#else
  return false;
#endif
}
struct Backend {
  const char* name;
  RenderLinesFunction renderLines;
  bool available;
};
const Backend kEveryBackend[] = {
    {"portable", &TextRenderer<PortableText>::RenderLines, true},
#if defined(__SSE2__)
    {"SSE2", &TextRenderer<Sse2Text>::RenderLines, true},
#endif
#if defined(TARNWICK_TEXT_AVX2)
    {"AVX2", &RenderLinesAvx2, HasAvx2()},
#endif
};
using InUse = TextRenderer<FastestText>;

// The renderer chosen at start-up is the one for what this processor has,
// and the choice takes AVX2 where it is built and only where the processor
// has it.
TEST(TextRenderTest, StartUpChoiceFitsTheProcessor) {
  EXPECT_EQ(kChosenRenderer, RendererFor(HasAvx2()));
  EXPECT_EQ(RendererFor(false), &InUse::RenderLines);
#if defined(TARNWICK_TEXT_AVX2)
  EXPECT_EQ(RendererFor(true), &RenderLinesAvx2);
#else
  EXPECT_EQ(RendererFor(true), &InUse::RenderLines);
#endif
}

// Each renderer against the rules, on the random chunks, on lines that end
// near the breaks and on lines that TakeToCrOrBreak breaks before their CR.
// The lines are built in memory of exactly the room a renderer asks for and
// the spare room it may store into, so that a store further on is caught by
// the sanitizer build. It is cleared to zero bytes, which no line holds,
// before each chunk, so that a byte left unwritten is not taken from the
// chunk before.
TEST(TextRenderTest, EveryKernelGivesTheLinesOfTheRules) {
  std::vector<std::string> chunks = RandomChunks();
  // Lines that end at a CR, a space or another control byte near the breaks.
  for (int fill = 60; fill <= 90; ++fill) {
    for (const char* end : {"\r", "\rc", "\r\nc", " \rc", " b\rc", "b \rc", "\x07"}) {
      chunks.push_back(Rep('x', fill) + end);
    }
  }
  chunks.push_back(Rep('a', 69) + "\r" + Rep('b', 69) + " \r");
  chunks.push_back(Rep('\r', kTextChunkSize));
  // Lines broken at a space past the soft break or at the hard break
  // before a rest that a CR ends: rests up to a block and one longer, the
  // CR the chunk's last byte, and after an escape, which TakeToCrOrBreak
  // follows.
  std::string mixed;
  for (std::size_t rest = 0; rest <= kRestBlock + 1; ++rest) {
    const std::string tail = Rep('r', static_cast<int>(rest)) + "\r";
    for (const std::string& line :
         {Rep('x', 75) + " " + tail, Rep('x', 70) + " " + tail, Rep('x', 86) + tail,
          Rep('x', 80) + " " + tail, "\x01" + Rep('x', 66) + " " + tail}) {
      chunks.push_back(line + "c");
      chunks.push_back(line);
    }
    // Neighbours that end in different ways.
    mixed += Rep('a', 20) + "\r" + Rep('b', 72) + " " + tail + Rep('c', 90) + tail;
  }
  chunks.push_back(mixed.substr(0, kTextChunkSize));
  // A line whose space takes it to column 71, where a control byte other
  // than CR and LF follows: the line ends after the space. Plain bytes or
  // an escape before it, the line starting at several columns of the
  // chunk, and the control byte last or followed by more.
  for (const std::string& before :
       {std::string(), std::string("\r"), Rep('p', 7) + "\r", Rep('p', 40) + "\r",
        Rep('p', 63) + "\r", Rep('p', 64) + "\r" + Rep('q', 86) + Rep('r', 20) + "\r",
        Rep('s', 900) + "\r"}) {
    for (const std::string& line : {Rep('x', 70), "\x01" + Rep('x', 66), "ab\x1b" + Rep('x', 64),
                                    std::string("\x1f\x1f") + Rep('x', 62)}) {
      for (char control : std::string("\x01\x1b\0\x09\x1f", 5)) {
        for (const char* after : {"", "yz\r", " z"}) {
          chunks.push_back(before + line + " " + control + after);
        }
      }
    }
  }
  for (const Backend& backend : kEveryBackend) {
    if (!backend.available) {
      std::printf("not run on this processor: the %s renderer\n", backend.name);
      continue;
    }
    std::unique_ptr<char[]> lines(new char[kTextRoom + kTextWritePast]);
    for (std::size_t round = 0; round < chunks.size(); ++round) {
      const std::string& chunk = chunks[round];
      std::fill_n(lines.get(), kTextRoom + kTextWritePast, '\0');
      char* end = backend.renderLines(SparedChunk(chunk).bytes(), lines.get());
      ASSERT_EQ(std::string(lines.get(), end), ReferenceRender(chunk))
          << backend.name << ", chunk " << round;
    }
  }
}

// The break columns that the fast paths rest on, and pairs that would
// break them: a soft break after the hard one, more bytes from the soft
// break to the hard one than one space test takes, a soft break so far on
// that TakeToCrOrBreak's space test would read past a run's block, and one
// so early that a rest's block could hold a space past it.
TEST(TextRenderTest, BreakColumnsThatFitTheFastPaths) {
  struct Row {
    std::size_t soft;
    std::size_t hard;
    bool fits;
  };
  const Row rows[] = {
      {kSoftBreak, kHardBreak, true},
      {72, 85, true},
      {60, 75, true},
      {85, 70, false},
      {70, 70, false},
      {70, 86, false},
      {73, 85, false},
      {70, 73, false},
      {16, 31, true},
      {15, 30, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(BreaksFitFastPaths(row.soft, row.hard), row.fits) << row.soft << ", " << row.hard;
  }
}

// The checks stop a call whose REQUIRES does not hold.
TEST(TextRenderDeathTest, ChecksStopCallsOutsideTheirBounds) {
  SparedChunk<2 * kTextChunkSize> longest(std::string(kTextChunkSize + 1, 'x'));
  std::unique_ptr<char[]> lines(new char[kTextRoom + kTextWritePast]);
  EXPECT_DEATH(InUse::RenderLines(longest.bytes(), lines.get()), "length <= kTextChunkSize");
  EXPECT_DEATH(PortableText::FirstSpace(longest.bytes().data(), kSpaceBlock + 1),
               "count <= kSpaceBlock");
  EXPECT_DEATH(FastestText::FirstSpace(longest.bytes().data(), kSpaceBlock + 1),
               "count <= kSpaceBlock");
}

// The marks and the search for a space of a backend, for every chunk
// length and any bytes, with spaces among them. Each chunk is followed by
// the spare bytes of its padding, in memory that ends there, and those hold
// control bytes and spaces, which must not be taken for the chunk's.
template <typename Backend>
void CheckMarksAndSpaces(const char* name) {
  // Dense control bytes, and sparse ones whose gaps span whole words of
  // marks, for the cursor's steps to the next word and past empty ones.
  const std::vector<unsigned char> kDense = {0x00, 0x0A, 0x0D, 0x1F, 0x20, 0x20,
                                             0x21, 'a',  0x7F, 0x80, 0x9B, 0xFF};
  std::vector<unsigned char> sparse(150, 'a');
  sparse[0] = 0x0D;
  sparse[1] = ' ';
  std::uint64_t state = 99;
  for (const std::vector<unsigned char>& kBytes : {kDense, sparse}) {
    for (std::size_t length = 0; length <= kTextChunkSize; ++length) {
      std::string bytes;
      for (std::size_t i = 0; i < length; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        bytes.push_back(
            static_cast<char>(kBytes[static_cast<std::size_t>(state >> 33) % kBytes.size()]));
      }
      SparedChunk spared(bytes);
      const unsigned char* chunk = spared.bytes().data();
      TextMarks marks;
      MarkText<Backend>(chunk, length, &marks);
      // Taken in order, the marks are the control bytes, then the end,
      // which every later Take gives again.
      MarkCursor cursor(marks);
      for (std::size_t i = 0; i <= length; ++i) {
        if (i < length && chunk[i] >= 0x20) continue;
        ASSERT_EQ(cursor.Take(), i) << name << ", " << length;
      }
      for (int again = 0; again < 3; ++again) ASSERT_EQ(cursor.Take(), length) << name;
      for (std::size_t i = 0; i < length; ++i) {
        // The search for a space looks at up to a block of bytes.
        std::size_t count = std::min(kSpaceBlock, length - i);
        std::size_t space = 0;
        while (space < count && chunk[i + space] != ' ') ++space;
        ASSERT_EQ(Backend::FirstSpace(chunk + i, count), space)
            << name << ", " << length << " at " << i;
      }
    }
  }
}

TEST(TextMarksTest, BackendsFindTheControlBytesAndSpaces) {
  CheckMarksAndSpaces<PortableText>("portable");
#if defined(__SSE2__)
  CheckMarksAndSpaces<Sse2Text>("SSE2");
#endif
}

}  // namespace
