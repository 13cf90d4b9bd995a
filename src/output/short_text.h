#ifndef TARNWICK_OUTPUT_SHORT_TEXT_H_
#define TARNWICK_OUTPUT_SHORT_TEXT_H_

#include <cstddef>
#include <cstring>

// A short text kept in an array of N bytes, as a table of labels holds
// them: it is written with one copy of the whole array.
template <std::size_t N>
struct ShortText {
  char text[N] = {};
  std::size_t length = 0;

  template <std::size_t M>
  constexpr ShortText(const char (&literal)[M]) : length(M - 1) {  // NOLINT: from a literal
    static_assert(M <= N, "ShortText: the literal does not fit");
    for (std::size_t i = 0; i + 1 < M; ++i) text[i] = literal[i];
  }
  static constexpr std::size_t kMaxLength = N;
  char* WriteTo(char* out) const {
    std::memcpy(out, text, N);
    return out + length;
  }
};

#endif  // TARNWICK_OUTPUT_SHORT_TEXT_H_
