/*
 * Chooses a line renderer during static initialization and passes each text chunk through it,
 * straight into reserved output.
 */
#include "dump/text_render.h"

#include "driver/packet_dumper.h"

namespace {

using Renderer = TextRenderer<FastestText>;
static_assert(Renderer::kRoom <= OutputBuffer::kMaxRoom &&
                  Renderer::kWritePast <= OutputBuffer::kSpareRoom,
              "a chunk's lines fit one reservation, and a run's block copy past them its spare "
              "room");

bool HasAvx2() {
#if defined(TARNWICK_TEXT_AVX2)
  // The initializer of kChosenRenderer gets here, so processor detection is run explicitly before
  // its result is asked for.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

}  // namespace

RenderLinesFunction RendererFor([[maybe_unused]] bool hasAvx2) {
#if defined(TARNWICK_TEXT_AVX2)
  if (hasAvx2) return &RenderLinesAvx2;
#endif
  return &Renderer::RenderLines;
}

const RenderLinesFunction kChosenRenderer = RendererFor(HasAvx2());

void PacketDumper::RenderTextChunk(PaddedBytes chunk) {
  // At worst each of 1000 bytes becomes a four-character escape and a newline, 5000 bytes in all.
  LineWriter lines = out.Reserve(Renderer::kRoom);
  lines.Write([chunk](char* at) { return kChosenRenderer(chunk, at); });
}
