#ifndef TARNWICK_DRIVER_SHOWN_NAME_H_
#define TARNWICK_DRIVER_SHOWN_NAME_H_

#include "input/packet_input.h"
#include "output/escape.h"

// A name from the command line as it is printed: the bytes as given, or on
// Windows the name in the form the output shows, escaped as EscapedName
// says. Valid until the next call.
EscapedName ShownName(const PathChar* name);

#endif  // TARNWICK_DRIVER_SHOWN_NAME_H_
