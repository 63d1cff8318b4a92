// The test page: every link as a link and as an image, to see in a browser
// whether each picture loads.
#pragma once

#include <string>
#include <string_view>

#include "io/bytes.h"
#include "links/links_reader.h"
#include "page/page_content.h"
#include "page/page_writer.h"

namespace zuva {

// Writes, for each link handed to it, a text link, the image, and a rule,
// each line ending with the given line end; the link is written for each
// place it stands (see escape.h), its text with character references when
// the links file is UTF-8 (`utf8Text`, see io/utf8.h). Ignore entries write
// nothing. `out` must outlive the writer.
class TestPageWriter : public LinksVisitor {
 public:
  TestPageWriter(PageWriter& out, std::string_view lineEnd, bool utf8Text);

  void ignoreEntry(std::string_view) override {}
  void linkEntry(std::string_view link) override;

 private:
  std::string_view afterText() const;
  std::string_view afterImage() const;

  PageWriter& out_;
  bool utf8Text_;
  // The fixed texts of the block, line ends included, each followed by
  // kCopyPadding bytes for copyPadded.
  std::string afterText_;   // between the link text and the image
  std::string afterImage_;  // after the image, to the end of the block
  // Room for a link that must be escaped, as an attribute value and as text.
  std::string attributeScratch_;
  std::string textScratch_;
};

// The test page of `links`, read once already, which told whether it is
// UTF-8: the body reads it once more, a block for each link, so a million
// links are never held in memory. `links` must outlive this.
class TestPage : public PageContent {
 public:
  // `checkBeforeStart`: the page is written where a body that fails half way
  // stays (in place, a device, a pipe), so the file is read once more before
  // the page is started, to find a change while the page is still whole. A
  // page that goes to a new file first needs no such read: a failed body
  // leaves the old page as it was.
  TestPage(LinksFile& links, bool checkBeforeStart)
      : links_(links), checkBeforeStart_(checkBeforeStart) {}

  PageResult prepare() override;
  PageResult writeBody(PageWriter& out) override;

 private:
  LinksFile& links_;
  bool checkBeforeStart_;
};

}  // namespace zuva
