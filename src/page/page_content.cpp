/*
 * Makes a page in a fixed order: prepare the content, start the page, then write the frame around
 * its body.
 */
#include "page/page_content.h"

namespace zuva {

PageResult writeWholePage(PageContent& content, ByteSink& page,
                          const std::function<bool()>& startPage) {
  const PageResult prepared = content.prepare();
  if (prepared != PageResult::written) return prepared;
  // This is reached only once preparing succeeded, so a failed read never touches the page.
  if (!startPage()) return PageResult::writeFailed;
  return writeFramedPage(page, content.header(),
                         [&content](PageWriter& out) { return content.writeBody(out); });
}

}  // namespace zuva
