// The page of the test command, a contact sheet: every link as a link and
// as an image, to see in a browser whether each picture loads.
#pragma once

#include <string>
#include <string_view>

#include "io/bytes.h"
#include "links/links_reader.h"
#include "page/frame.h"
#include "page/page_writer.h"

namespace zuva {

// Writes, for each link handed to it, a text link, the image, and a rule,
// each line ending with the given line end; the link is written for each
// place it stands (see escape.h), its text with character references when
// the links file is UTF-8 (`utf8Text`, see io/utf8.h). Ignore entries write
// nothing. `out` must outlive the writer.
class ContactSheetWriter : public LinksVisitor {
 public:
  ContactSheetWriter(PageWriter& out, std::string_view lineEnd, bool utf8Text);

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

// Writes the contact sheet of `links`, checked already and read again for
// it, to `page`; `utf8Text` as above.
PageResult writeContactSheet(LinksFile& links, bool utf8Text, ByteSink& page);

}  // namespace zuva
