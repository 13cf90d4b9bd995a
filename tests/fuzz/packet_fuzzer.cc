// Coverage-guided fuzzing of the whole dump: the input is the content of
// one packet file, dumped with the text switch off and on.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "dump_invariants.h"

// The fuzz build runs the asserts of the code it drives, as the tests of
// the sanitizer build do.
#if defined(NDEBUG) && defined(TARNWICK_ASSERTS_EXPECTED)
#error "the fuzz target is built to run its asserts, but NDEBUG is set"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::Dump plain = fuzz_support::DumpBytes(data, size, false);
  fuzz_support::Dump withText = fuzz_support::DumpBytes(data, size, true);
  std::string why = fuzz_support::CheckDumps(plain, withText);
  if (!why.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n--- text off (status %d):\n%s\n", why.c_str(),
                 plain.status, plain.out.c_str());
    std::abort();
  }
  return 0;
}
