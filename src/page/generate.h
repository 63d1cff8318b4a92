// The generated page's content: a picture and a links file become a linked
// page.
#pragma once

#include <memory>

#include "io/bytes.h"
#include "links/links_reader.h"
#include "page/linker.h"
#include "page/page_content.h"
#include "page/picture_text.h"

namespace zuva {

// The linked page of `picture` with the links of `links`. `prepare` reads
// `links`, read once already, again for the links that can be drawn (failing
// when it no longer holds what the first read found), and decides how the picture
// is read (`pictureRereadable`: it can `rewind`); the body draws from a
// PickSource in its initial state. The sources must be at their first byte
// and outlive this.
class LinkedPage : public PageContent {
 public:
  LinkedPage(LinksFile& links, ByteSource& picture, bool pictureRereadable);
  ~LinkedPage() override;

  PageResult prepare() override;
  // The frame's header for the picture as `prepare` found it: UTF-8 or not,
  // coloured or not.
  std::string_view header() const override;
  PageResult writeBody(PageWriter& out) override;

 private:
  LinksFile& links_;
  ByteSource& picture_;
  bool pictureRereadable_;
  PickSource picks_{PickSource::kInitialState};
  // Made by `prepare`.
  std::unique_ptr<CharacterLinker> linker_;
  std::unique_ptr<PictureText> text_;
};

}  // namespace zuva
