// Calls of Print that do not match their format, one per CASE; each must be
// refused by the compiler with the message its test expects. CASE 0 is a
// call that matches and must compile, so that the others fail for their
// own reason; so must CASE 20, a line at the most room a line may take.

#include <cstddef>
#include <cstdint>

#include "output/escape.h"
#include "output/print.h"

// The widths below are one past the spare room and the most it allows.
static_assert(OutputBuffer::kSpareRoom == 128);

// A value that writes at most N bytes.
template <std::size_t N>
struct OfLength {
  static constexpr std::size_t kMaxLength = N;
  char* WriteTo(char* out) const;
};

void Refused(OutputBuffer& out) {
#if CASE == 0
  PrintLine(out, "%s %-3d %lu %lu %hu %hd %x %02X %-24s %-128s 100%%"_fmt, "a", 1, std::uint64_t{2},
            7u, std::uint16_t{3}, std::int16_t{-4}, 5u, std::uint8_t{6}, "b", "c");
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
  PrintLine(out, "%-129s|"_fmt, "a field wider than the spare room");
#elif CASE == 8
  PrintLine(out, "%hu"_fmt, std::uint32_t{70000});
#elif CASE == 9
  PrintLine(out, "%hd"_fmt, std::int32_t{-70000});
#elif CASE == 10
  PrintLine(out, "%d"_fmt, std::uint32_t{4294967295u});
#elif CASE == 11
  PrintLine(out, "%u"_fmt, -1);
#elif CASE == 12
  PrintLine(out, "%lX"_fmt, std::int64_t{-1});
#elif CASE == 13
  PrintLine(out, "%d"_fmt, 'a');
#elif CASE == 14
  PrintLine(out, "%05s"_fmt, "zeros for a text");
#elif CASE == 15
  PrintLine(out, "%u"_fmt, true);
#elif CASE == 16
  PrintLine(out, "%5s"_fmt, EscapedName{"a name of any length"});
#elif CASE == 17
  // Nine strings of 255 control bytes, 1020 characters each.
  const EscapedText text{nullptr, 0};
  PrintLine(out, "%s%s%s%s%s%s%s%s%s"_fmt, text, text, text, text, text, text, text, text, text);
#elif CASE == 18
  // 24 conversions: with the text after the last, one piece too many.
  PrintLine(out, "%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u."_fmt, 1u, 2u, 3u, 4u, 5u, 6u,
            7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u, 24u);
#elif CASE == 19
  // Pieces of kMaxRoom bytes: with the newline, a byte more than the most
  // room.
  PrintLine(out, "[%s]"_fmt, OfLength<OutputBuffer::kMaxRoom - 2>{});
#elif CASE == 20
  // Pieces of kMaxRoom - 1 bytes, the newline's byte the last of the room.
  PrintLine(out, "[%s]"_fmt, OfLength<OutputBuffer::kMaxRoom - 3>{});
#elif CASE == 21
  // A line of a reserved block takes only values of a known most length:
  // not a plain text, whose length the block's room never counted,
  LineWriter block = out.Reserve(100);
  PrintLine(block, "%s|"_fmt, "a plain text");
#elif CASE == 22
  // nor a text that writes itself through the line.
  LineWriter block = out.Reserve(100);
  PrintLine(block, "%s|"_fmt, EscapedName{"a name of any length"});
#endif
}
