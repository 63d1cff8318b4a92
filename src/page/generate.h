// The generate command's work on byte sources: a picture and a links file
// become a linked page.
#pragma once

#include <functional>

#include "io/bytes.h"
#include "links/links_reader.h"
#include "page/frame.h"

namespace zuva {

// Reads `links`, checked already, again for the links that can be drawn,
// decides how `picture` is read (`pictureRereadable`: it can `rewind`), then
// calls `startPage` and, when that returns true, writes the page to `page`,
// drawing from a PickSource in its initial state. Returns writeFailed when
// `startPage` returned false. The sources must be at their first byte.
PageResult writeLinkedPage(LinksFile& links, ByteSource& picture, bool pictureRereadable,
                           ByteSink& page, const std::function<bool()>& startPage);

}  // namespace zuva
