#ifndef TARNWICK_TESTS_SUPPORT_DUMP_IN_PROCESS_H_
#define TARNWICK_TESTS_SUPPORT_DUMP_IN_PROCESS_H_

// Runs a dump in the test's own process, with the tests' copy of the code,
// whose asserts are on: a write past a line's room or a read past the
// largest stops the test there, where the program itself, built without
// them, may go on and show nothing wrong.

#include <cstdio>
#include <string>
#include <vector>

#include "run_tarnwick.h"

namespace test_support {

// The output and exit status of a run with these arguments after the
// program's name; the banner, which only the program prints, is not part
// of the output, and err is empty.
RunResult DumpInProcess(const std::vector<std::string>& args);

// The exit status of such a run whose output goes to output, written on
// its descriptor as the program writes its standard output; output is left
// open.
int DumpInProcess(const std::vector<std::string>& args, std::FILE* output);

}  // namespace test_support

#endif  // TARNWICK_TESTS_SUPPORT_DUMP_IN_PROCESS_H_
