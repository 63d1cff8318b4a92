/*
 * Checks how a line of picture characters becomes HTML links. PickSource gives a fixed sequence of
 * values, and pickIndex turns each value into a link index. DrawableLinks keeps the links those
 * values can reach and the one-byte entries to ignore. CharacterLinker writes each ignored
 * character as it is and wraps every other one in a link, drawing one value for it. Its output is
 * held against hand-made cases and against a conversion put together character by character. This
 * holds for every way of cutting the line into pieces and for PageWriter buffers from one byte up.
 */
#include "page/linker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/links.h"

namespace zuva {
namespace {

StringList listOf(std::vector<std::string> entries) {
  StringList list;
  for (const std::string& e : entries) list.append(e);
  return list;
}

TEST(PickSource, StartsFromTheSameStateEveryTime) {
  PickSource source(PickSource::kInitialState);
  // The initial state must always give these values, so picks from kInitialState can be written
  // into the cases below.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int value : expected) EXPECT_EQ(source.next(), value);
}

TEST(PickIndex, StaysBelowTheNumberOfLinks) {
  for (size_t n : {1, 2, 3, 7, 100, 32767, 32768, 1000000}) {
    // Values run from 0 to 32767: the lowest gives the first link and the highest the last, for
    // any count. With two links the values split at 16384, so 16383 gives index 0 and 16384 gives
    // index 1.
    EXPECT_EQ(pickIndex(32767, n), n - 1) << n;
    EXPECT_EQ(pickIndex(0, n), 0u) << n;
  }
  EXPECT_EQ(pickIndex(41, 2), 0u);
  EXPECT_EQ(pickIndex(16384, 2), 1u);
  EXPECT_EQ(pickIndex(16383, 2), 0u);
}

TEST(DrawableLinks, KeepsExactlyTheLinksSomeValueSelects) {
  // Counts around 32767 and 32768 matter. With only 32768 possible values, a longer list cannot
  // have every link reached, so only the links some value reaches are kept.
  for (size_t n :
       {size_t{1}, size_t{2}, size_t{3}, size_t{100}, size_t{12345}, size_t{32766}, size_t{32767},
        size_t{32768}, size_t{32769}, size_t{65536}, size_t{100003}, size_t{1000000}}) {
    DrawableLinks links(n);
    for (size_t i = 0; i < n; ++i) links.linkEntry(std::to_string(i));
    ASSERT_TRUE(links.complete()) << n;
    std::vector<bool> selected(n);
    for (int r = 0; r < 32768; ++r) {
      const size_t index = pickIndex(r, n);
      selected[index] = true;
      // linkFor gives a position in drawable(), not in the full list. This checks that the entry
      // kept there is the very one pickIndex chose.
      ASSERT_EQ(links.drawable()[links.picker().linkFor(r)], std::to_string(index))
          << n << ", value " << r;
    }
    size_t keptCount = 0;
    for (bool s : selected) keptCount += s;
    EXPECT_EQ(links.drawable().size(), keptCount) << n;
  }
}

TEST(DrawableLinks, IsCompleteOnlyWithTheCountedNumberOfLinks) {
  DrawableLinks fewer(3);
  fewer.linkEntry("a");
  fewer.linkEntry("b");
  EXPECT_FALSE(fewer.complete());
  fewer.linkEntry("c");
  EXPECT_TRUE(fewer.complete());
  fewer.linkEntry("d");
  // Going past the counted number makes the list incomplete again, and the extra entry is not
  // kept.
  EXPECT_FALSE(fewer.complete());
  EXPECT_EQ(fewer.drawable().size(), 3u);
  EXPECT_TRUE(DrawableLinks(0).complete());
  // Whatever was handed over, an incomplete list's picker selects no entry
  // past those kept.
  DrawableLinks half(1000);
  for (int i = 0; i < 500; ++i) half.linkEntry(std::to_string(i));
  // While the list is short of its count, every value maps to position 0.
  for (int r = 0; r < 32768; ++r) ASSERT_EQ(half.picker().linkFor(r), 0u) << r;
}

TEST(DrawableLinks, IgnoresExactlyTheOneByteEntriesHowEverOftenRepeated) {
  DrawableLinks links(0);
  // Entries that are not exactly one byte long, the empty one included, are skipped, and repeats
  // change nothing. Of all 256 byte values only '~' and ' ' end up ignored.
  for (const char* entry : {"~", "ab", "~", "", " ", "~", "ab"}) links.ignoreEntry(entry);
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(links.isIgnored(static_cast<char>(c)), c == '~' || c == ' ') << c;
}

TEST(DrawableLinks, PickLinkDrawsOnEveryCallAndCopiesTheSelectedLink) {
  StringList links = listOf({"a", "b", "c"});
  StringList none;
  PickSource source(PickSource::kInitialState);
  // The first list is the ignore list and the second the links, as in LinksEntries.
  const DrawableLinks drawable = drawableLinks({none, links});
  // 41, 18467, 6334, 26500 select 0, 1, 0, 2 of three.
  EXPECT_EQ(pickLink(drawable, source), "a");
  EXPECT_EQ(pickLink(drawable, source), "b");
  EXPECT_EQ(pickLink(drawable, source), "a");
  EXPECT_EQ(pickLink(drawable, source), "c");

  PickSource emptySource(PickSource::kInitialState);
  const DrawableLinks noLinks = drawableLinks({none, none});
  // With no links, pickLink returns an empty link but still takes one value, so later picks stay
  // in step.
  EXPECT_EQ(pickLink(noLinks, emptySource), "");
  EXPECT_EQ(emptySource.next(), 18467);  // the empty list still drew a value
}

TEST(DrawableLinks, IgnoresOnlyOneByteEntriesAsWritten) {
  StringList ignore = listOf({"~", "X", "ab", " "});
  StringList links;
  const DrawableLinks linker = drawableLinks({ignore, links});
  // Case counts: "X" is ignored but "x" is not. The two-byte entry "ab" makes neither "a" nor "ab"
  // ignored.
  EXPECT_TRUE(isIgnored(linker, false, "~"));
  EXPECT_TRUE(isIgnored(linker, false, "X"));
  EXPECT_FALSE(isIgnored(linker, false, "x"));
  EXPECT_TRUE(isIgnored(linker, false, " "));
  EXPECT_FALSE(isIgnored(linker, false, "a"));
  EXPECT_FALSE(isIgnored(linker, false, "ab"));
}

struct LinkLineCase {
  const char* name;
  std::vector<std::string> ignore;
  std::vector<std::string> links;
  std::string line;
  std::string converted;
  int draws;  // values drawn from the source
};

// An ignored character is copied as it is and draws nothing. Every other character is wrapped in a
// link and draws one value, so "~#~" draws once. A blank becomes &nbsp; whether linked or ignored,
// and no other character inside a link is rewritten. In the address, ' and & become &#39; and
// &amp;, while <, > and " stay.
const LinkLineCase kLinkLineCases[] = {
    {"ignored characters stay plain", {"~"}, {"L1", "L2"}, "~#~", "~<a href='L1'>#</a>~", 1},
    {"only ignored characters", {"~", "."}, {"L"}, "~.~", "~.~", 0},
    {"empty line", {"~"}, {"L"}, "", "", 0},
    {"one link for every character", {}, {"L"}, "ab", "<a href='L'>a</a><a href='L'>b</a>", 2},
    {"links drawn in reading order",
     {},
     {"a", "b", "c"},
     "wxyz",
     "<a href='a'>w</a><a href='b'>x</a><a href='a'>y</a><a href='c'>z</a>",
     4},
    {"no links gives empty addresses", {}, {}, "#", "<a href=''>#</a>", 1},
    {"a linked blank", {}, {"L"}, " ", "<a href='L'>&nbsp;</a>", 1},
    {"an ignored blank", {" "}, {"L"}, "  #", "&nbsp;&nbsp;<a href='L'>#</a>", 1},
    {"nothing else is escaped",
     {},
     {"u"},
     "<&'\"\xE9",
     "<a href='u'><</a><a href='u'>&</a><a href='u'>'</a><a href='u'>\"</a><a href='u'>\xE9</a>",
     5},
    {"the address is written for its attribute",
     {},
     {"x' onmouseover='a&b<c>\""},
     "#",
     "<a href='x&#39; onmouseover=&#39;a&amp;b<c>\"'>#</a>",
     1},
    {"upper case is not ignored by a lower-case entry",
     {"x"},
     {"L"},
     "xX",
     "x<a href='L'>X</a>",
     1},
    {"NUL is an ordinary character",
     {},
     {"L"},
     std::string("\0", 1),
     std::string("<a href='L'>\0</a>", 17),
     1},
};

TEST(CharacterLinker, LinkLineConvertsEveryCharacter) {
  for (const LinkLineCase& c : kLinkLineCases) {
    StringList ignore = listOf(c.ignore), links = listOf(c.links);
    PickSource source(PickSource::kInitialState), reference(PickSource::kInitialState);
    CharacterLinker linker(drawableLinks({ignore, links}), source);
    EXPECT_EQ(linkLine(linker, c.line), c.converted) << c.name;
    // After c.draws values from an equal source, both sources must give the same next value, so
    // the linker drew exactly that many.
    for (int i = 0; i < c.draws; ++i) reference.next();
    EXPECT_EQ(source.next(), reference.next()) << c.name << ": wrong number of draws";
  }
}

TEST(CharacterLinker, PiecesGiveTheSameBytesAsWholeLines) {
  StringList ignore = listOf({"~", " "});
  StringList links = listOf({"http://x/1", "http://x/22", "http://x/333"});
  std::string line;
  // The line cycles through ignored, blank and linked characters, "<" among them. Pieces of 37
  // bytes and a 64-byte writer make pieces and tags end at shifting places.
  for (int i = 0; i < 5000; ++i) line += "~ #+*<"[i * 7 % 6];
  PickSource wholeSource(PickSource::kInitialState), pieceSource(PickSource::kInitialState);
  CharacterLinker whole(drawableLinks({ignore, links}), wholeSource);
  CharacterLinker pieces(drawableLinks({ignore, links}), pieceSource);
  StringSink sink;
  PageWriter out(sink, 64);  // small, so tags straddle the buffer's end
  for (size_t at = 0; at < line.size(); at += 37)
    pieces.linkLine(std::string_view(line).substr(at, 37), out);
  ASSERT_TRUE(out.flush());
  // Both linkers start from equal sources, so equal bytes also show that the pieces drew in the
  // same order.
  EXPECT_EQ(sink.bytes, linkLine(whole, line));
}

// Tags are copied in fixed-size blocks; around and past the block sizes, and
// into a writer whose buffer is too small for even one tag (it grows; a link
// of 1000 bytes in a writer of 16), every tag must come out whole.
TEST(CharacterLinker, TagsOfEveryLengthComeOutWholeInAnyWriter) {
  StringList ignore = listOf({"~"});
  std::string line;
  for (int i = 0; i < 3000; ++i) line += "~ #~~+ ~*"[i * 5 % 9];
  for (size_t length : {size_t{1}, size_t{52}, size_t{53}, size_t{54}, size_t{85}, size_t{86},
                        size_t{87}, size_t{300}, size_t{1000}}) {
    // The second link is about half as long as the first, so tags of different lengths meet in one
    // line.
    StringList links = listOf({std::string(length, 'a'), std::string(length / 2 + 1, 'b'), "c"});
    // The conversion put together the plain way.
    std::string expected;
    PickSource draws(PickSource::kInitialState);
    // The plain conversion: '~' is copied as it is, and every other character is wrapped in a link
    // drawn in reading order, with the blank written as &nbsp;.
    for (char c : line) {
      if (c == '~') {
        expected += c;
        continue;
      }
      expected += "<a href='" + std::string(links[pickIndex(draws.next(), links.size())]) + "'>";
      expected += c == ' ' ? std::string("&nbsp;") : std::string(1, c);
      expected += "</a>";
    }
    for (size_t capacity : {size_t{1}, size_t{16}, size_t{100}, PageWriter::kDefaultCapacity}) {
      PickSource source(PickSource::kInitialState);
      CharacterLinker linker(drawableLinks({ignore, links}), source);
      StringSink sink;
      PageWriter out(sink, capacity);
      linker.linkLine(line, out);
      ASSERT_TRUE(out.flush());
      EXPECT_EQ(sink.bytes, expected) << "link of " << length << ", capacity " << capacity;
    }
  }
}

// The byte loop classifies blocks of bytes at once, by comparing them with
// the ignored bytes where there are few and from a table where there are
// many, and copies runs of ignored bytes whole: held against the plain
// conversion for every length around the block size, runs that cross blocks,
// rewritten bytes (an ignored blank, "<", "&") anywhere, and pieces and
// writers that cut the line anywhere.
struct ByteLoopCase {
  const char* name;
  std::vector<std::string> ignore;
  std::string alphabet;  // the picture's characters, drawn at random
};

const ByteLoopCase kByteLoopCases[] = {
    {"one ignored byte", {"~"}, "~#+*X=%@"},
    {"ignored and rewritten bytes", {"~", " ", "<", "&"}, "~ <&#\xE9'"},
    {"linked blank, < and &", {"~"}, "~ <&#"},
    {"eight ignored bytes", {"a", "b", "c", "d", "e", "f", "g", " "}, "abcdefg h<&"},
    {"nine ignored bytes", {"a", "b", "c", "d", "e", "f", "g", "h", "&"}, "abcdefghi&<\xFF"},
    {"nothing ignored", {}, "ab <"},
    {"ignored NUL and high bytes",
     {std::string("\0", 1), "\x80", "\xFF"},
     std::string("\0\x80\xFF\x7Fz ", 6)},
};

// `size` characters of `alphabet`: random, or (`runs`) in runs of random
// length up to 150, each of one character.
std::string drawnLine(const std::string& alphabet, size_t size, bool runs, uint32_t seed) {
  PickSource random(seed);
  std::string line;
  while (line.size() < size) {
    // Each character takes one draw, and in runs each run length from 1 to 150 takes another. The
    // last run is cut to fit `size`.
    const char c = alphabet[static_cast<size_t>(random.next()) % alphabet.size()];
    const size_t length = runs ? 1 + static_cast<size_t>(random.next()) % 150 : 1;
    line.append(std::min(length, size - line.size()), c);
  }
  return line;
}

// Converts `line` cut into pieces of `piece` bytes in a writer of
// `capacity`, and checks it against the plain conversion and the draws. Each
// piece is handed over in memory of its exact size, where a sanitizer sees
// any read past it.
void expectPlainConversion(const LinksEntries& entries, const std::string& line, size_t piece,
                           size_t capacity, const std::string& what) {
  PickSource source(PickSource::kInitialState), draws(PickSource::kInitialState);
  CharacterLinker linker(drawableLinks(entries), source);
  StringSink sink;
  PageWriter out(sink, capacity);
  // A piece longer than the line hands the whole line over at once.
  for (size_t at = 0; at < line.size(); at += piece) {
    const std::string_view bytes = std::string_view(line).substr(at, piece);
    const std::vector<char> exact(bytes.begin(), bytes.end());
    linker.linkLine(std::string_view(exact.data(), exact.size()), out);
  }
  ASSERT_TRUE(out.flush());
  // plainByteConversion draws from a source of its own. After it, both sources must stand at the
  // same place, so the linker drew exactly as many values.
  ASSERT_EQ(sink.bytes, plainByteConversion(entries, line, draws)) << what;
  ASSERT_EQ(source.next(), draws.next()) << what << ": wrong number of draws";
}

TEST(CharacterLinker, ByteLoopWritesWhatThePlainConversionWrites) {
  const StringList links = listOf({"http://x/1", "http://x/22'&", "http://x/333"});
  for (const ByteLoopCase& c : kByteLoopCases) {
    const LinksEntries entries{listOf(c.ignore), links};
    // Lines of 0 to 200 bytes, each drawn with its length as the seed and handed over whole.
    for (size_t size = 0; size <= 200; ++size)
      for (bool runs : {false, true}) {
        const std::string line = drawnLine(c.alphabet, size, runs, static_cast<uint32_t>(size));
        expectPlainConversion(entries, line, line.size() + 1, PageWriter::kDefaultCapacity,
                              std::string(c.name) + ", " + std::to_string(size) + " bytes" +
                                  (runs ? " in runs" : ""));
      }
    for (bool runs : {false, true}) {
      // Piece sizes on and either side of 16, 64 and 80 bytes, with writers down to one byte, cut
      // the 5000-byte line at many places inside and across runs.
      const std::string line = drawnLine(c.alphabet, 5000, runs, 7);
      for (size_t piece : {1, 15, 16, 63, 64, 65, 79, 80, 1000})
        for (size_t capacity : {size_t{1}, size_t{100}, size_t{1000}, PageWriter::kDefaultCapacity})
          expectPlainConversion(entries, line, piece, capacity,
                                std::string(c.name) + ", pieces of " + std::to_string(piece) +
                                    ", capacity " + std::to_string(capacity) +
                                    (runs ? ", in runs" : ""));
    }
  }
}

TEST(CharacterLinker, ByteLoopRewritesIgnoredBytesAtEveryOffset) {
  const LinksEntries entries{listOf({"~", " ", "<", "&"}), listOf({"L1", "L2"})};
  // Each background is repeated to 140 bytes, then one byte at each offset is replaced by a blank,
  // "<" or "&". All three are ignored, as is '~', while '#' is linked.
  for (const char* background : {"~", "#", "~#", "~~#"})
    for (char rewritten : {' ', '<', '&'})
      for (size_t at = 0; at < 140; ++at) {
        std::string line;
        while (line.size() < 140) line += background;
        line.resize(140);
        line[at] = rewritten;
        expectPlainConversion(entries, line, line.size(), PageWriter::kDefaultCapacity,
                              std::string("background ") + background + ", '" + rewritten +
                                  "' at " + std::to_string(at));
      }
}

}  // namespace
}  // namespace zuva
