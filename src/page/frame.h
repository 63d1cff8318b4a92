// The fixed text that opens and closes every page the program writes, and
// the one way a page is written around its body.
#pragma once

#include <string_view>

#include "io/bytes.h"
#include "page/page_writer.h"

namespace zuva {

// Courier for the whole body, links black in every state so that linked
// characters look like plain ones. 267 bytes, three tabs, no newline.
extern const std::string_view kPageHeader;
// The footer, written as these two pieces with nothing between them.
extern const std::string_view kPageFooterFont;  // "</font>"
extern const std::string_view kPageFooterEnd;   // "</body> </html>"

// The pieces of a link's opening tag, around its address: "<a href='" and "'>".
inline constexpr std::string_view kLinkStart = "<a href='";
inline constexpr std::string_view kLinkStartEnd = "'>";

// How writing a page went.
enum class PageResult {
  written,
  linksReadFailed,    // the links file could not be read again as it was
  pictureReadFailed,  // the picture could not be read
  writeFailed,        // the page could not be written
};

// Writes a whole page to `page`: the header, what `writeBody(PageWriter&)`
// writes, and the footer. `writeBody` returns `written`, or why the body
// could not be made; then the footer is left out.
template <typename WriteBody>
PageResult writeFramedPage(ByteSink& page, WriteBody&& writeBody) {
  PageWriter out(page);
  out.write(kPageHeader);
  const PageResult body = writeBody(out);
  if (body != PageResult::written) return body;
  out.write(kPageFooterFont);
  out.write(kPageFooterEnd);
  return out.flush() ? PageResult::written : PageResult::writeFailed;
}

}  // namespace zuva
