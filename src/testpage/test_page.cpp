// The test page: every link as a link and as an image.
#include "testpage/test_page.h"

#include <cstring>

#include "io/platform.h"
#include "page/escape.h"

namespace zuva {

namespace {

std::string padded(std::string text) {
  text.append(kCopyPadding, '\0');
  return text;
}

char* copy(char* to, std::string_view bytes) {
  std::memcpy(to, bytes.data(), bytes.size());
  return to + bytes.size();
}

}  // namespace

TestPageWriter::TestPageWriter(PageWriter& out, std::string_view lineEnd, bool utf8Text)
    : out_(out),
      utf8Text_(utf8Text),
      afterText_(padded(std::string(" </a> <br>") + std::string(lineEnd) + "<br><img src='")),
      afterImage_(padded(std::string("' border=0 alt='can you see your image?' > ") +
                         std::string(lineEnd) + "<hr> <br>" + std::string(lineEnd))) {}

std::string_view TestPageWriter::afterText() const {
  return std::string_view(afterText_.data(), afterText_.size() - kCopyPadding);
}

std::string_view TestPageWriter::afterImage() const {
  return std::string_view(afterImage_.data(), afterImage_.size() - kCopyPadding);
}

void TestPageWriter::linkEntry(std::string_view link) {
  if (out_.failed()) return;
  const auto [attribute, text] = addressAndText(link, utf8Text_, attributeScratch_, textScratch_);
  // A million links make a page of hundreds of megabytes: each block is
  // copied straight into the writer's buffer, with room to spare for the
  // padded copies of the fixed texts.
  const std::string_view afterText = this->afterText();
  const std::string_view afterImage = this->afterImage();
  size_t size = kLinkStart.size() + kLinkStartEnd.size() + afterText.size() + afterImage.size() +
                2 * attribute.size() + text.size() + kCopyPadding;
  char* to = out_.room(size);
  to = copy(to, kLinkStart);
  to = copy(to, attribute);
  to = copy(to, kLinkStartEnd);
  to = copy(to, text);
  to = copyPadded(to, afterText.data(), afterText.size());
  to = copy(to, attribute);
  to = copyPadded(to, afterImage.data(), afterImage.size());
  out_.commit(to);
}

PageResult TestPage::prepare() {
  // The first read found all else the page needs to know before it starts.
  if (checkBeforeStart_ && links_.checkUnchanged() != LinksResult::ok)
    return PageResult::linksReadFailed;
  return PageResult::written;
}

PageResult TestPage::writeBody(PageWriter& out) {
  TestPageWriter writer(out, platform::kPageLineEnd, links_.isUtf8());
  return links_.readAgain(writer) == LinksResult::ok ? PageResult::written
                                                     : PageResult::linksReadFailed;
}

}  // namespace zuva
