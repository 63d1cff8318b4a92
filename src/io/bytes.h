// Where bytes come from and where they go, and a block of memory to move
// them through: the bottom of the program, under both its inputs and its
// pages. Files implement the source and the sink at the program's edge
// (io/files.h); the strings here let everything above be tested without one.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define ZUVA_BYTE_BLOCKS_SSE2 1
#endif

namespace zuva {

// A fixed-size block of bytes. Its bytes start out unset: only the pages a
// run writes to are touched, where zeroing would touch every page up front,
// for a tiny file too (what that saves: README, speed table). Owns its
// bytes; movable, not copyable.
class ByteBuffer {
 public:
  explicit ByteBuffer(size_t size) : bytes_(new char[size]), size_(size) {}

  char* data() { return bytes_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_;
};

// What one read gave: `size` bytes, none at the end of the input; `failed`
// when the source could not be read (then no bytes).
struct ReadResult {
  size_t size;
  bool failed;
};

// Where the bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `capacity` bytes into `buffer`.
  virtual ReadResult read(char* buffer, size_t capacity) = 0;
  // Goes back to the first byte, so the same bytes can be read again; false
  // when the source cannot.
  virtual bool rewind() { return false; }
};

// A source over bytes in memory, which it does not own: they must outlive it.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : all_(bytes), rest_(bytes) {}
  ReadResult read(char* buffer, size_t capacity) override;
  bool rewind() override {
    rest_ = all_;
    return true;
  }

 private:
  std::string_view all_;
  std::string_view rest_;
};

// A source that reads the same bytes again after `rewind`, whatever it reads
// from: a source that can go back (a regular file) is read again from its
// start, anything else (a pipe) is replayed from the bytes kept while it was
// read the first time. Refers to `source`, which must outlive it.
class ReplaySource : public ByteSource {
 public:
  // `rereadable`: `source` gives its bytes again after its own `rewind`.
  ReplaySource(ByteSource& source, bool rereadable) : source_(source), rereadable_(rereadable) {}
  ReadResult read(char* buffer, size_t capacity) override;
  // False when the source could not go back to its start.
  bool rewind() override;

 private:
  ByteSource& source_;
  bool rereadable_;
  bool replaying_ = false;
  std::string kept_;  // what a source that cannot go back gave so far
  MemorySource replay_{std::string_view()};
};

// A digest of a byte stream, to tell whether a second read gave the same
// bytes as the first: the same bytes, however they are split between calls
// to `add`, give the same value; other bytes almost surely another one (a
// sum and a sum of sums of its 8-byte words, as Fletcher's checksum, with the
// length). Not proof against bytes made to collide on purpose, only against
// a file changed meanwhile. Cheap: a few additions per 32 bytes, so a read
// that digests what it reads costs little more than the read (README, speed
// table).
class ByteDigest {
 public:
  void add(const char* data, size_t size);
  // The digest of everything added so far.
  uint64_t value() const;

 private:
  static constexpr size_t kBlock = 32;

  uint64_t sum_[4] = {};
  uint64_t sumOfSums_[4] = {};
  uint64_t length_ = 0;
  char pending_[kBlock] = {};
  size_t pendingSize_ = 0;
};

// Hot loops look at their bytes this many at a time, one bit each: bit i of a
// block's bits stands for its byte i.
constexpr size_t kByteBlock = 64;

// The index of the lowest set bit of `bits`, which must not be 0.
inline size_t lowestBit(uint64_t bits) {
  assert(bits != 0);
#if defined(__GNUC__) || defined(__clang__)
  return static_cast<size_t>(__builtin_ctzll(bits));
#else
  size_t index = 0;
  while ((bits & 1) == 0) bits >>= 1, ++index;
  return index;
#endif
}

#if ZUVA_BYTE_BLOCKS_SSE2
// The bits of the kByteBlock bytes at `block` that equal one of the `count`
// values at `values`: four vectors compared with each value.
inline uint64_t matchingBytes(const char* block, const uint8_t* values, size_t count) {
  static_assert(kByteBlock == 64, "four vectors of 16 bytes");
  const auto* vectors = reinterpret_cast<const __m128i*>(block);
  const __m128i b0 = _mm_loadu_si128(vectors);
  const __m128i b1 = _mm_loadu_si128(vectors + 1);
  const __m128i b2 = _mm_loadu_si128(vectors + 2);
  const __m128i b3 = _mm_loadu_si128(vectors + 3);
  __m128i m0 = _mm_setzero_si128(), m1 = m0, m2 = m0, m3 = m0;
  for (size_t k = 0; k < count; ++k) {
    const __m128i value = _mm_set1_epi8(static_cast<char>(values[k]));
    m0 = _mm_or_si128(m0, _mm_cmpeq_epi8(b0, value));
    m1 = _mm_or_si128(m1, _mm_cmpeq_epi8(b1, value));
    m2 = _mm_or_si128(m2, _mm_cmpeq_epi8(b2, value));
    m3 = _mm_or_si128(m3, _mm_cmpeq_epi8(b3, value));
  }
  const auto bits = [](__m128i m) { return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(m))}; };
  return bits(m0) | bits(m1) << 16 | bits(m2) << 32 | bits(m3) << 48;
}
#endif

// The bits of the `size` (at most kByteBlock) bytes at `block` that are
// `value`. It reads no byte past them.
inline uint64_t bytesEqualTo(char value, const char* block, size_t size) {
#if ZUVA_BYTE_BLOCKS_SSE2
  if (size == kByteBlock) {
    const auto byte = static_cast<uint8_t>(value);
    return matchingBytes(block, &byte, 1);
  }
#endif
  uint64_t bits = 0;
  for (size_t k = 0; k < size; ++k) bits |= uint64_t{block[k] == value} << k;
  return bits;
}

// `c` with "A" to "Z" made lowercase; every other byte, those of 128 and
// above included, as it is.
constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where the bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `size` bytes; false on an error.
  virtual bool write(const char* data, size_t size) = 0;
};

}  // namespace zuva
