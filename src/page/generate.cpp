// The generate command: a picture file and a links file become a linked page.
#include "page/generate.h"

#include <cassert>
#include <utility>

#include "app/application.h"
#include "app/console.h"
#include "io/files.h"
#include "io/line_reader.h"
#include "io/platform.h"
#include "page/linker.h"
#include "page/page_body.h"
#include "page/picture_text.h"

namespace zuva {

PageResult writeLinkedPage(LinksFile& links, ByteSource& picture, bool pictureRereadable,
                           ByteSink& page, const std::function<bool()>& startPage) {
  // The second read keeps only the links that can be drawn, so memory does
  // not grow with their number.
  DrawableLinks drawable(links.count().links);
  if (links.read(drawable) != LinksResult::ok) return PageResult::linksReadFailed;
  assert(drawable.complete());
  PickSource picks(PickSource::kInitialState);
  CharacterLinker linker(std::move(drawable), picks);
  PictureText text(picture, pictureRereadable);
  linker.setUtf8(text.isUtf8());
  // A picture read once may hold sequences past what decided it: they are
  // dropped all the same.
  linker.setEscapes(text.isColoured()   ? CharacterLinker::Escapes::coloured
                    : pictureRereadable ? CharacterLinker::Escapes::none
                                        : CharacterLinker::Escapes::dropped);

  if (!startPage()) return PageResult::writeFailed;
  return writeFramedPage(page, pageHeader(text.isUtf8(), text.isColoured()), [&](PageWriter& out) {
    LineReader lines(text);
    writePageBody(lines, linker, out, platform::kPageLineEnd);
    return lines.readError() ? PageResult::pictureReadFailed : PageResult::written;
  });
}

void Application::finishPage(PageResult result, OutputFile& page) {
  switch (result) {
    case PageResult::written:
      if (page.close()) return;
      [[fallthrough]];
    case PageResult::writeFailed:
      fatalStop(Failure::cannotWrite, pagePath);
    case PageResult::linksReadFailed:
      fatalStop(Failure::cannotRead, linksPath);
    case PageResult::pictureReadFailed:
      fatalStop(Failure::cannotRead, artPath);
  }
}

void Application::generatePage() {
  InputFile art = openForReading(artPath);
  OutputFile pageFile = openPage();
  refusePageIs(pageFile, art, "picture");
  InputFile linksFile = openForReading(linksPath);
  refusePageIs(pageFile, linksFile, "links");
  LinksFile links(linksFile, linksFile.isRegular());
  readLinksFile(links);

  finishPage(
      writeLinkedPage(links, art, art.isRegular(), pageFile, [&] { return pageFile.startAnew(); }),
      pageFile);
  printLine("finished successfuly");
}

}  // namespace zuva
