#ifndef TARNWICK_TESTS_FUZZ_DUMP_INVARIANTS_H_
#define TARNWICK_TESTS_FUZZ_DUMP_INVARIANTS_H_

// What must hold for the dump of any file whatever: the fuzz target checks
// it for every input, and the tests replay the inputs that once broke it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_support {

struct Dump {
  std::string out;
  int status = -1;
};

// Dumps bytes as the content of one packet file, in this process, with the
// text switch on or off. The banner is not part of the output.
Dump DumpBytes(const std::uint8_t* data, std::size_t size, bool text);

// Checks one input's dumps with the text switch off and on; returns an
// empty text when everything holds, or what went wrong.
std::string CheckDumps(const Dump& plain, const Dump& withText);

}  // namespace fuzz_support

#endif  // TARNWICK_TESTS_FUZZ_DUMP_INVARIANTS_H_
