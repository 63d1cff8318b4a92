#include "io/bytes.h"

#include <cstring>

namespace zuva {

size_t StringSource::read(char* buffer, size_t capacity, bool&) {
  size_t n = bytes_.size();
  if (n > capacity) n = capacity;
  if (n > chunk_) n = chunk_;
  std::memcpy(buffer, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

}  // namespace zuva
