// Splits a byte stream into lines, the one way both input files are read.
//
// Line rules: a line ends at a newline; the line end (newline, or carriage
// return and newline) is not part of the line; a carriage return that is not
// followed by a newline stays in the line; a byte 26 (Ctrl-Z) ends the input;
// a last line without a line end is still a line; a UTF-8 byte-order mark at
// the very start of the input is skipped. What is left is the input's content.
#pragma once

#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

#include "io/bytes.h"

namespace zuva {

class Utf8Check;

// One piece of a line. A long line comes in several pieces; the last piece of
// every line (possibly empty) has `endsLine` set. Nothing is ever returned for
// the position after a final line end. A piece never ends inside a
// well-formed UTF-8 sequence: each comes whole in one piece.
struct LinePiece {
  std::string_view bytes;  // valid until the next call on the reader
  bool endsLine;
};

// Reads lines from a source in pieces, in memory that does not grow with the
// length of a line. The source must outlive the reader.
class LineReader {
 public:
  // The smallest buffer: it must hold the longest UTF-8 sequence, which a
  // piece never splits (and so the byte-order mark, 3 bytes, as well).
  static constexpr size_t kMinimumBufferSize = 4;

  // A `bufferSize` below kMinimumBufferSize counts as that.
  explicit LineReader(ByteSource& source, size_t bufferSize = size_t{128} * 1024);

  // The next piece of the current line; false at the end of the input or on
  // a read error (see `readError`).
  bool nextPiece(LinePiece& piece) {
    // Most lines end in a block already looked at, or in the next one: they
    // take a few instructions here, where a call would cost more (README,
    // speed table).
    if (lineEnds_ == 0) {
      if (end_ - scanned_ < kByteBlock) return nextPieceScanning(piece);
      scan(kByteBlock);
      if (lineEnds_ == 0) return nextPieceScanning(piece);
    }
    takeLine(piece);
    return true;
  }

  // The next bytes of the content as they come, line ends included, without
  // splitting it into lines (valid until the next call); false at the end of
  // the input or on a read error. Use it instead of `nextPiece`, not with it.
  bool nextBytes(std::string_view& bytes);

  // True once the source reported a read error.
  bool readError() const { return error_; }

  // Adds every byte of the input read from now on, up to a Ctrl-Z byte, to
  // `digest`, which must outlive the reader (nullptr: none). The bytes are
  // added as they are read, in large blocks, so it costs little per byte.
  void digestInto(ByteDigest* digest) { digest_ = digest; }

  // Feeds every byte of the content read from now on to `check`, which must
  // outlive the reader (nullptr: none), as the digest is fed: one read of the
  // input both splits its lines and decides whether it is UTF-8.
  void checkUtf8Into(Utf8Check* check) { utf8Check_ = check; }

 private:
  bool fill();
  bool nextPieceScanning(LinePiece& piece);
  // Looks at the `size` bytes after those scanned for line ends; none of the
  // line ends found before may be left.
  void scan(size_t size) {
    assert(lineEnds_ == 0 && size <= end_ - scanned_);
    lineEnds_ = bytesEqualTo('\n', buffer_.data() + scanned_, size);
    lineEndsAt_ = scanned_;
    scanned_ += size;
  }
  // Hands out the line from begin_ up to the first line end found and not
  // yet handed out, which there must be.
  void takeLine(LinePiece& piece) {
    const size_t at = lineEndsAt_ + lowestBit(lineEnds_);
    lineEnds_ &= lineEnds_ - 1;
    assert(at >= begin_ && at < scanned_ && buffer_.data()[at] == '\n');
    const char* data = buffer_.data() + begin_;
    size_t size = at - begin_;
    begin_ = at + 1;
    if (size > 0 && data[size - 1] == '\r') --size;
    piece = {std::string_view(data, size), true};
    inLine_ = false;
  }

  ByteSource& source_;
  ByteBuffer buffer_;
  size_t begin_ = 0;  // first unconsumed byte
  size_t end_ = 0;    // one past the last buffered byte
  bool atStart_ = true;
  bool inputEnded_ = false;
  bool error_ = false;
  bool inLine_ = false;  // a piece of the current line has been returned
  // Line ends are found a block at a time, as bits: those of the bytes from
  // `lineEndsAt_` up to `scanned_` that are still to be handed out are in
  // `lineEnds_`, bit 0 standing for `lineEndsAt_`. The bytes from `begin_`
  // up to `scanned_` hold no other line end.
  uint64_t lineEnds_ = 0;
  size_t lineEndsAt_ = 0;
  size_t scanned_ = 0;
  ByteDigest* digest_ = nullptr;
  Utf8Check* utf8Check_ = nullptr;
};

}  // namespace zuva
