#include "page/picture_text.h"

#include <algorithm>
#include <cstring>

#include "io/line_reader.h"
#include "io/utf8.h"
#include "page/escape_reader.h"

namespace zuva {

namespace {

// A byte-order mark comes before the window's content, and one byte more
// tells whether the content goes on past the window.
constexpr size_t kHeldBytes = PictureText::kWindow + 3 + 1;

// What decides how a picture is read, over its content handed over in
// pieces: whether it is UTF-8, and whether it holds a whole escape sequence.
class Verdict {
 public:
  void feed(std::string_view bytes) {
    utf8_.feed(bytes);
    if (!coloured_) escapes_.feed(bytes, *this);
  }
  // True once no more bytes can change either answer.
  bool decided() const { return utf8_.decided() && coloured_; }
  bool isUtf8(bool cutCountsAsWellFormed) const { return utf8_.isUtf8(cutCountsAsWellFormed); }
  bool isColoured() const { return coloured_; }

  // What the escape reader hands on.
  void text(std::string_view /*bytes*/) {}
  size_t takeCells(std::string_view /*bytes*/) { return 0; }
  void sequence(std::string_view /*bytes*/) { coloured_ = true; }

 private:
  Utf8Check utf8_;
  EscapeReader escapes_;
  bool coloured_ = false;
};

}  // namespace

PictureText::PictureText(ByteSource& source, bool rereadable) : source_(source) {
  if (!rereadable) {
    decideOnWindow();
    return;
  }
  {
    LineReader lines(source_);
    Verdict verdict;
    std::string_view bytes;
    while (!verdict.decided() && lines.nextBytes(bytes)) verdict.feed(bytes);
    utf8_ = !lines.readError() && verdict.isUtf8(false);
    coloured_ = verdict.isColoured();
  }
  // Without its start the page cannot be made: the first read says so.
  error_ = !source_.rewind();
}

void PictureText::decideOnWindow() {
  held_.resize(kHeldBytes);
  size_t size = 0;
  while (size < held_.size()) {
    const ReadResult result = source_.read(&held_[size], held_.size() - size);
    error_ = error_ || result.failed;
    if (result.size == 0) break;
    size += result.size;
  }
  held_.resize(size);

  MemorySource heldSource(held_);
  LineReader lines(heldSource);
  Verdict verdict;
  size_t content = 0;
  std::string_view bytes;
  while (!verdict.decided() && content <= kWindow && lines.nextBytes(bytes)) {
    const size_t inWindow = content < kWindow ? kWindow - content : 0;
    verdict.feed(bytes.substr(0, inWindow));
    content += bytes.size();
  }
  coloured_ = verdict.isColoured();
  // Past the window there is more content: what it cuts short may go on.
  utf8_ = verdict.isUtf8(content > kWindow);
}

ReadResult PictureText::read(char* buffer, size_t capacity) {
  if (handedOn_ < held_.size()) {
    const size_t n = std::min(capacity, held_.size() - handedOn_);
    std::memcpy(buffer, held_.data() + handedOn_, n);
    handedOn_ += n;
    if (handedOn_ == held_.size()) {
      // The window's memory is not needed any more.
      std::string().swap(held_);
      handedOn_ = 0;
    }
    return {n, false};
  }
  if (error_) return {0, true};
  return source_.read(buffer, capacity);
}

}  // namespace zuva
