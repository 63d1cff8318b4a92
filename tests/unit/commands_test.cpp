// The page commands' work run whole on bytes in memory: the same pages as
// the tool writes from files, and a links file that changes between its reads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "links/links_reader.h"
#include "page/frame.h"
#include "page/generate.h"
#include "support/bytes.h"
#include "support/links.h"
#include "testpage/test_page.h"

namespace zuva {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string example(const char* name) {
  return readFile(std::string(ZUVA_EXAMPLES_DIR) + "/" + name);
}

// The page a golden case expects.
std::string goldenPage(const char* caseName) {
  return readFile(std::string(ZUVA_EXAMPLES_DIR) + "/../tests/e2e/cases/" + caseName +
                  "/expected/files/page.html");
}

TEST(Commands, GenerateOnBytesWritesTheExamplePage) {
  const std::string links = example("links.txt");
  const std::string picture = example("picture.txt");
  // From files, and from pipes whose bytes cannot be read again.
  for (bool rereadable : {true, false}) {
    StringSource linksSource(links, 5);
    StringSource pictureSource(picture, 7);
    LinksFile linksFile(linksSource, rereadable);
    ASSERT_EQ(linksFile.readFirst(), LinksResult::ok);
    StringSink page;
    int starts = 0;
    LinkedPage content(linksFile, pictureSource, rereadable);
    EXPECT_EQ(writeWholePage(content, page, [&] { return ++starts > 0; }), PageResult::written);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(page.bytes, goldenPage("generate-example")) << rereadable;
  }
}

TEST(Commands, TestOnBytesWritesTheExampleTestPage) {
  const std::string links = example("links.txt");
  for (bool rereadable : {true, false}) {
    for (bool checkBeforeStart : {true, false}) {
      StringSource linksSource(links, 5);
      LinksFile linksFile(linksSource, rereadable);
      ASSERT_EQ(linksFile.readFirst(), LinksResult::ok);
      StringSink page;
      int starts = 0;
      TestPage content(linksFile, checkBeforeStart);
      EXPECT_EQ(writeWholePage(content, page, [&] { return ++starts > 0; }), PageResult::written);
      EXPECT_EQ(starts, 1);
      EXPECT_EQ(page.bytes, goldenPage("test-example")) << rereadable << checkBeforeStart;
    }
  }
}

// A file that holds other bytes once it has been read to its end: what a
// links file that someone rewrites meanwhile gives.
class ChangingSource : public ByteSource {
 public:
  ChangingSource(std::string_view first, std::string_view then) : now_(first), then_(then) {}
  ReadResult read(char* buffer, size_t capacity) override { return now_.read(buffer, capacity); }
  bool rewind() override {
    now_ = StringSource(then_);
    return true;
  }

 private:
  StringSource now_;
  std::string_view then_;
};

struct ChangeCase {
  const char* name;
  const char* then;
  LinksResult result;
};

const char kFirst[] = "#ignore\n~\n#links\na\nb\n";
const ChangeCase kChanges[] = {
    {"the same", kFirst, LinksResult::ok},
    {"other links, as many", "#ignore\n~\n#links\nc\nd\n", LinksResult::readError},
    {"other ignore entries, as many", "#ignore\n^\n#links\na\nb\n", LinksResult::readError},
    {"one byte other at the end", "#ignore\n~\n#links\na\nc\n", LinksResult::readError},
    {"the same lines, other line ends", "#ignore\r\n~\r\n#links\r\na\r\nb\r\n",
     LinksResult::readError},
    {"another number of links", "#ignore\n~\n#links\na\nb\nc\n", LinksResult::readError},
    {"fewer links", "#ignore\n~\n#links\na\n", LinksResult::readError},
    {"an ignore entry more", "#ignore\n~\n^\n#links\na\nb\n", LinksResult::readError},
    {"a section gone", "#links\na\nb\n", LinksResult::readError},
    {"an entry before the keywords", "x\n#ignore\n~\n#links\na\nb\n", LinksResult::readError},
    {"emptied", "", LinksResult::readError},
};

TEST(LinksFile, ALaterReadMustFindWhatTheCheckFound) {
  for (const ChangeCase& c : kChanges) {
    ChangingSource source(kFirst, c.then);
    LinksFile links(source, true);
    ASSERT_EQ(links.readFirst(), LinksResult::ok);
    EXPECT_EQ(links.count().ignoreEntries, 1u);
    EXPECT_EQ(links.count().links, 2u);
    LinksEntries entries;
    LinksCollector collector(entries);
    EXPECT_EQ(links.readAgain(collector), c.result) << c.name;
  }
}

TEST(Commands, ALinksFileThatChangedBetweenItsReadsIsAReadError) {
  for (const ChangeCase& c : kChanges) {
    if (c.result == LinksResult::ok) continue;
    SCOPED_TRACE(c.name);
    {
      ChangingSource source(kFirst, c.then);
      LinksFile links(source, true);
      ASSERT_EQ(links.readFirst(), LinksResult::ok);
      StringSource picture("x y\n");
      StringSink page;
      bool started = false;
      // Found before the page is started, so an old page stays untouched.
      LinkedPage content(links, picture, true);
      EXPECT_EQ(writeWholePage(content, page, [&] { return started = true; }),
                PageResult::linksReadFailed);
      EXPECT_FALSE(started);
    }
    // The test page too, where a failed body would stay in the page; a page
    // written to a new file first lets the body find the change, and its new
    // file is dropped.
    for (bool checkBeforeStart : {true, false}) {
      ChangingSource source(kFirst, c.then);
      LinksFile links(source, true);
      ASSERT_EQ(links.readFirst(), LinksResult::ok);
      StringSink page;
      bool started = false;
      TestPage content(links, checkBeforeStart);
      EXPECT_EQ(writeWholePage(content, page, [&] { return started = true; }),
                PageResult::linksReadFailed);
      EXPECT_EQ(started, !checkBeforeStart);
      if (checkBeforeStart) {
        EXPECT_EQ(page.bytes, "");
      }
    }
  }
}

}  // namespace
}  // namespace zuva
