#include "io/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace zuva {
namespace {

uint64_t digestOf(const std::string& bytes, size_t piece) {
  ByteDigest digest;
  for (size_t at = 0; at < bytes.size(); at += piece)
    digest.add(bytes.data() + at, std::min(piece, bytes.size() - at));
  return digest.value();
}

// The digest a later read of a links file is held against: the same bytes
// in any pieces give the same value, and a byte changed anywhere, swapped
// with its neighbour, or one more zero byte at the end give another.
TEST(ByteDigest, SameBytesInAnyPiecesAndNoOtherBytes) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "http://example.org/" + std::to_string(i) + ".png\n";
  const uint64_t whole = digestOf(text, text.size());
  for (size_t piece : {1, 3, 7, 8, 31, 32, 33, 64, 1000})
    EXPECT_EQ(digestOf(text, piece), whole) << piece;
  for (size_t at = 0; at < 200; ++at) {
    std::string changed = text;
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    EXPECT_NE(digestOf(changed, 13), whole) << "changed at " << at;
    std::string swapped = text;
    std::swap(swapped[at], swapped[at + 1]);
    if (swapped != text) {
      EXPECT_NE(digestOf(swapped, 13), whole) << "swapped at " << at;
    }
  }
  EXPECT_NE(digestOf(text + std::string(1, '\0'), 5), whole);
  EXPECT_NE(digestOf("", 1), digestOf(std::string(1, '\0'), 1));
}

// The block match both hot loops stand on: a bit for each byte equal to the
// value, at every size a block can have, and none for the bytes after it
// (here equal to the value too, so that a read past the block would show).
TEST(ByteBlocks, BitsOfTheBytesEqualToTheValueAtEverySize) {
  std::mt19937 random(20261213);
  for (int round = 0; round < 200; ++round) {
    std::string block(2 * kByteBlock, '\n');
    for (size_t k = 0; k < kByteBlock; ++k) block[k] = "\n\r a\x80\xFF"[random() % 6];
    for (size_t size = 0; size <= kByteBlock; ++size) {
      uint64_t expected = 0;
      for (size_t k = 0; k < size; ++k) expected |= uint64_t{block[k] == '\n'} << k;
      ASSERT_EQ(bytesEqualTo('\n', block.data(), size), expected) << round << ", size " << size;
      if (expected != 0) {
        size_t lowest = 0;
        while (block[lowest] != '\n') ++lowest;
        ASSERT_EQ(lowestBit(expected), lowest);
      }
    }
#if ZUVA_BYTE_BLOCKS_SSE2
    const uint8_t values[] = {'\r', ' ', 0xFF};
    uint64_t expected = 0;
    for (size_t k = 0; k < kByteBlock; ++k)
      expected |= uint64_t{std::find(std::begin(values), std::end(values),
                                     static_cast<uint8_t>(block[k])) != std::end(values)}
                  << k;
    ASSERT_EQ(matchingBytes(block.data(), values, std::size(values)), expected) << round;
#endif
  }
}

}  // namespace
}  // namespace zuva
