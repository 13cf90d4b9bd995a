#include "driver/packet_dumper.h"

int main(int argc, char** argv) {
  static PacketDumper dumper;
  dumper.Print("\nTarnwick v1.0");
  dumper.Run(argc, argv);
  return dumper.Finish();
}
