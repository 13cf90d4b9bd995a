#include "driver/print.h"

#include <cstring>

#include "packet/digit_pairs.h"

void OutputBuffer::AppendLong(const char* bytes, std::size_t count) {
  while (count > 0) {
    if (fill_ == sizeof(buffer_)) Flush();
    std::size_t room = sizeof(buffer_) - fill_;
    std::size_t take = count < room ? count : room;
    std::memcpy(buffer_ + fill_, bytes, take);
    fill_ += take;
    bytes += take;
    count -= take;
  }
}

void OutputBuffer::Flush() {
  if (fill_ > 0) std::fwrite(buffer_, 1, fill_, stream_);
  fill_ = 0;
  std::fflush(stream_);
  if (std::ferror(stream_) != 0) lost_ = true;
}

bool OutputBuffer::FinishedCleanly() {
  Flush();
  return std::ferror(stream_) == 0;
}

namespace {

constexpr std::size_t kMaxWidth = 99;
constexpr std::size_t kMaxArgs = 32;
constexpr std::size_t kIntegerDigits = 24;  // 20 decimal digits and a sign

// One conversion of a format: "%-14s" is a left-justified field of width
// 14 whose conversion is 's'.
struct Field {
  bool leftJustify = false;
  bool zeroPad = false;
  std::size_t width = 0;
  char length = 0;  // 0, 'h' or 'l'
  char conversion = 0;
};

// Where a line is formatted: straight into buffer memory known to hold it,
// or through the buffer's checked appends for a line of unknown size.
//
// RoomSink writes short pieces with fixed-size copies, which the compiler
// turns into single moves: a few bytes past a piece may be written, into
// room that the bound of the line leaves for it (kSlack per argument).
constexpr std::size_t kSlack = 32;

struct RoomSink {
  char* at;
  void Put(char c) { *at++ = c; }
  void Put(const char* s, std::size_t n) {
    // Two overlapping copies cover every length from 4 to 16 without
    // reading outside s.
    if (n >= 8 && n <= 16) {
      std::memcpy(at, s, 8);
      std::memcpy(at + n - 8, s + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(at, s, 4);
      std::memcpy(at + n - 4, s + n - 4, 4);
    } else if (n < 4) {
      for (std::size_t i = 0; i < n; ++i) at[i] = s[i];
    } else {
      std::memcpy(at, s, n);
    }
    at += n;
  }
  // s may be read up to 32 bytes from its start. REQUIRES: n <= 32.
  void PutFromSlack(const char* s, std::size_t n) {
    std::memcpy(at, s, 16);
    if (n > 16) std::memcpy(at + 16, s + 16, 16);
    at += n;
  }
  void Repeat(char c, std::size_t n) {
    char block[16];
    std::memset(block, c, sizeof(block));
    for (std::size_t done = 0; done < n; done += sizeof(block)) {
      std::memcpy(at + done, block, sizeof(block));
    }
    at += n;
  }
};

struct BufferSink {
  OutputBuffer& out;
  void Put(char c) { out.Append(c); }
  void Put(const char* s, std::size_t n) { out.Append(s, n); }
  void PutFromSlack(const char* s, std::size_t n) { out.Append(s, n); }
  void Repeat(char c, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out.Append(c);
  }
};

// Writes text padded to the field's width. With slack, text may be read up
// to 32 bytes from its start, as the digits of a number can be.
template <typename Sink>
inline void PutPadded(Sink& sink, const Field& field, const char* text, std::size_t count,
                      bool slack = false) {
  std::size_t pad = field.width > count ? field.width - count : 0;
  if (!field.leftJustify) sink.Repeat(field.zeroPad ? '0' : ' ', pad);
  if (slack) {
    sink.PutFromSlack(text, count);
  } else {
    sink.Put(text, count);
  }
  if (field.leftJustify) sink.Repeat(' ', pad);
}

template <typename Sink>
void PutInteger(Sink& sink, const Field& field, const PrintArg& arg) {
  std::uint64_t value = arg.bits;
  bool negative = false;
  if (field.length == 'h') {
    value &= 0xFFFFu;
  } else if (field.conversion == 'd') {
    std::int64_t signedValue = field.length == 'l' ? static_cast<std::int64_t>(value)
                                                   : static_cast<std::int32_t>(value & 0xFFFFFFFFu);
    negative = signedValue < 0;
    value = negative ? 0 - static_cast<std::uint64_t>(signedValue)
                     : static_cast<std::uint64_t>(signedValue);
  } else if (field.length != 'l') {
    value &= 0xFFFFFFFFu;
  }
  // The digits end at kIntegerDigits, and the copy of them may read on.
  char digits[kIntegerDigits + 32];
  char* first = digits + kIntegerDigits;
  if (field.conversion == 'x' || field.conversion == 'X') {
    const char* digitSet = field.conversion == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
    do {
      *--first = digitSet[value & 0xF];
      value >>= 4;
    } while (value != 0);
  } else {
    while (value >= 100) {
      std::size_t pair = static_cast<std::size_t>(value % 100) * 2;
      value /= 100;
      first -= 2;
      first[0] = kDigitPairs[pair];
      first[1] = kDigitPairs[pair + 1];
    }
    if (value >= 10) {
      std::size_t pair = static_cast<std::size_t>(value) * 2;
      first -= 2;
      first[0] = kDigitPairs[pair];
      first[1] = kDigitPairs[pair + 1];
    } else {
      *--first = static_cast<char>('0' + value);
    }
  }
  std::size_t count = static_cast<std::size_t>(digits + kIntegerDigits - first);
  if (negative && field.zeroPad && !field.leftJustify) {
    // The sign goes before the zeros.
    sink.Put('-');
    Field rest = field;
    rest.width = field.width > 0 ? field.width - 1 : 0;
    PutPadded(sink, rest, first, count, true);
    return;
  }
  if (negative) {
    *--first = '-';
    ++count;
  }
  PutPadded(sink, field, first, count, true);
}

// Reads the flags, width, length letter and conversion letter that follow
// a '%' and returns what comes after them; the conversion is 0 where the
// format ends first.
const char* ParseField(const char* p, Field& field) {
  for (;; ++p) {
    if (*p == '-') {
      field.leftJustify = true;
    } else if (*p == '0') {
      field.zeroPad = true;
    } else {
      break;
    }
  }
  while (*p >= '0' && *p <= '9') {
    field.width = field.width * 10 + static_cast<std::size_t>(*p - '0');
    ++p;
  }
  if (field.width > kMaxWidth) field.width = kMaxWidth;
  if (*p == 'h' || *p == 'l') field.length = *p++;
  field.conversion = *p;
  return *p != '\0' ? p + 1 : p;
}

// Writes the next argument as field says; next counts the arguments taken.
template <typename Sink>
inline void PutConversion(Sink& sink, const Field& field, const PrintArg* args,
                          std::size_t argCount, std::size_t& next) {
  if (next >= argCount) return;  // a format of ours never runs short
  std::size_t index = next++;
  const PrintArg& arg = args[index];
  if (field.conversion == 's') {
    if (arg.text != nullptr) {
      PutPadded(sink, field, arg.text, static_cast<std::size_t>(arg.bits));
    } else {
      PutPadded(sink, field, "", 0);
    }
  } else if (arg.text == nullptr) {
    PutInteger(sink, field, arg);
  }
}

template <typename Sink>
void Format(Sink& sink, const char* format, const PrintArg* args, std::size_t argCount) {
  std::size_t next = 0;
  const char* p = format;
  for (;;) {
    char c = *p++;
    if (c == '\0') break;
    if (c != '%') {
      sink.Put(c);
      continue;
    }
    if (*p == '%') {
      sink.Put('%');
      ++p;
      continue;
    }
    Field field;
    p = ParseField(p, field);
    if (field.conversion == 0) break;  // a lone '%' at the end prints nothing
    PutConversion(sink, field, args, argCount, next);
  }
  sink.Put('\n');
}

// A format once taken apart: its literal pieces, each followed by a
// conversion (the last by none). Formats are the program's own literals,
// a few dozen of them, each printed again and again; a small table keeps
// the pieces of each so that a line costs block copies of its literals and
// its conversions, not a walk over every character. A hit is confirmed by
// the whole text, so any format is safe to pass.
constexpr std::size_t kMaxCachedFormat = 320;
constexpr std::size_t kMaxPieces = 20;
constexpr std::size_t kCacheSlots = 64;
constexpr std::size_t kBlock = 16;  // literals are copied in blocks this big

struct Piece {
  std::uint16_t start = 0;
  std::uint16_t length = 0;
  Field field;  // conversion 0: no conversion follows
};

struct ParsedFormat {
  const char* key = nullptr;
  std::size_t length = 0;
  std::size_t room = 0;  // literals, widths and the newline, with block slack
  std::size_t pieceCount = 0;
  Piece pieces[kMaxPieces];
  char text[kMaxCachedFormat + 1 + kBlock];
};

ParsedFormat formatCache[kCacheSlots];

// Fills entry from format; false when the format is too long or holds too
// many conversions to be kept.
bool Parse(const char* format, ParsedFormat& entry) {
  std::size_t length = std::strlen(format);
  if (length > kMaxCachedFormat) return false;
  std::memcpy(entry.text, format, length + 1);
  std::memset(entry.text + length + 1, 0, kBlock);
  entry.length = length;
  entry.pieceCount = 0;
  entry.room = 1 + kBlock;
  const char* p = format;
  for (;;) {
    if (entry.pieceCount == kMaxPieces) return false;
    Piece& piece = entry.pieces[entry.pieceCount++];
    piece = Piece();
    // Literal text, with "%%" kept as one '%' by ending the piece after it.
    piece.start = static_cast<std::uint16_t>(p - format);
    while (*p != '\0' && *p != '%') ++p;
    if (*p == '%' && p[1] == '%') {
      piece.length = static_cast<std::uint16_t>(p + 1 - format - piece.start);
      entry.room += piece.length + kBlock;
      p += 2;
      continue;
    }
    piece.length = static_cast<std::uint16_t>(p - format - piece.start);
    entry.room += piece.length + kBlock;
    if (*p == '\0') break;
    ++p;
    p = ParseField(p, piece.field);
    if (piece.field.conversion == 0) break;  // a lone '%' at the end prints nothing
    entry.room += piece.field.width;
  }
  entry.key = format;
  return true;
}

// formatSize bytes may be read at format; a kept format of another length
// is not it, so the comparison reads no further.
const ParsedFormat* Lookup(const char* format, std::size_t formatSize) {
  ParsedFormat& entry = formatCache[(reinterpret_cast<std::uintptr_t>(format) >> 3) % kCacheSlots];
  if (entry.key == format && entry.length + 1 == formatSize &&
      std::memcmp(entry.text, format, formatSize) == 0) {
    return &entry;
  }
  entry.key = nullptr;
  return Parse(format, entry) ? &entry : nullptr;
}

// Writes a parsed line in place. REQUIRES: at has the room the format and
// its arguments need.
char* Emit(char* at, const ParsedFormat& parsed, const PrintArg* args, std::size_t argCount) {
  RoomSink sink{at};
  std::size_t next = 0;
  for (std::size_t i = 0; i < parsed.pieceCount; ++i) {
    const Piece& piece = parsed.pieces[i];
    const char* literal = parsed.text + piece.start;
    for (std::size_t done = 0; done < piece.length; done += kBlock) {
      std::memcpy(sink.at + done, literal + done, kBlock);
    }
    sink.at += piece.length;
    if (piece.field.conversion != 0) {
      PutConversion(sink, piece.field, args, argCount, next);
    }
  }
  sink.Put('\n');
  return sink.at;
}

}  // namespace

void FormatLine(OutputBuffer& out, const char* format, std::size_t formatSize, const PrintArg* args,
                std::size_t argCount) {
  // A line formatted in place needs room for every character of the
  // format, each argument at its widest, and the newline.
  std::size_t used = argCount < kMaxArgs ? argCount : kMaxArgs;
  const ParsedFormat* parsed = Lookup(format, formatSize);
  std::size_t bound = parsed != nullptr ? parsed->room : std::strlen(format) + 1;
  for (std::size_t i = 0; i < used; ++i) {
    const PrintArg& arg = args[i];
    bound += kMaxWidth + kSlack +
             (arg.text != nullptr ? static_cast<std::size_t>(arg.bits) : kIntegerDigits);
  }
  if (parsed != nullptr && bound <= OutputBuffer::kRoomLimit) {
    out.Commit(Emit(out.Room(bound), *parsed, args, used));
  } else if (bound <= OutputBuffer::kRoomLimit) {
    RoomSink sink{out.Room(bound)};
    Format(sink, format, args, used);
    out.Commit(sink.at);
  } else {
    BufferSink sink{out};
    Format(sink, format, args, used);
  }
}
