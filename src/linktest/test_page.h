// The body of the link test page.
#pragma once

#include <string>
#include <string_view>

#include "links/links_reader.h"
#include "links/string_list.h"
#include "page/page_writer.h"

namespace zuva {

// Writes, for each link handed to it, a text link, the image, and a rule,
// each line ending with the given line end; the link is written for each
// place it stands (see escape.h), its text with character references when
// the links file is UTF-8 (`utf8Text`, see io/utf8.h). Ignore entries write
// nothing. `out` must outlive the writer.
class TestBodyWriter : public LinksVisitor {
 public:
  TestBodyWriter(PageWriter& out, std::string_view lineEnd, bool utf8Text = false);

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

// Writes the block of every link in `linkList`, in list order. Stops early
// once `out` has failed.
void writeTestBody(const StringList& linkList, PageWriter& out, std::string_view lineEnd,
                   bool utf8Text = false);

}  // namespace zuva
