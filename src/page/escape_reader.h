// Terminal escape sequences in picture lines: told apart from the picture's
// characters, also when a line comes in pieces.
//
// A sequence starts with ESC (0x1B) and is one of:
// - CSI: ESC "[", parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F,
//   a final byte 0x40-0x7E;
// - a string: ESC and one of "]", "P", "X", "^", "_", then any bytes up to
//   BEL (0x07) or ESC "\"; an ESC followed by anything else ends it as no
//   sequence (a terminal drops the string there);
// - ESC, intermediate bytes 0x20-0x2F and a final byte 0x30-0x7E;
// - ESC and one byte 0x30-0x7E that introduces none of the above.
// A sequence never spans a line end, and holds at most kLongestSequence
// bytes. An ESC that starts no whole sequence is a character.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zuva {

constexpr char kEscape = '\x1B';
// Bounds what a reader holds of a sequence cut by the end of a piece, and the
// bytes looked at from one ESC.
constexpr size_t kLongestSequence = 4096;

// What the bytes from an ESC on hold.
struct SequenceScan {
  enum Kind { complete, incomplete, noSequence };
  Kind kind;
  size_t length;  // the sequence's, when complete
};

// Looks at `bytes`, which start with ESC: a whole sequence, the start of one
// that more bytes of the same line may complete, or no sequence.
SequenceScan scanSequence(std::string_view bytes);

// Splits the pieces of picture lines into runs of characters and sequences,
// holding a sequence cut by the end of a piece (at most kLongestSequence
// bytes) until the next piece or the line's end decides it. A visitor has
// `text(std::string_view)` for a run of characters and
// `sequence(std::string_view)` for a whole sequence; the views are valid
// during the call. A run never ends inside a UTF-8 sequence the piece holds
// whole. Before the reader scans a sequence, the visitor's
// `size_t takeCells(std::string_view)` is handed the bytes from its ESC to
// the end of the piece. It may take whole sequences at their start, each
// with the characters after it up to the next ESC or none of them, as its
// `sequence` and `text` would take them, and return how many bytes it took;
// 0 leaves them all to the reader. What it takes starts with a whole
// sequence and ends at an ESC or where a sequence ends. (A visitor that
// knows the cells of the art it meets most can read them in one pass.)
class EscapeReader {
 public:
  // The next piece of the current line, without its line end.
  template <typename Visitor>
  void feed(std::string_view bytes, Visitor& visitor);
  // The current line has ended: a sequence still cut short is no sequence.
  template <typename Visitor>
  void endLine(Visitor& visitor);

 private:
  template <typename Visitor>
  void split(std::string_view bytes, Visitor& visitor);
  // Decides the held sequence with the first bytes of `bytes`, and drops
  // from `bytes` what it took.
  template <typename Visitor>
  void resume(std::string_view& bytes, Visitor& visitor);
  // The held ESC is a character: hands it and the bytes after it on.
  template <typename Visitor>
  void release(Visitor& visitor);

  std::string held_;  // from the ESC of a sequence cut short on
  std::string joined_;
};

template <typename Visitor>
void EscapeReader::feed(std::string_view bytes, Visitor& visitor) {
  while (!held_.empty() && !bytes.empty()) resume(bytes, visitor);
  if (held_.empty()) split(bytes, visitor);
}

template <typename Visitor>
void EscapeReader::endLine(Visitor& visitor) {
  while (!held_.empty()) release(visitor);
}

template <typename Visitor>
void EscapeReader::split(std::string_view bytes, Visitor& visitor) {
  assert(held_.empty());
  while (!bytes.empty()) {
    const void* found = std::memchr(bytes.data(), kEscape, bytes.size());
    if (found == nullptr) {
      visitor.text(bytes);
      return;
    }
    const auto at = static_cast<size_t>(static_cast<const char*>(found) - bytes.data());
    if (at > 0) visitor.text(bytes.substr(0, at));
    bytes.remove_prefix(at);
    if (const size_t taken = visitor.takeCells(bytes)) {
      assert(scanSequence(bytes).kind == SequenceScan::complete &&
             scanSequence(bytes).length <= taken && taken <= bytes.size());
      bytes.remove_prefix(taken);
      continue;
    }
    const SequenceScan scan = scanSequence(bytes);
    if (scan.kind == SequenceScan::complete) {
      visitor.sequence(bytes.substr(0, scan.length));
      bytes.remove_prefix(scan.length);
    } else if (scan.kind == SequenceScan::noSequence) {
      visitor.text(bytes.substr(0, 1));
      bytes.remove_prefix(1);
    } else {
      held_.assign(bytes.data(), bytes.size());
      return;
    }
  }
}

template <typename Visitor>
void EscapeReader::resume(std::string_view& bytes, Visitor& visitor) {
  // One byte more than a sequence may hold tells a sequence too long.
  const size_t taken = std::min(bytes.size(), kLongestSequence + 1 - held_.size());
  joined_.assign(held_);
  joined_.append(bytes.data(), taken);
  const SequenceScan scan = scanSequence(joined_);
  if (scan.kind == SequenceScan::complete) {
    bytes.remove_prefix(scan.length - held_.size());
    held_.clear();
    visitor.sequence(std::string_view(joined_).substr(0, scan.length));
  } else if (scan.kind == SequenceScan::incomplete) {
    assert(taken == bytes.size());
    held_.swap(joined_);
    bytes = {};
  } else {
    release(visitor);
  }
}

template <typename Visitor>
void EscapeReader::release(Visitor& visitor) {
  std::string bytes;
  bytes.swap(held_);
  visitor.text(std::string_view(bytes).substr(0, 1));
  // The held bytes end where a piece ended, never inside a UTF-8 sequence.
  split(std::string_view(bytes).substr(1), visitor);
}

}  // namespace zuva
