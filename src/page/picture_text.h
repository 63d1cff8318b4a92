// A picture and whether it is read as UTF-8 (the rule in io/utf8.h), decided
// on what can be known of it before its page is written.
#pragma once

#include <cstddef>
#include <string>

#include "io/bytes.h"

namespace zuva {

// A picture, and whether its characters are read as UTF-8. A picture that
// can be read again is decided on its whole content, then read from its
// start once more; one that can be read only once (a pipe) is decided on the
// first kWindow bytes of its content, held meanwhile, where a sequence cut by
// the end of the window counts as well-formed. Whether it is coloured is
// decided the same way. Read it for the page: it gives
// the picture's bytes from the first.
class PictureText : public ByteSource {
 public:
  static constexpr size_t kWindow = 1048576;

  // Reads what decides from `source`, from its first byte on; `rereadable`:
  // `source` can `rewind`. The source must outlive this.
  PictureText(ByteSource& source, bool rereadable);

  bool isUtf8() const { return utf8_; }
  // True when what decides holds a whole escape sequence (see
  // escape_reader.h): its page shows the colours they set.
  bool isColoured() const { return coloured_; }
  // The picture's bytes: those held first, then the rest of the source. A
  // failed read of the source, and a source that could not go back to its
  // start, are a read error.
  ReadResult read(char* buffer, size_t capacity) override;

 private:
  void decideOnWindow();

  ByteSource& source_;
  bool utf8_ = false;
  bool coloured_ = false;
  std::string held_;  // what was read to decide on the window, not yet handed on
  size_t handedOn_ = 0;
  bool error_ = false;  // a read error that the page has still to see
};

}  // namespace zuva
