#ifndef TARNWICK_OUTPUT_PRINT_H_
#define TARNWICK_OUTPUT_PRINT_H_

// printf-style formats that the compiler takes apart. A format such as
// "   %-10s %-3d '%s'"_fmt is parsed while the program is compiled; each call
// of PrintLine with it becomes code that copies the literal pieces and
// writes each argument straight into the output buffer. A call whose
// arguments do not match its format does not compile.

#include <bit>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "output/decimal.h"
#include "output/output_buffer.h"

// A format: a literal of the program's own, written with the suffix _fmt.
template <std::size_t N>
struct FormatText {
  char text[N] = {};
  constexpr FormatText(const char (&literal)[N]) {  // NOLINT: a literal converts implicitly
    for (std::size_t i = 0; i < N; ++i) text[i] = literal[i];
  }
};

template <FormatText F>
struct Format {};

template <FormatText F>
constexpr Format<F> operator""_fmt() {
  return {};
}

namespace print_detail {

// The texts that %s takes: a plain text, anything that converts to a
// std::string_view (a literal, a zero-terminated const char*), copied whole;
// a value that writes itself in place, at most kMaxLength bytes; or a text
// of any length that writes itself through the line, with room for rest
// more bytes after it, and takes no width.
template <typename T>
concept PlainText = std::is_convertible_v<const T&, std::string_view>;

template <typename T>
concept WritesItself = requires(const T& value, char* out) {
  { T::kMaxLength } -> std::convertible_to<std::size_t>;
  { value.WriteTo(out) } -> std::same_as<char*>;
};

template <typename T>
concept WritesThrough = requires(const T& value, LineWriter& line, std::size_t rest) {
  value.WriteTo(line, rest);
};

// The integers that a number conversion takes: not bool, and not a plain
// char, which is signed on some machines and unsigned on others.
template <typename T>
concept Integer = std::is_integral_v<T> && !std::same_as<T, bool> && !std::same_as<T, char>;

// One conversion: "%-14s" is a left-justified field of width 14 whose
// conversion is 's'. A number conversion takes only a type whose every
// value it prints whole: %d a signed type, %u, %x and %X an unsigned one;
// without a length letter a type of at most 32 bits, with h one of at most
// 16 and with l one of at most 64. A width never cuts a longer value.
struct Field {
  bool leftJustify = false;
  bool zeroPad = false;
  std::size_t width = 0;
  char length = 0;
  char conversion = 0;  // 's', 'd', 'u', 'x' or 'X'; 0: no conversion
};

// Literal text of the format, then the conversion that follows it, if any,
// and the index of that conversion's argument.
struct Piece {
  std::size_t start = 0;
  std::size_t length = 0;
  Field field;
  std::size_t argument = 0;
};

constexpr std::size_t kMaxPieces = 24;

struct ParsedFormat {
  Piece pieces[kMaxPieces] = {};
  std::size_t pieceCount = 0;
  std::size_t conversionCount = 0;
  std::size_t textCount = 0;  // of them %s
  bool valid = true;          // every '%' begins "%%" or a conversion we know
};

// Runs while the program is compiled: a format is taken apart into pieces,
// "%%" ending a piece after its first '%'.
template <std::size_t N>
constexpr ParsedFormat Parse(const FormatText<N>& format) {
  ParsedFormat parsed;
  const char* text = format.text;
  const std::size_t end = N - 1;
  std::size_t at = 0;
  while (parsed.valid) {
    if (parsed.pieceCount == kMaxPieces) {
      parsed.valid = false;
      break;
    }
    Piece& piece = parsed.pieces[parsed.pieceCount++];
    piece.start = at;
    while (at < end && text[at] != '%') ++at;
    if (at + 1 < end && text[at + 1] == '%') {
      piece.length = at + 1 - piece.start;
      at += 2;
      continue;
    }
    piece.length = at - piece.start;
    if (at == end) break;
    Field& field = piece.field;
    for (++at; at < end && (text[at] == '-' || text[at] == '0'); ++at) {
      (text[at] == '-' ? field.leftJustify : field.zeroPad) = true;
    }
    for (; at < end && text[at] >= '0' && text[at] <= '9'; ++at) {
      field.width = field.width * 10 + static_cast<std::size_t>(text[at] - '0');
    }
    if (at < end && (text[at] == 'h' || text[at] == 'l')) field.length = text[at++];
    char c = at < end ? text[at++] : 0;
    bool known = c == 's' ? field.length == 0 && !field.zeroPad
                          : c == 'd' || c == 'u' || c == 'x' || c == 'X';
    parsed.valid = known;
    field.conversion = c;
    piece.argument = parsed.conversionCount++;
    if (c == 's') ++parsed.textCount;
  }
  return parsed;
}

template <FormatText F>
inline constexpr ParsedFormat kParsed = Parse(F);

template <FormatText F, std::size_t I>
inline constexpr Field kFieldOf = kParsed<F>.pieces[I].field;

// The most that a value of type T can write, its field's padding aside. A
// text of any length counts 0 here: its length is checked as it is written.
template <typename T>
constexpr std::size_t MaxLength() {
  if constexpr (WritesItself<T>) {
    return T::kMaxLength;
  } else if constexpr (Integer<T>) {
    return 21;  // 20 digits and a sign
  } else {
    return 0;
  }
}
static_assert(kShortStore <= MaxLength<std::uint8_t>(),
              "an integer's short store stays within the room of its field");

// The room that the pieces from `first` on reserve, the newline aside, the
// most of each argument's value given by argument: a field takes its width
// or its value's most, whichever is more. A plain text's own length is
// reserved as it is written.
template <FormatText F>
constexpr std::size_t RoomOfPieces(std::size_t first, const std::size_t* mostOfArgument) {
  std::size_t room = 0;
  for (std::size_t i = first; i < kParsed<F>.pieceCount; ++i) {
    const Piece& piece = kParsed<F>.pieces[i];
    room += piece.length;
    if (piece.field.conversion != 0) {
      std::size_t most = mostOfArgument[piece.argument];
      room += piece.field.width > most ? piece.field.width : most;
    }
  }
  return room;
}

// The most of each argument of the types Args, in order.
template <typename... Args>
inline constexpr std::size_t kMostOf[sizeof...(Args) + 1] = {MaxLength<Args>()..., 0};

// Writes pad spaces at out and returns their end. All Width spaces of the
// field are stored, so that the store has a fixed size: those past the
// pad, and past the reservation, fall in the output buffer's spare room.
template <std::size_t Width>
inline char* PadStoringWidth(char* out, std::size_t pad) {
  static_assert(Width <= OutputBuffer::kSpareRoom,
                "Print: a field is wider than the output buffer's spare room");
  if constexpr (Width > 0) std::memset(out, ' ', Width);
  return out + pad;
}

inline unsigned HexDigits(std::uint64_t value) {
  return static_cast<unsigned>(std::bit_width(value | 1) + 3) / 4;
}

// A hexadecimal number of at most this many digits, as every 32-bit value
// is, is written by one store of this many bytes, its digits first: one of
// fewer digits stores past its end, within the room of its field where it
// starts the field, and else, right-justified in a wider field, in the room
// after the field or the output buffer's spare room.
inline constexpr unsigned kHexStore = 8;
static_assert(kHexStore <= MaxLength<std::uint8_t>(),
              "a hexadecimal store from a field's start stays within the room of its field");
static_assert(kHexStore <= OutputBuffer::kSpareRoom,
              "a hexadecimal store at a field's end stays within the spare room");

// The two hexadecimal digits of each byte, the first in the low byte.
template <bool Upper>
inline constexpr auto kHexPairs = [] {
  struct {
    std::uint16_t pairs[256] = {};
  } table;
  const char* set = Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (unsigned v = 0; v < 256; ++v) {
    table.pairs[v] = static_cast<std::uint16_t>(set[v >> 4] | set[v & 0xF] << 8);
  }
  return table;
}();

// Writes value in `digits` hexadecimal digits, like WriteDecimal. Up to
// kHexStore digits take no step a digit: the four bytes of the value give
// eight digits by their pairs, and those before the value's go.
// REQUIRES: out holds `digits` bytes, and kHexStore if more;
// digits >= HexDigits(value).
inline char* WriteHex(char* out, std::uint64_t value, unsigned digits, bool upper) {
  assert(digits >= HexDigits(value));
  if (digits > kHexStore) [[unlikely]] {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* end = out + digits;
    for (char* at = end; at != out; value >>= 4) *--at = set[value & 0xF];
    return end;
  }
  const std::uint16_t* pairs = upper ? kHexPairs<true>.pairs : kHexPairs<false>.pairs;
  // The text of the eight digits, its first byte lowest.
  std::uint64_t text = 0;
  for (unsigned i = 0; i < kHexStore / 2; ++i) text = text << 16 | pairs[value >> 8 * i & 0xFF];
  text >>= 8 * (kHexStore - digits);
  for (unsigned i = 0; i < kHexStore; ++i) out[i] = static_cast<char>(text >> 8 * i);
  return out + digits;
}

// Writes an integer as the field of piece I says. (The field is looked up
// here rather than passed as a template argument: g++ 12 takes two fields
// that differ only in their flags for one.)
template <FormatText F, std::size_t I, typename T>
inline char* WriteInteger(char* at, T argument) {
  constexpr Field kField = kFieldOf<F, I>;
  std::uint64_t value = 0;
  bool negative = false;
  if constexpr (std::is_signed_v<T>) {
    // A signed char here is an int8_t, a number, and is taken as one.
    std::int64_t signedValue = argument;  // NOLINT(bugprone-signed-char-misuse)
    negative = signedValue < 0;
    value = negative ? 0 - static_cast<std::uint64_t>(signedValue)
                     : static_cast<std::uint64_t>(signedValue);
  } else {
    value = argument;
  }
  constexpr bool kHex = kField.conversion == 'x' || kField.conversion == 'X';
  if constexpr (!kHex && (kField.width == 0 || kField.leftJustify)) {
    // Nothing goes before the number: its digits need not be counted first.
    char* start = at;
    if (negative) *at++ = '-';
    at = WriteDecimal(at, value);
    auto length = static_cast<std::size_t>(at - start);
    return PadStoringWidth<kField.width>(at, kField.width > length ? kField.width - length : 0);
  } else {
    unsigned digits = kHex ? HexDigits(value) : DecimalDigits(value);
    std::size_t length = digits + (negative ? 1 : 0);
    std::size_t pad = kField.width > length ? kField.width - length : 0;
    constexpr bool kZeros = kField.zeroPad && !kField.leftJustify;
    if (!kField.leftJustify && !kZeros) at = PadStoringWidth<kField.width>(at, pad);
    if (negative) *at++ = '-';
    if (kZeros) digits += static_cast<unsigned>(pad);
    at = kHex ? WriteHex(at, value, digits, kField.conversion == 'X')
              : WriteDecimal(at, value, digits);
    if (kField.leftJustify) at = PadStoringWidth<kField.width>(at, pad);
    return at;
  }
}

// Writes a text as the field of piece I says; kRest is the room that the
// pieces after it and the newline can take.
template <FormatText F, std::size_t I, std::size_t kRest, typename T>
inline void WriteText(LineWriter& line, const T& argument) {
  constexpr Field kField = kFieldOf<F, I>;
  if constexpr (PlainText<T>) {
    std::string_view text = argument;
    std::size_t pad = kField.width > text.size() ? kField.width - text.size() : 0;
    auto padding = [pad](char* at) { return PadStoringWidth<kFieldOf<F, I>.width>(at, pad); };
    if (!kField.leftJustify) line.Write(padding);
    line.AppendAnyLength(text, kField.width + kRest);
    if (kField.leftJustify) line.Write(padding);
  } else if constexpr (WritesThrough<T>) {
    static_assert(kField.width == 0, "Print: a text of any length takes no width");
    argument.WriteTo(line, kRest);
  } else {
    // Written in place; a right-justified one is moved over after.
    line.Write([&argument](char* start) {
      char* at = argument.WriteTo(start);
      auto length = static_cast<std::size_t>(at - start);
      assert(length <= T::kMaxLength);
      constexpr Field kThis = kFieldOf<F, I>;
      std::size_t pad = kThis.width > length ? kThis.width - length : 0;
      if (kThis.leftJustify) return PadStoringWidth<kThis.width>(at, pad);
      if (pad > 0) {
        std::memmove(start + pad, start, length);
        std::memset(start, ' ', pad);
      }
      return at + pad;
    });
  }
}

template <FormatText F, std::size_t I, typename... Args>
inline void WritePiece(LineWriter& line, const std::tuple<const Args&...>& args) {
  constexpr Piece kPiece = kParsed<F>.pieces[I];
  line.Append(std::string_view(F.text + kPiece.start, kPiece.length));
  if constexpr (kPiece.field.conversion != 0) {
    const auto& argument = std::get<kPiece.argument>(args);
    using T = std::remove_cv_t<std::remove_reference_t<decltype(argument)>>;
    if constexpr (kPiece.field.conversion == 's') {
      static_assert(PlainText<T> || WritesItself<T> || WritesThrough<T>,
                    "Print: a %s conversion takes a text, not a number");
      WriteText<F, I, RoomOfPieces<F>(I + 1, kMostOf<Args...>) + 1>(line, argument);
    } else {
      constexpr Field kField = kPiece.field;
      static_assert(Integer<T> || std::is_same_v<T, char>,
                    "Print: a number conversion takes an integer, not a text");
      static_assert(!std::is_same_v<T, char>,
                    "Print: a number conversion takes no plain char, whose sign differs "
                    "between machines");
      static_assert(!Integer<T> || kField.conversion != 'd' || std::is_signed_v<T>,
                    "Print: %d takes a signed type (an unsigned one takes %u, %x or %X)");
      static_assert(!Integer<T> || kField.conversion == 'd' || std::is_unsigned_v<T>,
                    "Print: %u, %x and %X take an unsigned type (a signed one takes %d)");
      static_assert(!Integer<T> || kField.length != 0 || sizeof(T) <= 4,
                    "Print: a 64-bit value needs the length letter l");
      static_assert(!Integer<T> || kField.length != 'h' || sizeof(T) <= 2,
                    "Print: the length letter h takes a type of at most 16 bits");
      if constexpr (Integer<T>) {
        line.Write([&argument](char* at) { return WriteInteger<F, I>(at, argument); });
      }
    }
  }
}

// Always inlined: a line's code is only fast where its arguments' values
// are in sight (g++ 12 once kept the record's summary line out of line for
// no more than two extra arguments, and the header dump lost 2.5%).
template <FormatText F, typename... Args, std::size_t... I>
[[gnu::always_inline]] inline void WriteLine(LineWriter& line, std::index_sequence<I...>,
                                             const Args&... args) {
  static_assert(kParsed<F>.valid,
                "Print: the format holds a conversion that is not known, or too many of them");
  static_assert(kParsed<F>.conversionCount == sizeof...(Args),
                "Print: the number of arguments is not the number of conversions");
  static_assert(RoomOfPieces<F>(0, kMostOf<Args...>) < OutputBuffer::kMaxRoom,
                "Print: the line may be too long");
  std::tuple<const Args&...> list(args...);
  (WritePiece<F, I>(line, list), ...);
  line.Append("\n");
}

}  // namespace print_detail

// The most room that a line of the format takes, its newline included,
// with the texts of its %s conversions of the types Texts, in order; a
// plain text counts only its field's width. A number of any type takes the
// same room.
template <typename... Texts, FormatText F>
constexpr std::size_t LineRoom(Format<F>) {
  using namespace print_detail;
  static_assert(kParsed<F>.textCount == sizeof...(Texts), "LineRoom: a type for each %s");
  std::size_t mostOfArgument[kMaxPieces] = {};
  std::size_t texts = 0;
  for (const Piece& piece : kParsed<F>.pieces) {
    char conversion = piece.field.conversion;
    if (conversion != 0) {
      mostOfArgument[piece.argument] =
          conversion == 's' ? kMostOf<Texts...>[texts++] : kMostOf<int>[0];
    }
  }
  return RoomOfPieces<F>(0, mostOfArgument) + 1;
}

// Writes one line: the format with its arguments, then a newline.
template <FormatText F, typename... Args>
[[gnu::always_inline]] inline void PrintLine(OutputBuffer& out, Format<F>, const Args&... args) {
  LineWriter line =
      out.Reserve(print_detail::RoomOfPieces<F>(0, print_detail::kMostOf<Args...>) + 1);
  print_detail::WriteLine<F>(line, std::make_index_sequence<print_detail::kParsed<F>.pieceCount>{},
                             args...);
}

// Writes one line of a block whose room was reserved at once, which counts
// LineRoom for it: its values are all of a known most length.
template <FormatText F, typename... Args>
[[gnu::always_inline]] inline void PrintLine(LineWriter& block, Format<F>, const Args&... args) {
  static_assert(((!print_detail::PlainText<Args> && !print_detail::WritesThrough<Args>)&&...),
                "Print: a line of a block takes no text of any length");
  print_detail::WriteLine<F>(block, std::make_index_sequence<print_detail::kParsed<F>.pieceCount>{},
                             args...);
}

#endif  // TARNWICK_OUTPUT_PRINT_H_
