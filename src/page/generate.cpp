// The generate command: a picture file and a links file become a linked page.
#include "app/application.h"
#include "app/console.h"
#include "app/files.h"
#include "app/platform.h"
#include "page/frame.h"
#include "page/page_body.h"

namespace zuva {

void Application::generatePage() {
  InputFile art = InputFile::open(artPath);
  if (!art.isOpen()) fatalStop("Could not open " + artPath + " file for reading");
  refusePageAt(artPath, "picture");
  refusePageAt(linksPath, "links");
  OutputFile pageFile = openPage();
  refusePageIs(pageFile, art, "picture");
  InputFile links = openLinksFile();
  refusePageIs(pageFile, links, "links");

  StringList ignoreList;
  StringList linkList;
  readLinksFile(links, ignoreList, linkList);
  CharacterLinker linker(linkList, ignoreList);

  emptyPage(pageFile);
  PageWriter page(pageFile);
  page.write(kPageHeader);
  LineReader lines(art);
  writePageBody(lines, linker, page, platform::kPageLineEnd);
  if (lines.readError()) fatalStop("Could not read " + artPath + " file");
  page.write(kPageFooterFont);
  art.close();
  page.write(kPageFooterEnd);
  if (!page.flush() || !pageFile.close()) fatalStop("Could not write " + pagePath + " file");
  printLine("finished successfuly");
}

}  // namespace zuva
