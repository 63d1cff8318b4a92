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

// Looks for a whole escape sequence in a text handed over in pieces.
class SequenceSearch {
 public:
  void feed(std::string_view bytes) {
    if (!found_) reader_.feed(bytes, *this);
  }
  bool found() const { return found_; }

  // What the reader hands on.
  void text(std::string_view /*bytes*/) {}
  void sequence(std::string_view /*bytes*/) { found_ = true; }

 private:
  EscapeReader reader_;
  bool found_ = false;
};

}  // namespace

PictureText::PictureText(ByteSource& source, bool rereadable) : source_(source) {
  if (!rereadable) {
    decideOnWindow();
    return;
  }
  {
    LineReader lines(source_);
    Utf8Check check;
    SequenceSearch search;
    std::string_view bytes;
    while (!(check.decided() && search.found()) && lines.nextBytes(bytes)) {
      check.feed(bytes);
      search.feed(bytes);
    }
    utf8_ = !lines.readError() && check.isUtf8();
    coloured_ = search.found();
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
  Utf8Check check;
  SequenceSearch search;
  size_t content = 0;
  std::string_view bytes;
  while (!(check.decided() && search.found()) && content <= kWindow && lines.nextBytes(bytes)) {
    const size_t inWindow = content < kWindow ? kWindow - content : 0;
    check.feed(bytes.substr(0, inWindow));
    search.feed(bytes.substr(0, inWindow));
    content += bytes.size();
  }
  coloured_ = search.found();
  // Past the window there is more content: what it cuts short may go on.
  utf8_ = check.isUtf8(content > kWindow);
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
