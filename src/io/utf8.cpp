#include "io/utf8.h"

#include <cassert>
#include <cstring>

namespace zuva {

namespace {

// The length of the run of bytes below 128 at the start of `bytes`, looked at
// 64 at a time: nearly all of an ASCII picture is skipped this way, in a
// small part of what making its page costs (README, speed table).
size_t asciiRun(std::string_view bytes) {
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  constexpr size_t kBlock = 64;
  const char* p = bytes.data();
  size_t i = 0;
  for (; i + kBlock <= bytes.size(); i += kBlock) {
    uint64_t words[kBlock / 8];
    std::memcpy(words, p + i, kBlock);
    uint64_t any = 0;
    for (uint64_t word : words) any |= word;
    if (any & kHighBits) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

}  // namespace

size_t utf8CutTail(std::string_view bytes) {
  // A sequence holds at most 4 bytes, so a cut one begins among the last 3.
  // Going back over continuation bytes to the first that is none: that one
  // begins a cut sequence when some bytes after the tail would complete it.
  // Only the byte after the lead is narrowed (by overlong forms, surrogates
  // and the end of Unicode), and its lowest or highest value always fits.
  const size_t last = bytes.size() < 3 ? bytes.size() : 3;
  for (size_t k = 1; k <= last; ++k) {
    const std::string_view tail = bytes.substr(bytes.size() - k);
    if ((static_cast<unsigned char>(tail[0]) & 0xC0) == 0x80) continue;
    for (const char filler : {'\x80', '\xBF'}) {
      char completed[4] = {filler, filler, filler, filler};
      std::memcpy(completed, tail.data(), k);
      uint32_t point;
      if (decodeUtf8(completed, sizeof completed, point) > k) return k;
    }
    return 0;
  }
  return 0;
}

char* writeCharacterReference(char* to, uint32_t point) {
  *to++ = '&';
  *to++ = '#';
  *to++ = 'x';
  int shift = 20;
  while (shift > 0 && (point >> shift) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) *to++ = kUpperHexDigits[(point >> shift) & 0xF];
  *to++ = ';';
  return to;
}

size_t Utf8Check::completePending(std::string_view bytes) {
  char joined[4];
  std::memcpy(joined, pending_, pendingSize_);
  const size_t taken = bytes.size() < 4 - pendingSize_ ? bytes.size() : 4 - pendingSize_;
  std::memcpy(joined + pendingSize_, bytes.data(), taken);
  const std::string_view both(joined, pendingSize_ + taken);
  const size_t length = utf8SequenceAt(both);
  if (length > 0) {
    multibyte_ = true;
    const size_t used = length - pendingSize_;
    pendingSize_ = 0;
    return used;
  }
  if (utf8CutTail(both) == both.size()) {
    // Still cut short: `bytes` was too short to complete it.
    std::memcpy(pending_, joined, both.size());
    pendingSize_ = both.size();
    return bytes.size();
  }
  illFormed_ = true;
  return bytes.size();
}

void Utf8Check::feed(std::string_view bytes) {
  if (illFormed_ || bytes.empty()) return;
  if (pendingSize_ > 0) bytes.remove_prefix(completePending(bytes));
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end && !illFormed_) {
    const auto left = static_cast<size_t>(end - p);
    if (static_cast<unsigned char>(*p) < 0x80) {
      // A lone blank between characters of art drawn in UTF-8 is common, a
      // long run of bytes below 128 in an ASCII picture is the rule.
      ++p;
      if (p < end && static_cast<unsigned char>(*p) < 0x80)
        p += asciiRun(std::string_view(p, static_cast<size_t>(end - p)));
      continue;
    }
    uint32_t point;
    if (const size_t length = decodeUtf8(p, left, point)) {
      multibyte_ = true;
      p += length;
    } else if (utf8CutTail(std::string_view(p, left)) == left) {
      std::memcpy(pending_, p, left);
      pendingSize_ = left;
      return;
    } else {
      illFormed_ = true;
    }
  }
}

bool Utf8Check::isUtf8(bool cutCountsAsWellFormed) const {
  if (illFormed_) return false;
  if (pendingSize_ > 0 && !cutCountsAsWellFormed) return false;
  return multibyte_ || pendingSize_ > 0;
}

}  // namespace zuva
