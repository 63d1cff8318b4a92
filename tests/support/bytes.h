// Byte sources and sinks over strings, for tests that need no files.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "io/bytes.h"

namespace zuva {

// A source over bytes in memory, which must outlive it. `chunk` limits how
// many bytes one read returns, so a test can split input at every position.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string_view bytes, size_t chunk = static_cast<size_t>(-1))
      : all_(bytes), rest_(bytes), chunk_(chunk) {}
  ReadResult read(char* buffer, size_t capacity) override {
    size_t n = rest_.size();
    if (n > capacity) n = capacity;
    if (n > chunk_) n = chunk_;
    std::memcpy(buffer, rest_.data(), n);
    rest_.remove_prefix(n);
    return {n, false};
  }
  bool rewind() override {
    rest_ = all_;
    return true;
  }

 private:
  std::string_view all_;
  std::string_view rest_;
  size_t chunk_;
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
