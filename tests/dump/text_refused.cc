// Text renderers that must not compile, one per CASE; each must be refused
// with the message its test expects. CASE 0 is the renderer the program
// builds and must compile, so that the others fail for their own reason.

#include <cstddef>

#include "dump/text_render.h"

namespace {

constexpr std::size_t kChunk = 1000;
[[maybe_unused]] constexpr TextKernels kPortable{false, false, true};
// Differs from the fastest kernels everywhere, where SSE2 is there or not.
constexpr TextKernels kPortableWithoutShortcut{false, false, false};

}  // namespace

#if CASE == 0
template class TextRenderer<kTextBreaks, kChunk, kFastestTextKernels>;
template class TextRenderer<kTextBreaks, kChunk, kPortableWithoutShortcut>;
#elif CASE == 1
// The bytes from column 71 to the hard break at 86 are 16: one more than
// the space test takes at once.
template class TextRenderer<TextBreaks{70, 86}, kChunk, kPortable>;
#elif CASE == 2
// A line of 82 characters and <cr> would pass the hard break at 85.
template class TextRenderer<TextBreaks{83, 85}, kChunk, kPortable>;
#elif CASE == 3
template class TextRenderer<TextBreaks{85, 70}, kChunk, kPortable>;
#endif
