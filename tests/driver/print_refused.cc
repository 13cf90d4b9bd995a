// Calls of Print that do not match their format, one per CASE; each must be
// refused by the compiler with the message its test expects. CASE 0 is a
// call that matches and must compile, so that the others fail for their
// own reason.

#include <cstdint>

#include "driver/print.h"

void Refused(OutputBuffer& out) {
#if CASE == 0
  PrintLine(out, "%s %-3d %lu %hu 100%%"_fmt, "a", 1, std::uint64_t{2}, 3);
#elif CASE == 1
  PrintLine(out, "%s %d"_fmt, "too few");
#elif CASE == 2
  PrintLine(out, "%s"_fmt, "too", "many");
#elif CASE == 3
  PrintLine(out, "%d"_fmt, "a text for a number");
#elif CASE == 4
  PrintLine(out, "%s"_fmt, 42);
#elif CASE == 5
  PrintLine(out, "%u"_fmt, std::uint64_t{1});
#elif CASE == 6
  PrintLine(out, "%q"_fmt, 1);
#elif CASE == 7
  PrintLine(out, "%-200s|"_fmt, "a field wider than the spare room");
#endif
}
