#include "dump/text_render.h"

#include "driver/packet_dumper.h"

namespace {

using Renderer = TextRenderer<FastestText>;
static_assert(Renderer::kRoom <= OutputBuffer::kMaxRoom &&
                  Renderer::kWritePast <= OutputBuffer::kSpareRoom,
              "a chunk's lines fit one reservation, and a run's block copy past them its spare "
              "room");

}  // namespace

void PacketDumper::RenderTextChunk(PaddedBytes chunk) {
  LineWriter lines = out.Reserve(Renderer::kRoom);
  lines.Write([chunk](char* at) { return Renderer::RenderLines(chunk, at); });
}
