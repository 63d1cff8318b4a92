#include "io/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace zuva
