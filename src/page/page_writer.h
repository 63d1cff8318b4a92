// Buffered output of page bytes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "io/bytes.h"

namespace zuva {

// Writes blocks to a sink on a thread of its own, in the order they are
// queued, from a ring of blocks that it owns: the caller fills one block while
// the blocks queued before it are written. With several blocks queued, the
// writing thread finds the next one ready the moment a write returns, instead
// of waiting for the filling thread to be woken and hand it over (on a
// virtual machine, tens of microseconds a block). The sink must outlive the
// writer; the destructor waits for every queued block.
class BlockWriter {
 public:
  BlockWriter(ByteSink& sink, size_t blockSize, size_t blockCount);
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // The block to fill next, `blockSize` bytes; it stays the caller's until
  // `queue` is called.
  char* block() { return blocks_[filling_].bytes.data(); }
  // Queues the first `size` bytes of `block()` for writing and makes the next
  // block of the ring the one to fill, waiting until it has been written.
  // Once a write has failed, queues nothing and returns false.
  bool queue(size_t size);
  // Waits until every queued block is written; false once any write failed.
  bool wait();

 private:
  void run();
  // Waits until `ready()`, which reads only the atomic fields below; `lock`
  // holds `mutex_` before and after.
  template <typename Ready>
  void await(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Ready ready);

  // How long a waiting thread stays awake before it sleeps.
  static constexpr std::chrono::microseconds kStayAwake{200};

  struct Block {
    ByteBuffer bytes;
    size_t size;  // the bytes queued
  };

  ByteSink& sink_;
  std::vector<Block> blocks_;
  size_t filling_ = 0;  // the block the caller fills
  std::mutex mutex_;
  std::condition_variable queued_;   // a block was queued, or stop was set
  std::condition_variable written_;  // a block was written
  // Changed only under the mutex; the atomic ones are also read without it.
  size_t next_ = 0;                  // the oldest block queued and not yet written
  std::atomic<size_t> pending_{0};  // blocks queued and not yet written
  std::atomic<bool> stop_{false};
  bool failed_ = false;
  std::thread thread_;  // started by the constructor once the fields above are set
};

// Copies for hot loops that fill a writer's room directly: `copyPadded`
// copies `size` bytes in fixed-size blocks, which compile to a few moves where
// a call to memcpy would cost more than the copy. It reads and writes up to
// kCopyPadding bytes past the end: the source must be followed by that much
// padding, and the room asked for must include that much to spare (what lands
// there is overwritten by what comes next, or lies past the committed end).
constexpr size_t kCopyPadding = 64;
inline char* copyPadded(char* to, const char* from, size_t size) {
  std::memcpy(to, from, 64);
  for (size_t k = 64; k < size; k += 32) std::memcpy(to + k, from + k, 32);
  return to + size;
}

// Gathers small writes into large blocks for a sink. After the first failed
// write, later writes are dropped and `failed` stays true. The sink must
// outlive the writer; call `flush` before dropping the writer, or what is
// still buffered is lost.
class PageWriter {
 public:
  // How the blocks reach the sink: from the calling thread, or from a thread
  // of the writer's own while the next blocks are filled (for large pages:
  // the page is made and written at the same time).
  enum class Mode { direct, background };
  static constexpr size_t kDefaultCapacity = size_t{256} * 1024;
  // The blocks of `capacity` bytes in the background's ring.
  static constexpr size_t kBackgroundBlocks = 4;
  // The capacity for writing a page to a file in the background: 2 MiB of
  // blocks in all. Blocks of 1 MiB were no faster and took the peak memory
  // of a run from 5 to 7 MiB.
  static constexpr size_t kBackgroundBlockSize = size_t{512} * 1024;

  // A capacity below one byte is taken as one: put() always needs a free byte
  // after a flush.
  explicit PageWriter(ByteSink& sink, size_t capacity = kDefaultCapacity, Mode mode = Mode::direct);

  void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
  void write(const char* data, size_t size) {
    if (size <= capacity_ - used_) {
      std::memcpy(buffer_ + used_, data, size);
      used_ += size;
    } else {
      writeLarge(data, size);
    }
  }
  void put(char c) {
    if (used_ == capacity_) handOver();
    buffer_[used_++] = c;
  }
  // Room for `size` more bytes at the end of the buffer, handing the buffer
  // to the sink first when needed; nullptr when `size` exceeds the capacity.
  // Fill a prefix of it, then call `commit` with the end of what was filled,
  // before any other call.
  char* room(size_t size) {
    if (size > capacity_ - used_) {
      handOver();
      if (size > capacity_) return nullptr;
    }
    return buffer_ + used_;
  }
  void commit(const char* end) { used_ = static_cast<size_t>(end - buffer_); }
  // Hands everything buffered to the sink and waits until it is written;
  // false if any write so far failed.
  bool flush();
  // True once a write is known to have failed (in the background mode, a
  // failure shows at the next block handed over after it).
  bool failed() const { return failed_; }
  size_t capacity() const { return capacity_; }

 private:
  // Passes the buffered bytes on, without waiting for them in the background.
  void handOver();
  void writeLarge(const char* data, size_t size);

  ByteSink& sink_;
  size_t capacity_;
  ByteBuffer own_;  // the buffer when writing directly
  std::unique_ptr<BlockWriter> background_;
  char* buffer_;  // own_, or the background's block to fill
  size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace zuva
