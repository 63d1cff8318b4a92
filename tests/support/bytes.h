// Byte sources and sinks over strings, for tests that need no files.
#pragma once

#include <string>
#include <string_view>

#include "io/bytes.h"
#include "io/line_reader.h"
#include "io/utf8.h"

namespace zuva {

// A source over bytes in memory, which must outlive it. `chunk` limits how
// many bytes one read returns, so a test can split input at every position.
class StringSource : public MemorySource {
 public:
  explicit StringSource(std::string_view bytes, size_t chunk = static_cast<size_t>(-1))
      : MemorySource(bytes), chunk_(chunk) {}
  ReadResult read(char* buffer, size_t capacity) override {
    return MemorySource::read(buffer, capacity < chunk_ ? capacity : chunk_);
  }

 private:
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

// The rule of io/utf8.h over the rest of the content of `lines` (after a
// byte-order mark, up to a Ctrl-Z byte or the end), as a plain reading:
// false after a read error.
inline bool contentIsUtf8(LineReader& lines) {
  Utf8Check check;
  std::string_view bytes;
  while (!check.decided() && lines.nextBytes(bytes)) check.feed(bytes);
  return !lines.readError() && check.isUtf8();
}

}  // namespace zuva
