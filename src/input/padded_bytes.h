#ifndef TARNWICK_INPUT_PADDED_BYTES_H_
#define TARNWICK_INPUT_PADDED_BYTES_H_

#include <cassert>
#include <cstddef>

// Bytes read from a packet, followed in memory by kSpare more that may be
// read too, so that a block copy or a vector load may run past the last
// byte it needs. The spare bytes are no part of the bytes, and what they
// hold means nothing. Only a PaddedBuffer, which has them after its own,
// makes these, and Sub, of a part of them.
class PaddedBytes {
 public:
  static constexpr std::size_t kSpare = 128;

  const unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }
  // The bytes [offset, offset + count) of these, padded too: the rest of
  // these and their spare bytes follow them. REQUIRES: they lie within these.
  PaddedBytes Sub(std::size_t offset, std::size_t count) const {
    assert(offset <= size_ && count <= size_ - offset);
    return PaddedBytes(data_ + offset, count);
  }

 private:
  template <std::size_t N>
  friend class PaddedBuffer;
  PaddedBytes(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  const unsigned char* data_;
  std::size_t size_;
};

// N bytes, then PaddedBytes::kSpare spare ones that nothing fills, all zero
// at first.
template <std::size_t N>
class PaddedBuffer {
 public:
  // All the storage, the spare bytes after the N included.
  unsigned char* data() { return bytes_; }
  // The bytes [start, start + count). REQUIRES: they lie within the N.
  PaddedBytes Bytes(std::size_t start, std::size_t count) const {
    assert(start <= N && count <= N - start);
    return PaddedBytes(bytes_ + start, count);
  }

 private:
  unsigned char bytes_[N + PaddedBytes::kSpare] = {};
};

#endif  // TARNWICK_INPUT_PADDED_BYTES_H_
