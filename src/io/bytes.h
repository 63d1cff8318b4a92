// Where bytes come from and where they go, and a block of memory to move
// them through: the bottom of the program, under both its inputs and its
// pages. Files implement the source and the sink at the program's edge
// (io/files.h); the strings here let everything above be tested without one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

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
