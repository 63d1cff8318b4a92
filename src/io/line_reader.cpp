#include "io/line_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "io/utf8.h"

namespace zuva {

namespace {
constexpr char kEndOfFile = 26;
constexpr char kBom[] = "\xEF\xBB\xBF";
}  // namespace

LineReader::LineReader(ByteSource& source, size_t bufferSize)
    : source_(source), buffer_(bufferSize < kMinimumBufferSize ? kMinimumBufferSize : bufferSize) {}

// Moves what is left to the front and reads more behind it. Returns false when
// nothing more can come.
bool LineReader::fill() {
  if (inputEnded_) return false;
  if (begin_ > 0) {
    // Only called when no line end is left to hand out: the bytes kept hold
    // none, and need not be looked at again.
    assert(lineEnds_ == 0);
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    scanned_ = end_;
    begin_ = 0;
  }
  const size_t firstNew = end_;
  bool added = false;
  // At the start, gather enough bytes to recognise a byte-order mark.
  while (end_ < buffer_.size()) {
    const ReadResult result = source_.read(buffer_.data() + end_, buffer_.size() - end_);
    error_ = error_ || result.failed;
    size_t n = result.size;
    if (n == 0) {
      inputEnded_ = true;
      break;
    }
    if (const void* stop = std::memchr(buffer_.data() + end_, kEndOfFile, n)) {
      n = static_cast<const char*>(stop) - (buffer_.data() + end_);
      inputEnded_ = true;
    }
    if (digest_) digest_->add(buffer_.data() + end_, n);
    end_ += n;
    added = added || n > 0;
    if (inputEnded_ || !atStart_ || end_ >= 3) break;
  }
  if (atStart_) {
    atStart_ = false;
    if (end_ >= 3 && std::memcmp(buffer_.data(), kBom, 3) == 0) begin_ = scanned_ = 3;
  }
  // The byte-order mark is no part of the content, and would make any text
  // count as UTF-8.
  if (utf8Check_ && !utf8Check_->decided()) {
    const size_t from = firstNew > begin_ ? firstNew : begin_;
    utf8Check_->feed(std::string_view(buffer_.data() + from, end_ - from));
  }
  return added;
}

// The slow part of nextPiece: looks at the buffered bytes a block at a time
// for the next line end, reading more when none is buffered. A block's bits
// serve every line that ends in it, where a search for each line end would
// cost a call per line, most of it for a short line (README, speed table).
bool LineReader::nextPieceScanning(LinePiece& piece) {
  for (;;) {
    while (lineEnds_ == 0 && scanned_ < end_) scan(std::min(end_ - scanned_, kByteBlock));
    if (lineEnds_ != 0) {
      takeLine(piece);
      return true;
    }
    const char* data = buffer_.data() + begin_;
    const size_t available = end_ - begin_;
    // No line end buffered. A carriage return at the very end may be the first
    // half of a line end, and the first bytes of a UTF-8 sequence the start of
    // one character, so they stay behind until the next bytes are known.
    size_t hold = 0;
    if (!inputEnded_ && available > 0)
      hold = data[available - 1] == '\r' ? 1 : utf8CutTail(std::string_view(data, available));
    if (available - hold > 0 && (inputEnded_ || available >= buffer_.size() / 2)) {
      // A long line: hand out what we have rather than grow the buffer. A short
      // remainder is kept instead and completed by the next read.
      size_t len = available - hold;
      begin_ += len;
      assert(begin_ <= scanned_);
      piece = {std::string_view(data, len), false};
      inLine_ = true;
      return true;
    }
    if (!fill()) {
      if (inputEnded_ && begin_ < end_) continue;  // a held-back lone carriage return
      if (inLine_) {
        inLine_ = false;
        piece = {std::string_view(), true};
        return true;
      }
      return false;
    }
  }
}

bool LineReader::nextBytes(std::string_view& bytes) {
  if (begin_ == end_ && !fill()) return false;
  bytes = std::string_view(buffer_.data() + begin_, end_ - begin_);
  begin_ = end_;
  return true;
}

}  // namespace zuva
