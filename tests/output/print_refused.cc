// Calls of Print that do not match their format, one a case, each named for
// the rule it breaks and compiled on its own with -DCASE -DCASE_<Name>: each
// must be refused by the compiler with the message its test
// PrintRefused.<Name> expects. MatchingCall is a call that matches and must
// compile, so that the others fail for their own reason; it is also the file
// as a tool reads it without -DCASE. LineJustInsideTheMostRoom must compile
// too: it takes the most room a line may take, a byte less than the line of
// LineOfTheMostRoomAndItsNewline.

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
#if !defined(CASE) || defined(CASE_MatchingCall)
  PrintLine(out, "%s %-3d %lu %lu %hu %hd %x %02X %-24s %-128s 100%%"_fmt, "a", 1, std::uint64_t{2},
            7u, std::uint16_t{3}, std::int16_t{-4}, 5u, std::uint8_t{6}, "b", "c");
#elif defined(CASE_TooFewArguments)
  PrintLine(out, "%s %d"_fmt, "too few");
#elif defined(CASE_TooManyArguments)
  PrintLine(out, "%s"_fmt, "too", "many");
#elif defined(CASE_TextForANumber)
  PrintLine(out, "%d"_fmt, "a text for a number");
#elif defined(CASE_NumberForAText)
  PrintLine(out, "%s"_fmt, 42);
#elif defined(CASE_SixtyFourBitsWithoutL)
  PrintLine(out, "%u"_fmt, std::uint64_t{1});
#elif defined(CASE_UnknownConversion)
  PrintLine(out, "%q"_fmt, 1);
#elif defined(CASE_FieldWiderThanSpareRoom)
  PrintLine(out, "%-129s|"_fmt, "a field wider than the spare room");
#elif defined(CASE_LetterHOnAnUnsigned32)
  PrintLine(out, "%hu"_fmt, std::uint32_t{70000});
#elif defined(CASE_LetterHOnASigned32)
  PrintLine(out, "%hd"_fmt, std::int32_t{-70000});
#elif defined(CASE_SignedConversionOfAnUnsigned)
  PrintLine(out, "%d"_fmt, std::uint32_t{4294967295u});
#elif defined(CASE_UnsignedConversionOfASigned)
  PrintLine(out, "%u"_fmt, -1);
#elif defined(CASE_HexOfASigned64)
  PrintLine(out, "%lX"_fmt, std::int64_t{-1});
#elif defined(CASE_PlainCharForANumber)
  PrintLine(out, "%d"_fmt, 'a');
#elif defined(CASE_ZeroFlagOnText)
  PrintLine(out, "%05s"_fmt, "zeros for a text");
#elif defined(CASE_BoolForANumber)
  PrintLine(out, "%u"_fmt, true);
#elif defined(CASE_WidthOnATextOfAnyLength)
  PrintLine(out, "%5s"_fmt, EscapedName{"a name of any length"});
#elif defined(CASE_LineMayBeTooLong)
  // Nine strings of 255 control bytes, 1020 characters each.
  const EscapedText text{nullptr, 0};
  PrintLine(out, "%s%s%s%s%s%s%s%s%s"_fmt, text, text, text, text, text, text, text, text, text);
#elif defined(CASE_TooManyConversions)
  // 24 conversions: with the text after the last, one piece too many.
  PrintLine(out, "%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u%u."_fmt, 1u, 2u, 3u, 4u, 5u, 6u,
            7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u, 24u);
#elif defined(CASE_LineOfTheMostRoomAndItsNewline)
  // Pieces of kMaxRoom bytes: with the newline, a byte more than the most
  // room.
  PrintLine(out, "[%s]"_fmt, OfLength<OutputBuffer::kMaxRoom - 2>{});
#elif defined(CASE_LineJustInsideTheMostRoom)
  // Pieces of kMaxRoom - 1 bytes, the newline's byte the last of the room.
  PrintLine(out, "[%s]"_fmt, OfLength<OutputBuffer::kMaxRoom - 3>{});
#elif defined(CASE_PlainTextInABlockLine)
  // A line of a reserved block takes only values of a known most length:
  // not a plain text, whose length the block's room never counted,
  LineWriter block = out.Reserve(100);
  PrintLine(block, "%s|"_fmt, "a plain text");
#elif defined(CASE_TextOfAnyLengthInABlockLine)
  // nor a text that writes itself through the line.
  LineWriter block = out.Reserve(100);
  PrintLine(block, "%s|"_fmt, EscapedName{"a name of any length"});
#else
#error "no case of this file is named by a -DCASE_ definition"
#endif
}
