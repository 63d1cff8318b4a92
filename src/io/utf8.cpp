#include "io/utf8.h"

#include <cassert>
#include <cstring>

#if ZUVA_UTF8_SSE2
#include <immintrin.h>
#endif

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

#if ZUVA_UTF8_SSE2

namespace {

// Both vector checks read each block of bytes with its 3 bytes before (from
// the block before, or bytes below 128 at the start). The SSE2 check works
// on the bytes with their top bit flipped, so that signed comparisons order
// them as unsigned ones; the AVX2 check looks the same rules up in tables.
// A byte breaks the rules when it is a continuation byte (80-BF) and no lead
// byte before it asks for one (C0 and up 1 byte back, E0 and up 2, F0 and up
// 3), or the other way round; when it is C0, C1 or F5 and up; or when it is
// the second byte of a sequence begun by E0 (overlong), ED (a surrogate), F0
// (overlong) or F4 (past U+10FFFF) and out of that lead's range. After a
// block of bytes below 128, and at the start, blocks of such bytes are
// passed over 64 bytes at a time: most of an ASCII picture.

// The flipped value of byte `byte`.
constexpr char flipped(unsigned byte) { return static_cast<char>(byte ^ 0x80); }

// Where the checked blocks end (`end`, `open` when a sequence runs on past
// it): the last character's start when one is cut there, so that the byte
// check reads it whole.
size_t wholeCharactersTo(const char* p, size_t end, bool open) {
  if (!open) return end;
  size_t at = end - 1;
  while (at > 0 && (static_cast<unsigned char>(p[at]) & 0xC0) == 0x80) --at;
  return at;
}

// The position of the first byte of 128 and above in the block at `p + at`,
// which holds one.
size_t firstHighIn(const char* p, size_t at) {
  while (static_cast<unsigned char>(p[at]) < 0x80) ++at;
  return at;
}

constexpr size_t kNone = static_cast<size_t>(-1);

}  // namespace

size_t utf8WellFormedStartSse2(std::string_view bytes, bool& multibyte) {
  constexpr size_t kBlock = 16;
  const char* p = bytes.data();
  const size_t size = bytes.size();
  const auto all = [](char c) { return _mm_set1_epi8(c); };
  const __m128i flip = all(flipped(0));
  const __m128i ascii = all(flipped(0));  // the flipped value of a 0 byte
  // A byte at the block's last 3 places that asks for bytes after the block.
  const __m128i openEnd = _mm_setr_epi8(127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127,
                                        127, flipped(0xEF), flipped(0xDF), flipped(0xBF));
  __m128i prev = ascii;
  bool open = false;
  // Only after a block of bytes below 128 are the next four looked at for
  // such bytes alone: in block art, where a block so often ends inside a
  // character, a branch on `open` would be mispredicted at random (README,
  // speed table).
  bool allAscii = true;
  size_t firstHigh = kNone;
  size_t i = 0;
  while (i + kBlock <= size) {
    if (allAscii && i + 4 * kBlock <= size) {
      const auto load = [p, i](size_t k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + k * kBlock));
      };
      const __m128i any =
          _mm_or_si128(_mm_or_si128(load(0), load(1)), _mm_or_si128(load(2), load(3)));
      if (_mm_movemask_epi8(any) == 0) {
        i += 4 * kBlock;
        prev = ascii;
        continue;
      }
    }
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i f = _mm_xor_si128(x, flip);
    const __m128i f1 = _mm_or_si128(_mm_slli_si128(f, 1), _mm_srli_si128(prev, 15));
    const __m128i f2 = _mm_or_si128(_mm_slli_si128(f, 2), _mm_srli_si128(prev, 14));
    const __m128i f3 = _mm_or_si128(_mm_slli_si128(f, 3), _mm_srli_si128(prev, 13));
    const auto above = [](__m128i v, unsigned byte) {
      return _mm_cmpgt_epi8(v, _mm_set1_epi8(flipped(byte)));
    };
    const auto below = [](__m128i v, unsigned byte) {
      return _mm_cmpgt_epi8(_mm_set1_epi8(flipped(byte)), v);
    };
    const auto is = [](__m128i v, unsigned byte) {
      return _mm_cmpeq_epi8(v, _mm_set1_epi8(flipped(byte)));
    };
    const __m128i continuation = _mm_andnot_si128(above(f, 0xBF), above(f, 0x7F));
    const __m128i asked =
        _mm_or_si128(above(f1, 0xBF), _mm_or_si128(above(f2, 0xDF), above(f3, 0xEF)));
    __m128i bad = _mm_xor_si128(continuation, asked);
    bad = _mm_or_si128(bad, _mm_or_si128(is(_mm_and_si128(f, all(static_cast<char>(0xFE))), 0xC0),
                                         above(f, 0xF4)));
    bad = _mm_or_si128(bad, _mm_and_si128(is(f1, 0xE0), below(f, 0xA0)));
    bad = _mm_or_si128(bad, _mm_and_si128(is(f1, 0xED), above(f, 0x9F)));
    bad = _mm_or_si128(bad, _mm_and_si128(is(f1, 0xF0), below(f, 0x90)));
    bad = _mm_or_si128(bad, _mm_and_si128(is(f1, 0xF4), above(f, 0x8F)));
    if (_mm_movemask_epi8(bad) != 0) break;
    allAscii = _mm_movemask_epi8(x) == 0;
    if (firstHigh == kNone && !allAscii) firstHigh = firstHighIn(p, i);
    open = _mm_movemask_epi8(_mm_cmpgt_epi8(f, openEnd)) != 0;
    prev = f;
    i += kBlock;
  }
  const size_t end = wholeCharactersTo(p, i, open);
  multibyte = firstHigh < end;
  return end;
}

#endif  // ZUVA_UTF8_SSE2

#if ZUVA_UTF8_AVX2

namespace {

// The faults a pair of bytes can show, one bit each: the byte before (its
// high half, then its low half) and the byte itself (its high half) each
// give the faults they may take part in, from a table of 16, and a fault
// that all three give is there. A continuation byte 2 or 3 places after a
// lead byte of 3 or 4 bytes is the one pair that shows kTwoContinuations
// and is right.
constexpr uint8_t kTooShort = 1 << 0;    // a lead byte, then no continuation byte
constexpr uint8_t kTooLong = 1 << 1;     // a byte below 128, then a continuation byte
constexpr uint8_t kOverlong3 = 1 << 2;   // E0, then 80-9F
constexpr uint8_t kTooLarge = 1 << 3;    // F4, then 90-BF; F5 and up, then 90-BF
constexpr uint8_t kSurrogate = 1 << 4;   // ED, then A0-BF
constexpr uint8_t kOverlong2 = 1 << 5;   // C0 or C1, then a continuation byte
constexpr uint8_t kTooLarge80 = 1 << 6;  // F5 and up, then 80-8F
constexpr uint8_t kOverlong4 = 1 << 6;   // F0, then 80-8F
constexpr uint8_t kTwoContinuations = 1 << 7;
constexpr uint8_t kAnyLow = kTooShort | kTooLong | kTwoContinuations;

// A table of 16 bytes, in both halves of a vector.
__attribute__((target("avx2"))) inline __m256i table(const uint8_t (&entries)[16]) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries)));
}

}  // namespace

// utf8WellFormedStartSse2's rules 32 bytes at a time, each pair of bytes
// looked up in three tables of faults in place of its comparisons: about
// half the instructions (README, speed table).
__attribute__((target("avx2"))) size_t utf8WellFormedStartAvx2(std::string_view bytes,
                                                               bool& multibyte) {
  constexpr size_t kBlock = 32;
  static constexpr uint8_t kByHighOfBefore[16] = {
      kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
      kTwoContinuations, kTwoContinuations, kTwoContinuations, kTwoContinuations,
      kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
      kTooShort | kTooLarge | kTooLarge80 | kOverlong4};
  static constexpr uint8_t kByLowOfBefore[16] = {
      kAnyLow | kOverlong3 | kOverlong2 | kOverlong4,
      kAnyLow | kOverlong2,
      kAnyLow,
      kAnyLow,
      kAnyLow | kTooLarge,
      kAnyLow | kTooLarge | kTooLarge80,
      kAnyLow | kTooLarge | kTooLarge80,
      kAnyLow | kTooLarge | kTooLarge80,
      kAnyLow | kTooLarge | kTooLarge80,
      kAnyLow | kTooLarge | kTooLarge80,
      kAnyLow | kTooLarge | kTooLarge80,
      kAnyLow | kTooLarge | kTooLarge80,
      kAnyLow | kTooLarge | kTooLarge80,
      kAnyLow | kTooLarge | kTooLarge80 | kSurrogate,
      kAnyLow | kTooLarge | kTooLarge80,
      kAnyLow | kTooLarge | kTooLarge80};
  static constexpr uint8_t kByHigh[16] = {
      kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
      kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge80 | kOverlong4,
      kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge,
      kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
      kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
      kTooShort, kTooShort, kTooShort, kTooShort};
  const char* p = bytes.data();
  const size_t size = bytes.size();
  const __m256i byHighOfBefore = table(kByHighOfBefore);
  const __m256i byLowOfBefore = table(kByLowOfBefore);
  const __m256i byHigh = table(kByHigh);
  const __m256i lowHalf = _mm256_set1_epi8(0x0F);
  // Above these, a byte among the last three begins a sequence that runs on
  // past the block.
  const __m256i openAbove = _mm256_setr_epi8(
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
      -1, -1, -1, -1, -1, -1, static_cast<char>(0xEF), static_cast<char>(0xDF),
      static_cast<char>(0xBF));
  // Bytes below 128 come before the first block.
  __m256i prev = _mm256_setzero_si256();
  bool open = false;
  // As in utf8WellFormedStartSse2, only after a block of bytes below 128.
  bool allAscii = true;
  size_t firstHigh = kNone;
  size_t i = 0;
  while (i + kBlock <= size) {
    if (allAscii && i + 2 * kBlock <= size) {
      const __m256i any =
          _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + kBlock)));
      if (_mm256_movemask_epi8(any) == 0) {
        i += 2 * kBlock;
        prev = _mm256_setzero_si256();
        continue;
      }
    }
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    // The 16 bytes of the block before and the first 16 of this one.
    const __m256i before = _mm256_permute2x128_si256(prev, x, 0x21);
    const __m256i x1 = _mm256_alignr_epi8(x, before, 15);
    const __m256i x2 = _mm256_alignr_epi8(x, before, 14);
    const __m256i x3 = _mm256_alignr_epi8(x, before, 13);
    const __m256i faults = _mm256_and_si256(
        _mm256_and_si256(
            _mm256_shuffle_epi8(byHighOfBefore,
                                _mm256_and_si256(_mm256_srli_epi16(x1, 4), lowHalf)),
            _mm256_shuffle_epi8(byLowOfBefore, _mm256_and_si256(x1, lowHalf))),
        _mm256_shuffle_epi8(byHigh, _mm256_and_si256(_mm256_srli_epi16(x, 4), lowHalf)));
    // The top bit where a lead byte of 3 or 4 bytes asks for this byte.
    const __m256i asked = _mm256_and_si256(
        _mm256_or_si256(_mm256_subs_epu8(x2, _mm256_set1_epi8(0xE0 - 0x80)),
                        _mm256_subs_epu8(x3, _mm256_set1_epi8(0xF0 - 0x80))),
        _mm256_set1_epi8(static_cast<char>(0x80)));
    const __m256i bad = _mm256_xor_si256(faults, asked);
    if (!_mm256_testz_si256(bad, bad)) break;
    allAscii = _mm256_movemask_epi8(x) == 0;
    if (firstHigh == kNone && !allAscii) firstHigh = firstHighIn(p, i);
    const __m256i beyond = _mm256_subs_epu8(x, openAbove);
    open = !_mm256_testz_si256(beyond, beyond);
    prev = x;
    i += kBlock;
  }
  const size_t end = wholeCharactersTo(p, i, open);
  multibyte = firstHigh < end;
  return end;
}

bool cpuHasAvx2() { return __builtin_cpu_supports("avx2"); }

#endif  // ZUVA_UTF8_AVX2

size_t utf8WellFormedStart(std::string_view bytes, bool& multibyte) {
#if ZUVA_UTF8_AVX2
  static const bool avx2 = cpuHasAvx2();
  if (avx2) return utf8WellFormedStartAvx2(bytes, multibyte);
#endif
#if ZUVA_UTF8_SSE2
  return utf8WellFormedStartSse2(bytes, multibyte);
#else
  multibyte = false;
  static_cast<void>(bytes);
  return 0;
#endif
}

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
  bool multibyte = false;
  bytes.remove_prefix(utf8WellFormedStart(bytes, multibyte));
  multibyte_ = multibyte_ || multibyte;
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
