#ifndef TARNWICK_DRIVER_PRINT_H_
#define TARNWICK_DRIVER_PRINT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

// Text of a known length for %s; it need not end in a zero byte.
struct TextSpan {
  const char* text;
  std::size_t length;
};

// One argument of a Print call. Integers of every width are carried as 64
// bits with their signedness, so a format never depends on how wide the
// caller's type is; the conversion's length letter decides what is printed.
struct PrintArg {
  const char* text;    // non-null for a string argument
  std::uint64_t bits;  // an integer, or the length of text
  bool isSigned;

  // The length is taken here, where the compiler sees a literal whole.
  PrintArg(const char* s)  // NOLINT
      : text(s), bits(s != nullptr ? std::strlen(s) : 0), isSigned(false) {}
  PrintArg(TextSpan span)  // NOLINT
      : text(span.text), bits(span.length), isSigned(false) {}
  template <typename T, typename = typename std::enable_if<std::is_integral<T>::value>::type>
  PrintArg(T value)  // NOLINT
      : text(nullptr),
        bits(static_cast<std::uint64_t>(value)),
        isSigned(std::is_signed<T>::value) {}
};

// Collects output in a fixed buffer and hands it to a stdio stream in large
// blocks. Write errors are not reported per call: the stream's error state
// is looked at once, when the run ends.
class OutputBuffer {
 public:
  explicit OutputBuffer(std::FILE* stream) : stream_(stream) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void Append(const char* bytes, std::size_t count) {
    if (count <= sizeof(buffer_) - fill_) {
      std::memcpy(buffer_ + fill_, bytes, count);
      fill_ += count;
    } else {
      AppendLong(bytes, count);
    }
  }
  void Append(char byte) {
    if (fill_ == sizeof(buffer_)) Flush();
    buffer_[fill_++] = byte;
  }
  // Appends count bytes and a newline. A line built in place, at the
  // start of the room that Room gave, only gets its newline.
  void AppendLine(const char* bytes, std::size_t count) {
    if (bytes == buffer_ + fill_ && count < sizeof(buffer_) - fill_) {
      buffer_[fill_ + count] = '\n';
      fill_ += count + 1;
    } else if (count < kRoomLimit) {
      char* at = Room(count + 1);
      std::memcpy(at, bytes, count);
      at[count] = '\n';
      fill_ += count + 1;
    } else {
      Append(bytes, count);
      Append('\n');
    }
  }
  // Room for count bytes written in place, then Commit of the end of what
  // was written. REQUIRES: count is at most kRoomLimit.
  static constexpr std::size_t kRoomLimit = 4096;
  char* Room(std::size_t count) {
    if (count > sizeof(buffer_) - fill_) Flush();
    return buffer_ + fill_;
  }
  void Commit(const char* end) { fill_ = static_cast<std::size_t>(end - buffer_); }
  // Writes what is buffered to the stream and flushes the stream.
  void Flush();
  // Flushes, then tells whether every write to the stream succeeded.
  bool FinishedCleanly();
  // True once a flush found the stream in error: nothing more will arrive.
  bool Lost() const { return lost_; }

 private:
  std::FILE* stream_;
  bool lost_ = false;
  void AppendLong(const char* bytes, std::size_t count);
  std::size_t fill_ = 0;
  char buffer_[64 * 1024];
};

// Formats like printf for the conversions the program uses: %s, %d, %u, %x
// and %X with the flags '-' and '0', a width, and the length letters h (the
// low 16 bits, unsigned) and l (64 bits). Without a length letter %d is a
// 32-bit signed and %u, %x, %X 32-bit unsigned value. A width never cuts a
// longer value; widths are at most 99. At most 32 arguments are used.
// Appends a newline after the formatted text. formatSize is the number of
// bytes that may be read at format, its terminating zero byte included.
void FormatLine(OutputBuffer& out, const char* format, std::size_t formatSize, const PrintArg* args,
                std::size_t argCount);
// The same for a format whose size is not known.
inline void FormatLine(OutputBuffer& out, const char* format, const PrintArg* args,
                       std::size_t argCount) {
  FormatLine(out, format, std::strlen(format) + 1, args, argCount);
}

#endif  // TARNWICK_DRIVER_PRINT_H_
