#include <cstdio>

#include "driver/packet_dumper.h"

int main(int argc, char** argv) {
  // Output is gathered in the dumper's own buffer and handed over in large
  // blocks, each best written at once.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  static PacketDumper dumper;
  dumper.Print("\nTarnwick v1.0"_fmt);
  dumper.Run(argc, argv);
  return dumper.Finish();
}
