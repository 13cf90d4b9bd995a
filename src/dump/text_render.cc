#include "driver/packet_dumper.h"
#include "dump/escape.h"

namespace {

// A line is cut once it holds more than 85 characters, or after a space
// that takes it past column 70 when no line end follows. An escape is never
// split, so a line holds at most 85 + 4 characters.
constexpr std::size_t kHardBreak = 85;
constexpr std::size_t kSoftBreak = 70;
constexpr std::size_t kLineBufferSize = 100;
static_assert(kHardBreak + kEscapeLength < kLineBufferSize, "");

constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;

}  // namespace

void PacketDumper::RenderTextChunk(const unsigned char* chunk,
                                   std::uint32_t length) {
  char line[kLineBufferSize];
  std::size_t fill = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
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
    if (lineEnds) {
      line[fill] = '\0';
      Print("%s", line);
      fill = 0;
    }
  }
}
