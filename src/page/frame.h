// The fixed text that opens and closes every page the program writes, and
// the one way a page is written around its body.
#pragma once

#include <string_view>
#include <utility>

#include "io/bytes.h"
#include "page/page_writer.h"

namespace zuva {

// Courier for the whole body, links black in every state so that linked
// characters look like plain ones. 267 bytes, three tabs, no newline.
extern const std::string_view kPageHeader;
// The header of a page of a UTF-8 picture: as kPageHeader, in a stack of
// monospace fonts that hold box drawing, blocks, geometric shapes and braille
// at the width of the other characters, so art stays on one grid.
extern const std::string_view kUtf8PageHeader;
// The header for a picture: UTF-8 or not, coloured or not. That of a picture
// coloured by escape sequences is in the same fonts as a UTF-8 picture's,
// with links in the colours of the text around them and not underlined, as a
// terminal shows the characters, and the classes of the palette (see
// cell_style.h). Valid for the whole run.
std::string_view pageHeader(bool utf8, bool coloured);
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

// Writes a whole page to `page`: `header`, what `writeBody(PageWriter&)`
// writes, and the footer. `writeBody` returns `written`, or why the body
// could not be made; then the footer is left out.
template <typename WriteBody>
PageResult writeFramedPage(ByteSink& page, std::string_view header, WriteBody&& writeBody) {
  PageWriter out(page);
  out.write(header);
  const PageResult body = writeBody(out);
  if (body != PageResult::written) return body;
  out.write(kPageFooterFont);
  out.write(kPageFooterEnd);
  return out.flush() ? PageResult::written : PageResult::writeFailed;
}

// The same with kPageHeader.
template <typename WriteBody>
PageResult writeFramedPage(ByteSink& page, WriteBody&& writeBody) {
  return writeFramedPage(page, kPageHeader, std::forward<WriteBody>(writeBody));
}

}  // namespace zuva
