#ifndef TARNWICK_DUMP_PACKET_WALK_H_
#define TARNWICK_DUMP_PACKET_WALK_H_

#include "input/packet_input.h"
#include "output/output_buffer.h"

// Dumps the open packet of input to out: its header, checked and shown,
// then its records one by one to its end, each record's text too where
// printText is set. False when it could not be dumped whole, after the
// line that says which part could not be read.
bool DumpOpenPacket(PacketInput& input, OutputBuffer& out, bool printText);

#endif  // TARNWICK_DUMP_PACKET_WALK_H_
