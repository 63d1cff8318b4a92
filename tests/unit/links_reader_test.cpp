/*
 * Checks how a links file is read into an ignore list and a link list. collectLinks fills a
 * LinksEntries from a LineReader and returns a LinksResult, and readLinks must give the same
 * result. Each case runs through sources and buffers that cut lines into pieces. Failing sources
 * show that a read error is reported, and that a bad first line is answered before the rest is
 * read.
 */
#include "links/links_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/links.h"

namespace zuva {
namespace {

// Copies the entries out so they can be compared with a vector.
std::vector<std::string> entries(const StringList& list) {
  std::vector<std::string> out;
  for (size_t i = 0; i < list.size(); ++i) out.emplace_back(list[i]);
  return out;
}

struct LinksCase {
  const char* name;
  std::string file;
  LinksResult result;
  std::vector<std::string> ignore;
  std::vector<std::string> links;
};

// A line that is exactly "#ignore" or "#links", in any ASCII case, opens that section and may come
// again. Blank lines are skipped; other lines keep every byte, so a keyword with anything after it
// is an entry. A stray line before any keyword gives entryBeforeKeyword. A file lacking either
// keyword gives missingKeyword, with the entries read still kept.
const LinksCase kLinksCases[] = {
    {"both sections",
     "#ignore\n~\n#links\nhttp://a/1.jpg\nhttp://a/2.jpg\n",
     LinksResult::ok,
     {"~"},
     {"http://a/1.jpg", "http://a/2.jpg"}},
    {"keywords in any case, entries as written",
     "#IGNORE\nX\n#Links\nHTTP://A/B.JPG\n",
     LinksResult::ok,
     {"X"},
     {"HTTP://A/B.JPG"}},
    {"sections in any order and repeated",
     "#links\na\n#ignore\n~\n#LINKS\nb\na\n",
     LinksResult::ok,
     {"~"},
     {"a", "b", "a"}},
    {"empty sections", "#ignore\n#links\n", LinksResult::ok, {}, {}},
    {"blank lines skipped anywhere",
     "\n\n#ignore\n\n~\n\n#links\n\nu\n\n\n",
     LinksResult::ok,
     {"~"},
     {"u"}},
    {"crlf line ends", "#ignore\r\n~\r\n#links\r\nu\r\n", LinksResult::ok, {"~"}, {"u"}},
    {"entries keep blanks and tabs",
     "#ignore\n \n#links\n\tu \n",
     LinksResult::ok,
     {" "},
     {"\tu "}},
    {"keyword with a blank is an entry",
     "#ignore\n#links \n#links\n",
     LinksResult::ok,
     {"#links "},
     {}},
    {"byte-order mark before the first keyword",
     "\xEF\xBB\xBF#ignore\n~\n#links\nu\n",
     LinksResult::ok,
     {"~"},
     {"u"}},
    {"ctrl-z ends the file",
     std::string("#ignore\n#links\nu\n\x1A"
                 "v\n"),
     LinksResult::ok,
     {},
     {"u"}},
    {"entry before any keyword",
     "#ignore \n#ignore\n#links\n",
     LinksResult::entryBeforeKeyword,
     {},
     {}},
    {"high bytes are not lowercased into keywords",
     "#\xC9GNORE\n",
     LinksResult::entryBeforeKeyword,
     {},
     {}},
    {"only links", "#links\nu\n", LinksResult::missingKeyword, {}, {"u"}},
    {"only ignore", "#ignore\n~\n", LinksResult::missingKeyword, {"~"}, {}},
    {"empty file", "", LinksResult::missingKeyword, {}, {}},
    {"empty lines only", "\n\r\n\n", LinksResult::missingKeyword, {}, {}},
};

// Whole, in single bytes, and through a reader too small to hold a line, so
// that lines also arrive in pieces.
struct Split {
  size_t chunk;
  size_t bufferSize;
};
// A chunk of the largest size_t gives the whole file in one read. Buffers of 4 and 8 bytes are
// shorter than most lines.
const Split kSplits[] = {{static_cast<size_t>(-1), 128 * 1024}, {1, 128 * 1024}, {3, 4}, {5, 8}};

TEST(ReadLinks, FillsBothListsByTheKeywordRules) {
  for (const LinksCase& c : kLinksCases) {
    for (Split split : kSplits) {
      SCOPED_TRACE(testing::Message()
                   << c.name << ", chunk " << split.chunk << ", buffer " << split.bufferSize);
      StringSource source(c.file, split.chunk);
      LineReader lines(source, split.bufferSize);
      LinksEntries parsed;
      EXPECT_EQ(collectLinks(lines, parsed), c.result);
      EXPECT_EQ(entries(parsed.ignoreList), c.ignore);
      EXPECT_EQ(entries(parsed.linkList), c.links);
    }
  }
}

TEST(CheckLinks, GivesTheResultOfReadingTheEntries) {
  for (const LinksCase& c : kLinksCases) {
    for (Split split : kSplits) {
      StringSource source(c.file, split.chunk);
      LineReader lines(source, split.bufferSize);
      EXPECT_EQ(readLinks(lines).result, c.result) << c.name << ", chunk " << split.chunk;
    }
  }
}

// Gives `bytes`, then fails.
class FailingSource : public ByteSource {
 public:
  explicit FailingSource(std::string_view bytes) : bytes_(bytes) {}
  ReadResult read(char* buffer, size_t capacity) override {
    // Once the bytes run out, every read reports a failure, so this source never gives a plain end
    // of input.
    const ReadResult result = bytes_.read(buffer, capacity);
    return {result.size, result.size == 0};
  }

 private:
  StringSource bytes_;
};

TEST(CheckLinks, ReadsThroughTheEntriesForAFailingRead) {
  // The keywords are settled early; the failure comes a long way after them.
  std::string file = "#ignore\n~\n#links\n" + std::string(100000, 'u') + "\n";
  for (Split split : kSplits) {
    FailingSource source(file);
    LineReader lines(source, split.bufferSize);
    // readLinks reads on after both keywords are settled, so the failure at the very end still
    // comes out as readError.
    EXPECT_EQ(readLinks(lines).result, LinksResult::readError) << split.bufferSize;
  }
  FailingSource source(file);
  LineReader lines(source);
  LinksEntries parsed;
  EXPECT_EQ(collectLinks(lines, parsed), LinksResult::readError);
}

TEST(ReadLinks, StopsAtTheFirstEntryBeforeAKeyword) {
  StringSource source("stray\n#ignore\n#links\n");
  LineReader lines(source);
  LinksEntries parsed;
  EXPECT_EQ(collectLinks(lines, parsed), LinksResult::entryBeforeKeyword);
  std::string rest;
  // Reading stopped right after the stray line, leaving the next line unread.
  ASSERT_TRUE(readLine(lines, rest));
  EXPECT_EQ(rest, "#ignore");
}

TEST(ReadLinks, GivesUpOnAFirstLineTooLongForAKeyword) {
  // The source fails long after the line has outgrown "#ignore": the answer
  // must come before that, as it would on a file too large to hold.
  for (const std::string& start : {std::string("#ignore!"), std::string("#links"), std::string()}) {
    // None of these first lines can be a keyword once it has grown past a keyword's length,
    // whatever buffer it arrives through.
    std::string file = start + std::string(1000, 'x');
    for (size_t bufferSize : {size_t{4}, size_t{8}, size_t{64}}) {
      SCOPED_TRACE(testing::Message() << start << ", buffer " << bufferSize);
      FailingSource first(file);
      LineReader firstLines(first, bufferSize);
      LinksEntries parsed;
      EXPECT_EQ(collectLinks(firstLines, parsed), LinksResult::entryBeforeKeyword);
      FailingSource second(file);
      LineReader secondLines(second, bufferSize);
      EXPECT_EQ(readLinks(secondLines).result, LinksResult::entryBeforeKeyword);
    }
  }
}

TEST(StringList, KeepsOrderDuplicatesAndEmbeddedBytes) {
  // Entries come back in the order appended, with repeats kept and an embedded NUL kept as part of
  // its entry.
  StringList list;
  list.append("b");
  list.append(std::string_view("\0x", 2));
  list.append("b");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], "b");
  EXPECT_EQ(list[1], std::string_view("\0x", 2));
  EXPECT_EQ(list[2], "b");
}

}  // namespace
}  // namespace zuva
