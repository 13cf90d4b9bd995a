#ifndef TARNWICK_DUMP_STRING_TEXT_H_
#define TARNWICK_DUMP_STRING_TEXT_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "dump/text_marks.h"
#include "input/padded_bytes.h"
#include "output/escape.h"

// A string of a record is marked and copied with the text backends' kernels
// as a block of this many bytes from its start, where it is at most this
// long, as most are, and else a mark group at a time, the last group
// partial, as a subject or a message's id often is. The bytes read past it
// are the spare bytes of its PaddedBytes, and those stored past it lie in
// the room of its field, which the rest of the line writes over.
constexpr std::size_t kStringBlock = kMarkGroup / 2;
static_assert(kMarkGroup <= PaddedBytes::kSpare, "a string's group is read within its spare bytes");
static_assert(255 + kMarkGroup <= EscapedText::kMaxLength,
              "a string's last group is stored within its room");

// A string of a record in its visible form, as the text of a %s, as
// EscapedText shows it: its block or its groups are copied, and stand where
// the string has no byte to escape; else EscapedText writes over them from
// the first group that holds one.
// REQUIRES: the string is at most 255 bytes long.
template <typename Backend>
struct StringText {
  PaddedBytes bytes;

  static constexpr std::size_t kMaxLength = EscapedText::kMaxLength;
  char* WriteTo(char* out) const {
    const unsigned char* const in = bytes.data();
    const std::size_t length = bytes.size();
    assert(length <= std::numeric_limits<std::uint8_t>::max());
    std::size_t at = 0;
    if (length <= kStringBlock) {
      if (Copied<kStringBlock>(in, length, out)) [[likely]] {
        return out + length;
      }
    } else {
      for (; Copied<kMarkGroup>(in + at, length - at, out + at); at += kMarkGroup) {
        if (length - at <= kMarkGroup) return out + length;
      }
    }
    return EscapedText{in + at, static_cast<std::uint8_t>(length - at)}.WriteTo(out + at);
  }

 private:
  // Copies N bytes from in, and tells whether the first length of them, or
  // all N where length is more, hold no byte to escape. REQUIRES: length is
  // at most N, or N is kMarkGroup.
  template <std::size_t N>
  static bool Copied(const unsigned char* in, std::size_t length, char* out) {
    const std::uint64_t control = Backend::template Mark<N>(in);
    Backend::template CopyBlock<N>(out, in);
    const std::uint64_t mine =
        length < kMarkGroup ? (std::uint64_t{1} << length) - 1 : ~std::uint64_t{0};
    return (control & mine) == 0;
  }
};

#endif  // TARNWICK_DUMP_STRING_TEXT_H_
