#include "dump/text_render.h"

namespace {

using Renderer = TextRenderer<FastestText>;
static_assert(kTextRoom <= OutputBuffer::kMaxRoom && kTextWritePast <= OutputBuffer::kSpareRoom,
              "a chunk's lines fit one reservation, and a run's block copy past them its spare "
              "room");

bool HasAvx2() {
#if defined(TARNWICK_TEXT_AVX2)
  __builtin_cpu_init();
  // The AVX2 renderer counts bits with BMI1's instructions too.
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0;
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

void RenderTextChunk(OutputBuffer& out, PaddedBytes chunk) {
  LineWriter lines = out.Reserve(kTextRoom);
  lines.Write([chunk](char* at) { return kChosenRenderer(chunk, at); });
}
