#include "io/bytes.h"

#include <cstring>

namespace zuva {

ReadResult MemorySource::read(char* buffer, size_t capacity) {
  const size_t n = rest_.size() < capacity ? rest_.size() : capacity;
  std::memcpy(buffer, rest_.data(), n);
  rest_.remove_prefix(n);
  return {n, false};
}

ReadResult ReplaySource::read(char* buffer, size_t capacity) {
  if (replaying_) return replay_.read(buffer, capacity);
  const ReadResult result = source_.read(buffer, capacity);
  if (!rereadable_) kept_.append(buffer, result.size);
  return result;
}

bool ReplaySource::rewind() {
  if (rereadable_) return source_.rewind();
  // Replays what the first read reached, no more: a reader that stopped
  // early (at a Ctrl-Z byte) stops at the same place again.
  replaying_ = true;
  replay_ = MemorySource(kept_);
  return true;
}

}  // namespace zuva
