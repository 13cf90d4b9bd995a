#include "driver/print.h"

#include <cstring>

void OutputBuffer::Append(const char* bytes, std::size_t count) {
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

struct Spec {
  bool leftJustify = false;
  bool zeroPad = false;
  std::size_t width = 0;
  char length = 0;  // 0, 'h' or 'l'
  char conversion = 0;
};

void AppendPadded(OutputBuffer& out, const Spec& spec, const char* text,
                  std::size_t count) {
  std::size_t pad = spec.width > count ? spec.width - count : 0;
  if (!spec.leftJustify) {
    char fill = spec.zeroPad ? '0' : ' ';
    for (std::size_t i = 0; i < pad; ++i) out.Append(fill);
  }
  out.Append(text, count);
  if (spec.leftJustify) {
    for (std::size_t i = 0; i < pad; ++i) out.Append(' ');
  }
}

void AppendInteger(OutputBuffer& out, const Spec& spec, const PrintArg& arg) {
  std::uint64_t value = arg.bits;
  bool negative = false;
  unsigned base = 10;
  const char* digitSet = "0123456789abcdef";
  if (spec.length == 'h') {
    value &= 0xFFFFu;
  } else if (spec.conversion == 'd') {
    std::int64_t signedValue =
        spec.length == 'l' ? static_cast<std::int64_t>(value)
                           : static_cast<std::int32_t>(value & 0xFFFFFFFFu);
    negative = signedValue < 0;
    value = negative ? 0 - static_cast<std::uint64_t>(signedValue)
                     : static_cast<std::uint64_t>(signedValue);
  } else if (spec.length != 'l') {
    value &= 0xFFFFFFFFu;
  }
  if (spec.conversion == 'x') base = 16;
  if (spec.conversion == 'X') {
    base = 16;
    digitSet = "0123456789ABCDEF";
  }
  char digits[24];
  std::size_t count = 0;
  do {
    digits[sizeof(digits) - 1 - count++] = digitSet[value % base];
    value /= base;
  } while (value != 0);
  if (negative) {
    if (spec.zeroPad && !spec.leftJustify) {
      out.Append('-');
      Spec rest = spec;
      rest.width = spec.width > 0 ? spec.width - 1 : 0;
      AppendPadded(out, rest, digits + sizeof(digits) - count, count);
      return;
    }
    digits[sizeof(digits) - 1 - count++] = '-';
  }
  AppendPadded(out, spec, digits + sizeof(digits) - count, count);
}

}  // namespace

void FormatLine(OutputBuffer& out, const char* format, const PrintArg* args,
                std::size_t argCount) {
  std::size_t next = 0;
  const char* p = format;
  while (*p != '\0') {
    const char* literal = p;
    while (*p != '\0' && *p != '%') ++p;
    out.Append(literal, static_cast<std::size_t>(p - literal));
    if (*p == '\0') break;
    ++p;  // the '%'
    if (*p == '%') {
      out.Append('%');
      ++p;
      continue;
    }
    Spec spec;
    for (;; ++p) {
      if (*p == '-') {
        spec.leftJustify = true;
      } else if (*p == '0') {
        spec.zeroPad = true;
      } else {
        break;
      }
    }
    while (*p >= '0' && *p <= '9') {
      spec.width = spec.width * 10 + static_cast<std::size_t>(*p - '0');
      ++p;
    }
    if (*p == 'h' || *p == 'l') spec.length = *p++;
    spec.conversion = *p;
    if (*p != '\0') ++p;
    if (next >= argCount) continue;  // a format of ours never runs short
    const PrintArg& arg = args[next++];
    if (spec.conversion == 's') {
      const char* text = arg.text != nullptr ? arg.text : "";
      AppendPadded(out, spec, text, std::strlen(text));
    } else if (arg.text == nullptr) {
      AppendInteger(out, spec, arg);
    }
  }
  out.Append('\n');
}
