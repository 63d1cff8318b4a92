// The generate command: a picture file and a links file become a linked page.
#include "app/application.h"
#include "app/console.h"
#include "app/files.h"
#include "app/platform.h"
#include "links/line_reader.h"
#include "page/frame.h"
#include "page/linker.h"
#include "page/page_body.h"
#include "page/picture_text.h"

namespace zuva {

namespace {

// What the linker needs of the links file `links`, opened from
// `app.linksPath`; closes it. A file that can be read again from its start is
// read twice: once to check it and count its links, then again keeping only
// the links that can be drawn, so memory does not grow with their number.
// Anything else (a pipe) is read once and kept whole meanwhile. Either way
// the page comes out the same.
DrawableLinks readDrawableLinks(Application& app, InputFile& links) {
  if (!links.isRegular()) {
    StringList ignoreList;
    StringList linkList;
    app.readLinksFile(links, ignoreList, linkList);
    return DrawableLinks(ignoreList, linkList);
  }
  LinkCounter counter;
  {
    LineReader lines(links);
    app.reportLinksResult(readLinks(lines, counter));
  }
  DrawableLinks drawable(counter.links);
  app.rereadLinksFile(links, drawable);
  links.close();
  // Another number of links than a moment ago: the file changed under us.
  if (!drawable.complete()) app.reportLinksResult(LinksResult::readError);
  return drawable;
}

}  // namespace

void Application::generatePage() {
  InputFile art = InputFile::open(artPath);
  if (!art.isOpen()) fatalStop("Could not open " + artPath + " file for reading");
  refusePageAt(artPath, "picture");
  refusePageAt(linksPath, "links");
  OutputFile pageFile = openPage();
  refusePageIs(pageFile, art, "picture");
  InputFile links = openLinksFile();
  refusePageIs(pageFile, links, "links");

  CharacterLinker linker(readDrawableLinks(*this, links));
  PictureText picture(art, art.isRegular());
  linker.setUtf8(picture.isUtf8());

  startPage(pageFile);
  PageWriter page(pageFile);
  page.write(kPageHeader);
  LineReader lines(picture);
  writePageBody(lines, linker, page, platform::kPageLineEnd);
  if (lines.readError()) fatalStop("Could not read " + artPath + " file");
  page.write(kPageFooterFont);
  art.close();
  page.write(kPageFooterEnd);
  if (!page.flush() || !pageFile.close()) fatalStop("Could not write " + pagePath + " file");
  printLine("finished successfuly");
}

}  // namespace zuva
