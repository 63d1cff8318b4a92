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

namespace {

// Adds the `blocks` blocks of 32 bytes at `data` to the four lanes: the
// sums of the 1st, 2nd, 3rd and 4th words of each block, and the sums of
// those sums. The lanes are locals here: kept in members, every store to
// them might change the bytes (a char pointer may point anywhere), and each
// would be loaded again. Where the compiler has vector types, two of them
// hold the four lanes.
void mixBlocks(const char* data, size_t blocks, uint64_t (&sums)[4], uint64_t (&sumsOfSums)[4]) {
#if defined(__GNUC__)
  using Lanes = uint64_t __attribute__((vector_size(16)));
  Lanes s0, s1, t0, t1;
  std::memcpy(&s0, sums, 16);
  std::memcpy(&s1, sums + 2, 16);
  std::memcpy(&t0, sumsOfSums, 16);
  std::memcpy(&t1, sumsOfSums + 2, 16);
  for (; blocks > 0; --blocks, data += 32) {
    Lanes w0, w1;
    std::memcpy(&w0, data, 16);
    std::memcpy(&w1, data + 16, 16);
    t0 += s0 += w0;
    t1 += s1 += w1;
  }
  std::memcpy(sums, &s0, 16);
  std::memcpy(sums + 2, &s1, 16);
  std::memcpy(sumsOfSums, &t0, 16);
  std::memcpy(sumsOfSums + 2, &t1, 16);
#else
  uint64_t s0 = sums[0], s1 = sums[1], s2 = sums[2], s3 = sums[3];
  uint64_t t0 = sumsOfSums[0], t1 = sumsOfSums[1], t2 = sumsOfSums[2], t3 = sumsOfSums[3];
  for (; blocks > 0; --blocks, data += 32) {
    uint64_t w[4];
    std::memcpy(w, data, 32);
    t0 += s0 += w[0];
    t1 += s1 += w[1];
    t2 += s2 += w[2];
    t3 += s3 += w[3];
  }
  sums[0] = s0, sums[1] = s1, sums[2] = s2, sums[3] = s3;
  sumsOfSums[0] = t0, sumsOfSums[1] = t1, sumsOfSums[2] = t2, sumsOfSums[3] = t3;
#endif
}

}  // namespace

void ByteDigest::add(const char* data, size_t size) {
  length_ += size;
  if (pendingSize_ > 0) {
    const size_t taken = size < kBlock - pendingSize_ ? size : kBlock - pendingSize_;
    std::memcpy(pending_ + pendingSize_, data, taken);
    pendingSize_ += taken;
    data += taken;
    size -= taken;
    if (pendingSize_ < kBlock) return;
    mixBlocks(pending_, 1, sum_, sumOfSums_);
    pendingSize_ = 0;
  }
  mixBlocks(data, size / kBlock, sum_, sumOfSums_);
  data += size / kBlock * kBlock;
  size %= kBlock;
  std::memcpy(pending_, data, size);
  pendingSize_ = size;
}

uint64_t ByteDigest::value() const {
  ByteDigest end = *this;
  std::memset(end.pending_ + pendingSize_, 0, kBlock - pendingSize_);
  mixBlocks(end.pending_, 1, end.sum_, end.sumOfSums_);
  // Every lane and the length, each spread over all bits before the next.
  uint64_t value = length_;
  for (size_t lane = 0; lane < 4; ++lane) {
    for (uint64_t part : {end.sum_[lane], end.sumOfSums_[lane]}) {
      value = (value ^ part) * 0x9E3779B97F4A7C15u;
      value ^= value >> 29;
    }
  }
  return value;
}

}  // namespace zuva
