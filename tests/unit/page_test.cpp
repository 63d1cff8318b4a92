#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "page/frame.h"
#include "page/page_body.h"
#include "support/bytes.h"
#include "support/links.h"
#include "testpage/test_page.h"

namespace zuva {
namespace {

TEST(PageFrame, HasItsFixedSizeAndBytes) {
  EXPECT_EQ(kPageHeader.size(), 267u);
  EXPECT_EQ(std::count(kPageHeader.begin(), kPageHeader.end(), '\t'), 3);
  EXPECT_EQ(kPageHeader.find('\n'), std::string_view::npos);
  EXPECT_EQ(kPageHeader.substr(0, 7), "<html> ");
  EXPECT_EQ(kPageHeader.substr(kPageHeader.size() - 44),
            "</style></head>\t<body>\t<font face='courier'>");
  EXPECT_EQ(std::string(kPageFooterFont) + std::string(kPageFooterEnd), "</font></body> </html>");
}

// A UTF-8 picture's frame differs from the plain one only in its fonts; a
// coloured one's links take the text's colour, and its sheet holds the
// palette's classes.
TEST(PageFrame, HeadersForUtf8AndColouredPictures) {
  EXPECT_EQ(pageHeader(false, false), kPageHeader);
  const std::string_view utf8 = pageHeader(true, false);
  EXPECT_EQ(utf8.find("courier"), std::string_view::npos);
  EXPECT_EQ(utf8.substr(0, 7), "<html> ");
  EXPECT_NE(utf8.find("a:link {color: #000000; font-family: DejaVu Sans Mono, braille cell"),
            std::string_view::npos);
  EXPECT_NE(utf8.find("unicode-range: U+2800-28FF; size-adjust: 82.2%"), std::string_view::npos);
  EXPECT_EQ(utf8.substr(utf8.size() - 11), "monospace'>");
  for (bool isUtf8 : {false, true}) {
    const std::string_view coloured = pageHeader(isUtf8, true);
    EXPECT_EQ(coloured, pageHeader(!isUtf8, true));
    EXPECT_NE(coloured.find("a:hover {color: inherit; text-decoration: none; font-family: DejaVu"),
              std::string_view::npos);
    EXPECT_NE(coloured.find(".f143{color:#afaf5f}"), std::string_view::npos);
    EXPECT_EQ(coloured.find('\n'), std::string_view::npos);
    EXPECT_EQ(std::count(coloured.begin(), coloured.end(), '\t'), 3);
  }
}

struct BodyCase {
  const char* name;
  std::string picture;
  std::string body;
};

// Ignore "~", one link "L": every other character becomes <a href='L'>c</a>.
const BodyCase kBodyCases[] = {
    {"empty picture", "", ""},
    {"one line", "~#~", "~<a href='L'>#</a>~"},
    {"rows separated, nothing after the last", "~\n#\n", "~<br>\n<a href='L'>#</a>"},
    {"last line without line end", "~\n~", "~<br>\n~"},
    {"empty lines still separate rows", "\n\n~\n", "<br>\n<br>\n~"},
    {"one empty line", "\n", ""},
    {"crlf picture", "~\r\n~\r\n", "~<br>\n~"},
    {"lone carriage return is a character", "~\r~\n", "~<a href='L'>\r</a>~"},
    {"ctrl-z ends the picture", std::string("~\n\x1A#\n"), "~"},
    {"byte-order mark skipped", "\xEF\xBB\xBF~", "~"},
};

TEST(PageBody, StreamsRowsWithSeparators) {
  StringList ignore, links;
  ignore.append("~");
  links.append("L");
  for (const BodyCase& c : kBodyCases) {
    for (size_t chunk : {1, 2, 1000}) {
      PickSource source(PickSource::kInitialState);
      CharacterLinker linker(drawableLinks({ignore, links}), source);
      StringSource input(c.picture, chunk);
      LineReader lines(input, 8);
      StringSink sink;
      PageWriter out(sink, 16);
      writePageBody(lines, linker, out, "\n");
      ASSERT_TRUE(out.flush());
      EXPECT_EQ(sink.bytes, c.body) << c.name << ", chunk " << chunk;
    }
  }
}

TEST(PageBody, ARowSeparatorUsesTheGivenLineEnd) {
  StringList ignore, links;
  PickSource source(PickSource::kInitialState);
  CharacterLinker linker(drawableLinks({ignore, links}), source);
  StringSource input("\n\n");
  LineReader lines(input);
  StringSink sink;
  PageWriter out(sink);
  writePageBody(lines, linker, out, "\r\n");
  out.flush();
  EXPECT_EQ(sink.bytes, "<br>\r\n");
}

TEST(TestPage, ThreeLinesPerLinkInListOrder) {
  StringList links;
  links.append("http://a/1.jpg");
  links.append("b c");
  links.append("x' onmouseover='y&<z>");
  StringSink sink;
  PageWriter out(sink);
  writeTestPageBody(links, out, "\n");
  out.flush();
  EXPECT_EQ(sink.bytes,
            "<a href='http://a/1.jpg'>http://a/1.jpg </a> <br>\n"
            "<br><img src='http://a/1.jpg' border=0 alt='can you see your image?' > \n"
            "<hr> <br>\n"
            "<a href='b c'>b c </a> <br>\n"
            "<br><img src='b c' border=0 alt='can you see your image?' > \n"
            "<hr> <br>\n"
            "<a href='x&#39; onmouseover=&#39;y&amp;<z>'>x' onmouseover='y&amp;&lt;z> </a> <br>\n"
            "<br><img src='x&#39; onmouseover=&#39;y&amp;<z>' border=0 "
            "alt='can you see your image?' > \n"
            "<hr> <br>\n");
}

// The block of one link without "&", "'" or "<", put together the plain way.
std::string testBlock(const std::string& link, const std::string& lineEnd) {
  return "<a href='" + link + "'>" + link + " </a> <br>" + lineEnd + "<br><img src='" + link +
         "' border=0 alt='can you see your image?' > " + lineEnd + "<hr> <br>" + lineEnd;
}

TEST(TestPage, SameBytesForAnyBufferLinkLengthAndLineEnd) {
  // Small buffers and long links take the piece-by-piece path; a long line
  // end does not fit the fixed-size text blocks.
  const std::string longLink(5000, 'x');
  const std::string lineEnds[] = {"\n", "\r\n", std::string(100, '-')};
  const size_t capacities[] = {1, 200, 1000, 256 * 1024};
  for (const std::string& lineEnd : lineEnds) {
    for (size_t capacity : capacities) {
      StringList links;
      std::string expected;
      for (const std::string& link : {std::string("http://a/1.jpg"), longLink, std::string("b")}) {
        links.append(link);
        expected += testBlock(link, lineEnd);
      }
      StringSink sink;
      PageWriter out(sink, capacity);
      writeTestPageBody(links, out, lineEnd);
      out.flush();
      EXPECT_EQ(sink.bytes, expected)
          << "capacity " << capacity << ", line end of " << lineEnd.size();
    }
  }
}

// A sink that fails at its `failAt`-th write.
class FailingSink : public ByteSink {
 public:
  explicit FailingSink(int failAt) : failAt_(failAt) {}
  bool write(const char* data, size_t size) override {
    if (++writes == failAt_) return false;
    bytes.append(data, size);
    return true;
  }
  int writes = 0;
  std::string bytes;

 private:
  int failAt_;
};

std::string repeated(std::string_view text, size_t times) {
  std::string all;
  for (size_t i = 0; i < times; ++i) all.append(text);
  return all;
}

// Counts the bytes read from it, to see how far a reader went.
class CountingSource : public StringSource {
 public:
  using StringSource::StringSource;
  ReadResult read(char* buffer, size_t capacity) override {
    const ReadResult result = StringSource::read(buffer, capacity);
    pulled += result.size;
    return result;
  }
  size_t pulled = 0;
};

// The body stops reading the picture at the first failed write, in a long
// line and in many short ones alike: a page that cannot be written is no
// reason to read the rest of a picture of gigabytes.
TEST(PageWriter, AFailedWriteStaysFailedAndStopsTheBody) {
  for (const std::string& picture : {std::string(100000, '#'), repeated("#\n", 50000)}) {
    FailingSink sink(1);
    PageWriter out(sink, 16);
    StringList ignore, links;
    PickSource source(PickSource::kInitialState);
    CharacterLinker linker(drawableLinks({ignore, links}), source);
    CountingSource input(picture);
    LineReader lines(input, 64);
    writePageBody(lines, linker, out, "\n");
    EXPECT_TRUE(out.failed());
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(sink.writes, 1);
    // What the reader's buffer held when the write failed, and no more.
    EXPECT_LE(input.pulled, 128u) << picture.size();
  }
}

// Every capacity, even one too small to hold anything, passes on exactly the
// bytes written, in order, whichever way they come; room asked for beyond the
// capacity is given all the same.
TEST(PageWriter, AnyCapacityKeepsTheBytesInOrder) {
  for (size_t capacity : {size_t{0}, size_t{1}, size_t{2}, size_t{7}}) {
    StringSink sink;
    PageWriter out(sink, capacity);
    out.write("<");
    out.write("a href='x'>");
    out.write("#");
    out.write("");
    char* room = out.room(8);
    std::memcpy(room, "</a>|", 5);
    out.commit(room + 5);
    out.write("</a>");
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(sink.bytes, "<a href='x'>#</a>|</a>") << "capacity " << capacity;
  }
}

// Many writes of every size, some larger than the buffer, and rooms of every
// size arrive whole and in order.
TEST(PageWriter, WritesOfEverySizeArriveInOrder) {
  std::string expected;
  StringSink sink;
  PageWriter out(sink, 100);
  for (int i = 0; i < 20000; ++i) {
    std::string piece = std::to_string(i) + std::string(static_cast<size_t>(i % 151), 'x');
    out.write(piece);
    expected += piece;
    const size_t size = static_cast<size_t>(i % 131);
    char* room = out.room(size + 1);
    std::memset(room, 'a' + i % 26, size);
    out.commit(room + size);
    expected += std::string(size, static_cast<char>('a' + i % 26));
  }
  EXPECT_TRUE(out.flush());
  EXPECT_EQ(sink.bytes, expected);
}

// After a failed write nothing more reaches the sink, and the writer stays
// failed, wherever the failure came.
TEST(PageWriter, AFailureDropsEverythingAfterIt) {
  for (int failAt = 1; failAt <= 5; ++failAt) {
    FailingSink sink(failAt);
    PageWriter out(sink, 10);
    std::string all;
    for (int i = 0; i < 100; ++i) {
      std::string piece = std::to_string(i % 10) + "23456789|";  // exactly one buffer
      out.write(piece);
      all += piece;
    }
    EXPECT_FALSE(out.flush()) << "failing at write " << failAt;
    EXPECT_EQ(sink.writes, failAt);
    EXPECT_EQ(sink.bytes, all.substr(0, 10 * static_cast<size_t>(failAt - 1)));
  }
}

// A writer dropped without a flush loses what it still buffered, and only that.
TEST(PageWriter, DroppedWithoutAFlushKeepsWhatWasHandedOver) {
  StringSink sink;
  {
    PageWriter out(sink, 4);
    out.write("abcdef");  // larger than the buffer: written at once
    out.write("gh");
  }
  EXPECT_EQ(sink.bytes, "abcdef");
}

}  // namespace
}  // namespace zuva

namespace zuva {
namespace {

TEST(PageWriterDeathTest, TheRoomContractIsChecked) {
#ifdef NDEBUG
  GTEST_SKIP() << "built without asserts";
#else
  StringSink sink;
  EXPECT_DEATH(
      {
        PageWriter out(sink, 16);
        char* p = out.room(4);
        out.commit(p + 5);
      },
      "");
  EXPECT_DEATH(
      {
        PageWriter out(sink, 16);
        out.room(4);
        out.write("x");
      },
      "room not committed");
#endif
}

}  // namespace
}  // namespace zuva
