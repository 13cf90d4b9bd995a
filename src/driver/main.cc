#include <cstdio>

#include "driver/packet_dumper.h"

namespace {

int RunProgram(int argc, PathChar** argv) {
  // Output is gathered in the dumper's own buffer and handed over in large
  // blocks, each best written at once.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  static PacketDumper dumper;
  dumper.Print("\nTarnwick v1.0"_fmt);
  dumper.Run(argc, argv);
  return dumper.Finish();
}

}  // namespace

#ifdef _WIN32
// The arguments as the wide strings the system gives (linked with
// -municode), so that no name passes through a code page on its way in.
int wmain(int argc, wchar_t** argv) { return RunProgram(argc, argv); }
#else
int main(int argc, char** argv) { return RunProgram(argc, argv); }
#endif
