#ifndef TARNWICK_DUMP_PACKET_HEADER_H_
#define TARNWICK_DUMP_PACKET_HEADER_H_

#include "output/output_buffer.h"
#include "packet/format.h"

// The block of a packet's header, as lines.
void PrintPacketHeader(OutputBuffer& out, const PacketHeader& header);

#endif  // TARNWICK_DUMP_PACKET_HEADER_H_
