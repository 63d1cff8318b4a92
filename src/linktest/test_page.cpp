// The test command: a page that shows every link as a link and as an image.
#include "linktest/test_page.h"

#include <cstring>

#include "app/application.h"
#include "app/console.h"
#include "app/files.h"
#include "app/platform.h"
#include "page/escape.h"
#include "page/frame.h"
#include "page/picture_text.h"

namespace zuva {

namespace {

constexpr std::string_view kBeforeHref = "<a href='";
constexpr std::string_view kAfterHref = "'>";

std::string padded(std::string text) {
  text.append(kCopyPadding, '\0');
  return text;
}

char* copy(char* to, std::string_view bytes) {
  std::memcpy(to, bytes.data(), bytes.size());
  return to + bytes.size();
}

}  // namespace

TestBodyWriter::TestBodyWriter(PageWriter& out, std::string_view lineEnd, bool utf8Text)
    : out_(out),
      utf8Text_(utf8Text),
      afterText_(padded(std::string(" </a> <br>") + std::string(lineEnd) + "<br><img src='")),
      afterImage_(padded(std::string("' border=0 alt='can you see your image?' > ") +
                         std::string(lineEnd) + "<hr> <br>" + std::string(lineEnd))) {}

std::string_view TestBodyWriter::afterText() const {
  return std::string_view(afterText_.data(), afterText_.size() - kCopyPadding);
}

std::string_view TestBodyWriter::afterImage() const {
  return std::string_view(afterImage_.data(), afterImage_.size() - kCopyPadding);
}

void TestBodyWriter::linkEntry(std::string_view link) {
  if (out_.failed()) return;
  const std::string_view attribute = addressAttribute(link, attributeScratch_);
  const std::string_view text =
      utf8Text_ ? utf8ElementText(link, textScratch_) : elementText(link, textScratch_);
  // A million links make a page of hundreds of megabytes: each block is
  // copied straight into the writer's buffer, with room to spare for the
  // padded copies of the fixed texts.
  const std::string_view afterText = this->afterText();
  const std::string_view afterImage = this->afterImage();
  size_t size = kBeforeHref.size() + kAfterHref.size() + afterText.size() + afterImage.size() +
                2 * attribute.size() + text.size() + kCopyPadding;
  char* to = out_.room(size);
  to = copy(to, kBeforeHref);
  to = copy(to, attribute);
  to = copy(to, kAfterHref);
  to = copy(to, text);
  to = copyPadded(to, afterText.data(), afterText.size());
  to = copy(to, attribute);
  to = copyPadded(to, afterImage.data(), afterImage.size());
  out_.commit(to);
}

void writeTestBody(const StringList& linkList, PageWriter& out, std::string_view lineEnd,
                   bool utf8Text) {
  TestBodyWriter body(out, lineEnd, utf8Text);
  for (size_t i = 0; i < linkList.size() && !out.failed(); ++i) body.linkEntry(linkList[i]);
}

void Application::testLinks() {
  // A links file that can be read again from its start is read twice: once
  // to check it before the page is emptied, then again while the page is
  // written, so a million links are never held in memory. Anything else (a
  // pipe) is read once and its links are kept.
  InputFile links = openLinksFile();
  bool rereadable = links.isRegular();
  StringList ignoreList;
  StringList linkList;
  {
    LineReader lines(links);
    reportLinksResult(rereadable ? checkLinks(lines) : readLinks(lines, ignoreList, linkList));
  }
  bool utf8Text = false;
  if (!rereadable) {
    utf8Text = entriesAreUtf8(ignoreList, linkList);
  } else if (links.rewind()) {
    LineReader lines(links);
    utf8Text = contentIsUtf8(lines);
  }
  refusePageAt(linksPath, "links");
  OutputFile pageFile = openPage();
  refusePageIs(pageFile, links, "links");
  startPage(pageFile);

  PageWriter page(pageFile);
  page.write(kPageHeader);
  if (rereadable) {
    TestBodyWriter body(page, platform::kPageLineEnd, utf8Text);
    rereadLinksFile(links, body);
  } else {
    writeTestBody(linkList, page, platform::kPageLineEnd, utf8Text);
  }
  links.close();
  page.write(kPageFooterFont);
  page.write(kPageFooterEnd);
  if (!page.flush() || !pageFile.close()) fatalStop("Could not write " + pagePath + " file");
  printLine("tested successfuly");
  printLine("use your browser to see if all images are seen in file " + pagePath);
}

}  // namespace zuva
