// Buffered output of page bytes.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "io/bytes.h"

namespace zuva {

// Copies for hot loops that fill a writer's room directly: `copyPadded`
// copies `size` bytes in fixed-size blocks, which compile to a few moves where
// a call to memcpy would cost more than the copy (README, speed table). It
// reads and writes up to kCopyPadding bytes past the end: the source must be
// followed by that much padding, and the room asked for must include that
// much to spare (what lands there is overwritten by what comes next, or lies
// past the committed end).
constexpr size_t kCopyPadding = 64;
constexpr size_t kCopyBlock = kCopyPadding / 2;
// The first block covers sizes up to kCopyPadding, and a later block starts
// before `size` and ends at most kCopyBlock past it.
static_assert(kCopyBlock > 0 && kCopyBlock <= kCopyPadding, "copyPadded stays in its padding");
inline char* copyPadded(char* to, const char* from, size_t size) {
  std::memcpy(to, from, kCopyPadding);
  for (size_t k = kCopyPadding; k < size; k += kCopyBlock)
    std::memcpy(to + k, from + k, kCopyBlock);
  return to + size;
}

// Copies `text` to `to` and returns the end of the copy.
inline char* copyText(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

// Gathers small writes into large blocks and writes them to a sink from the
// calling thread. After the first failed write, later writes are dropped and
// `failed` stays true. The sink must outlive the writer; call `flush` before
// dropping the writer, or what is still buffered is lost.
class PageWriter {
 public:
  // Large enough that handing a block over costs little beside filling it,
  // small enough to stay in the cache; the README's speed table has what
  // other sizes cost.
  static constexpr size_t kDefaultCapacity = size_t{128} * 1024;

  explicit PageWriter(ByteSink& sink, size_t capacity = kDefaultCapacity);

  void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
  void write(const char* data, size_t size) {
    assert(roomEnd_ == nullptr && "room not committed");
    if (size <= buffer_.size() - used_) {
      std::memcpy(buffer_.data() + used_, data, size);
      used_ += size;
    } else {
      writeLarge(data, size);
    }
  }
  // Room for `size` more bytes at the end of the buffer, handing the buffer
  // to the sink first when needed. A request larger than the buffer makes it
  // that large for the rest of the writer's life (what asks for that much, a
  // tag around a very long link, is held in memory already). Fill a prefix of
  // it, then call `commit` with the end of what was filled, before any other
  // call.
  char* room(size_t size) {
    if (size > buffer_.size() - used_) makeRoom(size);
    assert(size <= buffer_.size() - used_);
    roomEnd_ = buffer_.data() + used_ + size;
    return buffer_.data() + used_;
  }
  void commit(const char* end) {
    assert(roomEnd_ != nullptr && "commit without room");
    assert(end >= buffer_.data() + used_ && end <= roomEnd_);
    used_ = static_cast<size_t>(end - buffer_.data());
    roomEnd_ = nullptr;
  }
  // Hands everything buffered to the sink; false if any write so far failed.
  bool flush();
  // True once a write has failed.
  bool failed() const { return failed_; }
  size_t capacity() const { return buffer_.size(); }

 private:
  // Passes the buffered bytes on to the sink.
  void handOver();
  void makeRoom(size_t size);
  void writeLarge(const char* data, size_t size);

  ByteSink& sink_;
  ByteBuffer buffer_;
  size_t used_ = 0;
  char* roomEnd_ = nullptr;  // the end of the room handed out and not committed yet
  bool failed_ = false;
};

}  // namespace zuva
