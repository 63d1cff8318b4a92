// UTF-8 as RFC 3629 has it (no overlong form, no surrogate, nothing above
// U+10FFFF, no sequence cut short), and the one rule that says whether a text
// is read as UTF-8: its bytes are well-formed UTF-8 throughout and hold at
// least one sequence of 2 to 4 bytes. Any other text (ASCII only, Latin-1,
// windows-1252, CP437, a mix) is read one byte, one character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zuva {

// The length of the well-formed sequence of 2 to 4 bytes at the start of
// `bytes`, or 0 (a byte below 128, or bytes that start no well-formed
// sequence, or one cut short by the end of `bytes`).
size_t utf8SequenceAt(std::string_view bytes);

// The number of bytes at the end of `bytes` (0 to 3) that begin a
// well-formed sequence of 2 to 4 bytes and would complete it if the right
// bytes followed: what a reader must not cut off from the rest.
size_t utf8CutTail(std::string_view bytes);

// The code point of the well-formed sequence of `length` bytes at `p`.
uint32_t utf8CodePoint(const char* p, size_t length);

// The longest reference `writeCharacterReference` writes: "&#x10FFFF;".
constexpr size_t kLongestCharacterReference = 10;

// Writes the numeric character reference of `point` at `to`: "&#x", the code
// point in uppercase hexadecimal without leading zeros, ";". Returns the end.
char* writeCharacterReference(char* to, uint32_t point);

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
