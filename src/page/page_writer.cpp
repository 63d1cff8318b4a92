/*
 * Buffers page bytes and passes them to the sink in blocks, keeping the first failure so that
 * later bytes are dropped.
 */
#include "page/page_writer.h"

#include <cassert>

namespace zuva {

PageWriter::PageWriter(ByteSink& sink, size_t capacity) : sink_(sink), buffer_(capacity) {}

void PageWriter::handOver() {
  // After a failure, buffered bytes are discarded rather than retried; used_ is reset either way.
  if (used_ > 0 && !failed_) failed_ = !sink_.write(buffer_.data(), used_);
  used_ = 0;
}

bool PageWriter::flush() {
  assert(roomEnd_ == nullptr && "room not committed");
  handOver();
  return !failed_;
}

void PageWriter::makeRoom(size_t size) {
  handOver();
  if (size > buffer_.size()) buffer_ = ByteBuffer(size);
}

void PageWriter::writeLarge(const char* data, size_t size) {
  handOver();
  // Data smaller than the buffer starts a fresh one; anything at least that large goes straight to
  // the sink.
  if (size < buffer_.size()) {
    std::memcpy(buffer_.data(), data, size);
    used_ = size;
  } else if (!failed_) {
    // Too large to buffer: written from where it is, after what came before.
    failed_ = !sink_.write(data, size);
  }
}

}  // namespace zuva
