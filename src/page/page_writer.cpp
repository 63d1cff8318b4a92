#include "page/page_writer.h"

#include <chrono>
#include <utility>

namespace zuva {

BlockWriter::BlockWriter(ByteSink& sink, size_t blockSize, size_t blockCount) : sink_(sink) {
  if (blockCount < 2) blockCount = 2;
  blocks_.reserve(blockCount);
  for (size_t i = 0; i < blockCount; ++i) blocks_.push_back({ByteBuffer(blockSize), 0});
  thread_ = std::thread(&BlockWriter::run, this);
}

BlockWriter::~BlockWriter() {
  wait();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  queued_.notify_one();
  thread_.join();
}

template <typename Ready>
void BlockWriter::await(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                        Ready ready) {
  if (ready()) return;
  // A thread that sleeps here is woken by the other one, and a scheduler may
  // then run the woken thread on the waker's processor, taking turns with it,
  // rather than on an idle one (seen on virtual machines): the two threads
  // stop overlapping. Waits here are mostly shorter than one block's write,
  // so the thread first stays awake for a while, giving way to any other.
  lock.unlock();
  const auto until = std::chrono::steady_clock::now() + kStayAwake;
  while (!ready() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  lock.lock();
  cv.wait(lock, ready);
}

bool BlockWriter::queue(size_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (failed_) return false;
  blocks_[filling_].size = size;
  ++pending_;
  queued_.notify_one();
  // The next block is free once fewer blocks than the ring holds are pending:
  // the oldest of them is then not the next one.
  await(written_, lock, [this] { return pending_ < blocks_.size(); });
  filling_ = (filling_ + 1) % blocks_.size();
  return true;
}

bool BlockWriter::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  await(written_, lock, [this] { return pending_ == 0; });
  return !failed_;
}

void BlockWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    await(queued_, lock, [this] { return pending_ > 0 || stop_; });
    if (pending_ == 0) return;
    const char* data = blocks_[next_].bytes.data();
    size_t size = blocks_[next_].size;
    bool skip = failed_;
    lock.unlock();
    bool ok = skip || sink_.write(data, size);
    lock.lock();
    if (!ok) failed_ = true;
    next_ = (next_ + 1) % blocks_.size();
    --pending_;
    written_.notify_one();
  }
}

PageWriter::PageWriter(ByteSink& sink, size_t capacity, Mode mode)
    : sink_(sink), capacity_(capacity < 1 ? 1 : capacity), own_(0) {
  if (mode == Mode::background) {
    background_ = std::make_unique<BlockWriter>(sink, capacity_, kBackgroundBlocks);
    buffer_ = background_->block();
  } else {
    own_ = ByteBuffer(capacity_);
    buffer_ = own_.data();
  }
}

void PageWriter::handOver() {
  if (used_ > 0 && !failed_) {
    if (!background_) {
      failed_ = !sink_.write(buffer_, used_);
    } else if (!background_->queue(used_)) {
      failed_ = true;
    } else {
      buffer_ = background_->block();
    }
  }
  used_ = 0;
}

bool PageWriter::flush() {
  handOver();
  if (background_ && !background_->wait()) failed_ = true;
  return !failed_;
}

void PageWriter::writeLarge(const char* data, size_t size) {
  handOver();
  if (size < capacity_) {
    std::memcpy(buffer_, data, size);
    used_ = size;
    return;
  }
  // Too large to buffer: written from here, after what came before it.
  if (background_ && !background_->wait()) failed_ = true;
  if (!failed_) failed_ = !sink_.write(data, size);
}

}  // namespace zuva
