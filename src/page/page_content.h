// What a page command puts inside the frame, and the one order in which
// every page is made from it.
#pragma once

#include <functional>

#include "io/bytes.h"
#include "page/frame.h"
#include "page/page_writer.h"

namespace zuva {

// The part in which the two page commands differ: what must be read before
// the page is touched, and the body written inside the frame.
class PageContent {
 public:
  virtual ~PageContent() = default;
  // Reads everything that can fail before the page is started; `written`
  // when all of it could be read, else why not.
  virtual PageResult prepare() = 0;
  // The frame's header, once prepared.
  virtual std::string_view header() const { return kPageHeader; }
  // Writes the body to `out`; `written`, or why it could not be made.
  virtual PageResult writeBody(PageWriter& out) = 0;
};

// Makes a page of `content` in the one order both commands follow: prepare
// it, call `startPage` (nothing is written to `page` before it, and it is not
// called when preparing failed), then write the frame around the body.
// Returns writeFailed when `startPage` returned false.
PageResult writeWholePage(PageContent& content, ByteSink& page,
                          const std::function<bool()>& startPage);

}  // namespace zuva
