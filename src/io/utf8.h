// UTF-8 as RFC 3629 has it (no overlong form, no surrogate, nothing above
// U+10FFFF, no sequence cut short), and the one rule that says whether a text
// is read as UTF-8: its bytes are well-formed UTF-8 throughout and hold at
// least one sequence of 2 to 4 bytes. Any other text (ASCII only, Latin-1,
// windows-1252, CP437, a mix) is read one byte, one character.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zuva {

// The digits of every hexadecimal number the program writes (character
// references, percent-encoded bytes): uppercase.
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// The length of the sequence that the byte `lead` begins where it is
// well-formed (2 to 4), or 0 for a byte that begins none.
constexpr size_t utf8LeadLength(unsigned lead) {
  return lead >= 0xC2 && lead <= 0xDF   ? 2
         : lead >= 0xE0 && lead <= 0xEF ? 3
         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                        : 0;
}

// The length of the well-formed sequence of 2 to 4 bytes at `p`, of which
// `size` bytes are there, with its code point in `point`; 0 (and `point`
// unset) for a byte below 128, bytes that start no well-formed sequence, or
// one cut short by the end. The one place the rules of a sequence are
// written; everything else that reads UTF-8 asks it. Inline: the picture
// loops call it for every character of 128 and above.
inline size_t decodeUtf8(const char* p, size_t size, uint32_t& point) {
  const auto byte = [p](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(p[i]));
  };
  const auto continues = [&byte](size_t i) { return (byte(i) & 0xC0) == 0x80; };
  if (size < 2) return 0;
  const uint32_t lead = byte(0);
  const size_t length = utf8LeadLength(lead);
  if (length == 0 || size < length) return 0;
  if (length == 2) {
    if (!continues(1)) return 0;
    point = (lead & 0x1F) << 6 | (byte(1) & 0x3F);
    return 2;
  }
  if (length == 3) {
    if (!continues(1) || !continues(2)) return 0;
    point = (lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    // Overlong, or a surrogate.
    if (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return 3;
  }
  if (!continues(1) || !continues(2) || !continues(3)) return 0;
  point = (lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
  if (point < 0x10000 || point > 0x10FFFF) return 0;  // overlong, or too large
  return 4;
}

// The length of the well-formed sequence of 2 to 4 bytes at the start of
// `bytes`, or 0, as decodeUtf8.
inline size_t utf8SequenceAt(std::string_view bytes) {
  uint32_t point;
  return decodeUtf8(bytes.data(), bytes.size(), point);
}

// The number of bytes at the end of `bytes` (0 to 3) that begin a
// well-formed sequence of 2 to 4 bytes and would complete it if the right
// bytes followed: what a reader must not cut off from the rest.
size_t utf8CutTail(std::string_view bytes);

// The code point of the well-formed sequence of `length` bytes at `p`.
inline uint32_t utf8CodePoint(const char* p, size_t length) {
  uint32_t point = 0;
  [[maybe_unused]] const size_t decoded = decodeUtf8(p, length, point);
  assert(decoded == length && "a well-formed sequence");
  return point;
}

// The longest reference `writeCharacterReference` writes: "&#x10FFFF;".
constexpr size_t kLongestCharacterReference = 10;

// Writes the numeric character reference of `point` at `to`: "&#x", the code
// point in uppercase hexadecimal without leading zeros, ";". Returns the end.
char* writeCharacterReference(char* to, uint32_t point);

// Whether this build checks UTF-8 a vector at a time: SSE2 on every x86-64
// build, and AVX2 chosen when the program starts where the compiler can build
// it for one function. Elsewhere (WebAssembly, 32-bit x86, other processors)
// the check goes a byte at a time.
#if defined(__x86_64__) || defined(_M_X64)
#define ZUVA_UTF8_SSE2 1
#if defined(__GNUC__)
#define ZUVA_UTF8_AVX2 1
#endif
#endif

// The length of a start of `bytes` that is whole well-formed characters
// (bytes below 128 and sequences of 2 to 4 bytes), found a vector at a time;
// `multibyte` is set when a sequence lies in it. It ends where a character
// begins, at most 34 bytes before the end of `bytes` or before the first byte
// that breaks the rules: the byte-at-a-time check goes on from there. 0
// where the build has no vector check.
size_t utf8WellFormedStart(std::string_view bytes, bool& multibyte);

#if ZUVA_UTF8_SSE2
// utf8WellFormedStart 16 bytes at a time (SSE2).
size_t utf8WellFormedStartSse2(std::string_view bytes, bool& multibyte);
#endif
#if ZUVA_UTF8_AVX2
// utf8WellFormedStart 32 bytes at a time; only where cpuHasAvx2().
size_t utf8WellFormedStartAvx2(std::string_view bytes, bool& multibyte);
// Whether the processor and the system run AVX2 instructions.
bool cpuHasAvx2();
#endif

// Decides the rule over a text handed over in pieces of any size: a sequence
// may be split between pieces. Holds at most 3 bytes, whatever the length of
// the text.
class Utf8Check {
 public:
  // Looks at the next bytes of the text. Once the text is known not to be
  // UTF-8 nothing more is looked at.
  void feed(std::string_view bytes);
  // True once a byte has been found that makes the text not UTF-8: no more
  // bytes can change the verdict.
  bool decided() const { return illFormed_; }
  // The verdict on the bytes fed so far. `cutCountsAsWellFormed`: the text
  // goes on past them (only its first bytes decide), so a sequence cut by
  // their end counts as well-formed; otherwise it is ill-formed.
  bool isUtf8(bool cutCountsAsWellFormed = false) const;

 private:
  // Completes the sequence begun in `pending_` with the first bytes of
  // `bytes`; returns how many of them it took.
  size_t completePending(std::string_view bytes);

  char pending_[4] = {};
  size_t pendingSize_ = 0;  // bytes of a sequence cut by the end of the last piece
  bool illFormed_ = false;
  bool multibyte_ = false;  // a sequence of 2 to 4 bytes was seen
};

}  // namespace zuva
