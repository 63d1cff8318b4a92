// Where bytes come from and where they go, and a block of memory to move
// them through: the bottom of the program, under both its inputs and its
// pages. Files implement the source and the sink at the program's edge
// (app/files.h); the strings here let everything above be tested without one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zuva {

// A fixed-size block of bytes. Its bytes start out unset: only the pages a
// run writes to are touched, where zeroing would touch every page up front,
// for a tiny file too (a run on the bundled example, its two buffers of
// 128 KiB: 0.73 million instructions; 1.39 million with them zeroed). Owns
// its bytes; movable, not copyable.
class ByteBuffer {
 public:
  explicit ByteBuffer(size_t size) : bytes_(new char[size]), size_(size) {}

  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_;
};

// Where the bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `capacity` bytes into `buffer`. Returns the number read, 0 at
  // the end of the input. On a read error returns 0 and sets `error`.
  virtual size_t read(char* buffer, size_t capacity, bool& error) = 0;
  // Goes back to the first byte, so the same bytes can be read again; false
  // when the source cannot.
  virtual bool rewind() { return false; }
};

// A source over bytes in memory. The bytes must outlive the source.
class StringSource : public ByteSource {
 public:
  // `chunk` limits how many bytes one read returns, so tests can split input
  // at every position.
  explicit StringSource(std::string_view bytes, size_t chunk = static_cast<size_t>(-1))
      : all_(bytes), bytes_(bytes), chunk_(chunk) {}
  size_t read(char* buffer, size_t capacity, bool& error) override;
  bool rewind() override {
    bytes_ = all_;
    return true;
  }

 private:
  std::string_view all_;
  std::string_view bytes_;
  size_t chunk_;
};

// Where the bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `size` bytes; false on an error.
  virtual bool write(const char* data, size_t size) = 0;
};

// A sink that collects the bytes in memory.
class StringSink : public ByteSink {
 public:
  bool write(const char* data, size_t size) override {
    bytes.append(data, size);
    return true;
  }
  std::string bytes;
};

}  // namespace zuva
