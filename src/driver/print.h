#ifndef TARNWICK_DRIVER_PRINT_H_
#define TARNWICK_DRIVER_PRINT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

// One argument of a Print call. Integers of every width are carried as 64
// bits with their signedness, so a format never depends on how wide the
// caller's type is; the conversion's length letter decides what is printed.
struct PrintArg {
  const char* text;  // non-null for a string argument
  std::uint64_t bits;
  bool isSigned;

  PrintArg(const char* s) : text(s), bits(0), isSigned(false) {}  // NOLINT
  template <typename T, typename = typename std::enable_if<
                            std::is_integral<T>::value>::type>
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

  void Append(const char* bytes, std::size_t count);
  void Append(char byte) {
    if (fill_ == sizeof(buffer_)) Flush();
    buffer_[fill_++] = byte;
  }
  // Writes what is buffered to the stream and flushes the stream.
  void Flush();
  // Flushes, then tells whether every write to the stream succeeded.
  bool FinishedCleanly();
  // True once a flush found the stream in error: nothing more will arrive.
  bool Lost() const { return lost_; }

 private:
  std::FILE* stream_;
  bool lost_ = false;
  std::size_t fill_ = 0;
  char buffer_[64 * 1024];
};

// Formats like printf for the conversions the program uses: %s, %d, %u, %x
// and %X with the flags '-' and '0', a width, and the length letters h (the
// low 16 bits, unsigned) and l (64 bits). Without a length letter %d is a
// 32-bit signed and %u, %x, %X 32-bit unsigned value. A width never cuts a
// longer value. Appends a newline after the formatted text.
void FormatLine(OutputBuffer& out, const char* format, const PrintArg* args,
                std::size_t argCount);

#endif  // TARNWICK_DRIVER_PRINT_H_
