#include "dump/text_render.h"

#include "driver/packet_dumper.h"

namespace {

using Renderer = TextRenderer<kTextBreaks, kTextChunkSize, kFastestTextKernels>;
static_assert(Renderer::kRoom <= OutputBuffer::kMaxLineRoom, "a chunk's lines fit one reservation");
static_assert(Renderer::kWritePast <= OutputBuffer::kSpareRoom,
              "a run's block copy may store past the chunk's lines, into the spare room after "
              "the reservation");
static_assert(Renderer::kReadPast <= kReadSpare,
              "a run's block copy and the marks' last group may read past the chunk's end, into "
              "the spare bytes after the read-ahead buffer");

}  // namespace

void PacketDumper::RenderTextChunk(const unsigned char* chunk, TextChunkLength length) {
  char* line = out.BeginLines(Renderer::kRoom);
  out.EndLines(Renderer::RenderLines(chunk, length.value(), line));
}
