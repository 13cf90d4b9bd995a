#ifndef TARNWICK_DUMP_MESSAGE_HEADER_H_
#define TARNWICK_DUMP_MESSAGE_HEADER_H_

#include "dump/message_record.h"
#include "output/output_buffer.h"

// The block of a record's header, its strings and its sizes, as lines.
void PrintMessageHeader(OutputBuffer& out, const MessageRecord& record);

#endif  // TARNWICK_DUMP_MESSAGE_HEADER_H_
