#ifndef TARNWICK_DUMP_HEADER_BLOCKS_H_
#define TARNWICK_DUMP_HEADER_BLOCKS_H_

#include "dump/message_record.h"
#include "output/output_buffer.h"
#include "packet/format.h"

// The block of a packet's header, as lines.
void PrintPacketHeader(OutputBuffer& out, const PacketHeader& header);
// The block of a record's header, its strings and its sizes, as lines.
void PrintMessageHeader(OutputBuffer& out, const MessageRecord& record);

#endif  // TARNWICK_DUMP_HEADER_BLOCKS_H_
