// The generated page: a picture file and a links file become a linked page.
#include "page/generate.h"

#include <cassert>
#include <utility>

#include "io/line_reader.h"
#include "io/platform.h"
#include "page/page_body.h"

namespace zuva {

LinkedPage::LinkedPage(LinksFile& links, ByteSource& picture, bool pictureRereadable)
    : links_(links), picture_(picture), pictureRereadable_(pictureRereadable) {}

LinkedPage::~LinkedPage() = default;

PageResult LinkedPage::prepare() {
  // The second read keeps only the links that can be drawn, so memory does
  // not grow with their number.
  DrawableLinks drawable(links_.count().links);
  if (links_.readAgain(drawable) != LinksResult::ok) return PageResult::linksReadFailed;
  assert(drawable.complete());
  linker_ = std::make_unique<CharacterLinker>(std::move(drawable), picks_);
  text_ = std::make_unique<PictureText>(picture_, pictureRereadable_);
  linker_->setUtf8(text_->isUtf8());
  // A picture read once may hold sequences past what decided it: they are
  // dropped all the same.
  linker_->setEscapes(text_->isColoured()  ? CharacterLinker::Escapes::coloured
                      : pictureRereadable_ ? CharacterLinker::Escapes::none
                                           : CharacterLinker::Escapes::dropped);
  return PageResult::written;
}

std::string_view LinkedPage::header() const {
  assert(text_ && "prepared");
  return pageHeader(text_->isUtf8(), text_->isColoured());
}

PageResult LinkedPage::writeBody(PageWriter& out) {
  assert(linker_ && text_ && "prepared");
  LineReader lines(*text_);
  writePageBody(lines, *linker_, out, platform::kPageLineEnd);
  return lines.readError() ? PageResult::pictureReadFailed : PageResult::written;
}

}  // namespace zuva
