#include "page/escape_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "page/page_body.h"
#include "page/picture_text.h"
#include "support/bytes.h"
#include "support/links.h"

namespace zuva {
namespace {

const std::string E = "\x1B";

struct ScanCase {
  std::string bytes;
  SequenceScan::Kind kind;
  size_t length;  // when complete
};

TEST(ScanSequence, TellsWholeCutAndNoSequences) {
  const std::string longString = E + "]" + std::string(kLongestSequence - 3, 'a') + "\a";
  const ScanCase cases[] = {
      {E + "[0m", SequenceScan::complete, 4},
      {E + "[38;5;143mX", SequenceScan::complete, 11},
      {E + "[?25l", SequenceScan::complete, 6},
      {E + "[ q", SequenceScan::complete, 4},  // an intermediate byte
      {E + "[m", SequenceScan::complete, 3},
      {E + "[1;2", SequenceScan::incomplete, 0},
      {E + "[1;2\xE2", SequenceScan::noSequence, 0},
      {E + "[1 2m", SequenceScan::noSequence, 0},  // a parameter after an intermediate
      {E + "]0;title\a", SequenceScan::complete, 10},
      {E + "]8;;http://a/\x1B\\link", SequenceScan::complete, 16},
      {E + "Pdata" + E + "\\", SequenceScan::complete, 8},
      {E + "Xs\a", SequenceScan::complete, 4},
      {E + "^s\a", SequenceScan::complete, 4},
      {E + "_s\a", SequenceScan::complete, 4},
      {E + "]0;title", SequenceScan::incomplete, 0},
      {E + "]0;title" + E, SequenceScan::incomplete, 0},
      {E + "]0;title" + E + "[0m", SequenceScan::noSequence, 0},
      {E + "]0;a\nb\a", SequenceScan::noSequence, 0},
      {E + "(B", SequenceScan::complete, 3},
      {E + "(", SequenceScan::incomplete, 0},
      {E + "( \x7F", SequenceScan::noSequence, 0},
      {E + "7", SequenceScan::complete, 2},
      {E + "~", SequenceScan::complete, 2},
      {E, SequenceScan::incomplete, 0},
      {E + E + "[0m", SequenceScan::noSequence, 0},
      {E + "\x7F", SequenceScan::noSequence, 0},
      {E + " \x1B", SequenceScan::noSequence, 0},
      {E + "\xC3\xA9", SequenceScan::noSequence, 0},
      {longString, SequenceScan::complete, kLongestSequence},
      {longString.substr(0, kLongestSequence - 1), SequenceScan::incomplete, 0},
      {E + "]" + std::string(kLongestSequence, 'a') + "\a", SequenceScan::noSequence, 0},
  };
  for (const ScanCase& c : cases) {
    const SequenceScan scan = scanSequence(c.bytes);
    EXPECT_EQ(scan.kind, c.kind) << testing::PrintToString(c.bytes);
    if (c.kind == SequenceScan::complete) {
      EXPECT_EQ(scan.length, c.length) << testing::PrintToString(c.bytes);
    }
  }
}

// A CSI's parameters of every length, every parameter byte at every place
// in a word, ended by each kind of byte that may follow them.
TEST(ScanSequence, CsiParametersOfEveryLength) {
  const std::string parameterBytes = "0123456789:;<=>?";
  for (size_t length = 0; length <= 40; ++length) {
    for (size_t shift = 0; shift < parameterBytes.size(); ++shift) {
      std::string parameters;
      for (size_t k = 0; k < length; ++k)
        parameters += parameterBytes[(k + shift) % parameterBytes.size()];
      const std::string csi = E + "[" + parameters;
      // Bytes after the end, so that a word may hold it.
      const std::string after = "0123456789;";
      const ScanCase cases[] = {
          {csi + "m" + after, SequenceScan::complete, length + 3},
          {csi + "@" + after, SequenceScan::complete, length + 3},   // the lowest final byte
          {csi + "/q" + after, SequenceScan::complete, length + 4},  // the highest intermediate
          {csi + " 0m" + after, SequenceScan::noSequence, 0},
          {csi + "\x7F" + after, SequenceScan::noSequence, 0},
          {csi + "\xB0" + after, SequenceScan::noSequence, 0},  // 0x30 with the top bit set
          {csi, SequenceScan::incomplete, 0},
      };
      for (const ScanCase& c : cases) {
        const SequenceScan scan = scanSequence(c.bytes);
        ASSERT_EQ(scan.kind, c.kind) << testing::PrintToString(c.bytes);
        if (c.kind == SequenceScan::complete) {
          ASSERT_EQ(scan.length, c.length) << testing::PrintToString(c.bytes);
        }
      }
    }
  }
}

// The body of `picture` read as `utf8`, coloured, with every byte below 128
// ignored but "#" (linked to "L", or with `linkCount` links to "L0", "L1"...),
// read and written in the given sizes.
std::string colouredBody(const std::string& picture, bool utf8, size_t chunk, size_t buffer,
                         size_t capacity, size_t linkCount = 1) {
  StringList ignore, links;
  for (int c = 1; c < 128; ++c)
    if (c != '#') ignore.append(std::string(1, static_cast<char>(c)));
  for (size_t i = 0; i < linkCount; ++i)
    links.append(linkCount == 1 ? "L" : "L" + std::to_string(i));
  PickSource source(PickSource::kInitialState);
  CharacterLinker linker(drawableLinks({ignore, links}), source);
  linker.setUtf8(utf8);
  linker.setEscapes(CharacterLinker::Escapes::coloured);
  StringSource input(picture, chunk);
  LineReader lines(input, buffer);
  StringSink sink;
  PageWriter out(sink, capacity);
  writePageBody(lines, linker, out, "\n");
  EXPECT_TRUE(out.flush());
  return sink.bytes;
}

// Every read and buffer size from the smallest on gives the same body; so
// does the UTF-8 reading of a picture of bytes below 128, which takes colour
// art's cells whole where the writer has room for one (not with a capacity
// of 1).
void expectBody(const std::string& picture, const std::string& body, bool utf8 = false) {
  bool ascii = true;
  for (const char c : picture) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::vector<bool> readings{utf8};
  if (!utf8 && ascii) readings.push_back(true);
  for (const bool reading : readings)
    for (size_t chunk : {1, 3, 1000})
      for (size_t buffer : {4, 5, 7, 4096, 65536})
        for (size_t capacity : {1, 4096})
          ASSERT_EQ(colouredBody(picture, reading, chunk, buffer, capacity), body)
              << testing::PrintToString(picture) << " utf8 " << reading << " chunk " << chunk
              << " buffer " << buffer << " capacity " << capacity;
}

// What a sequence does: dropped, or the style it gives what follows.
struct SequenceCase {
  std::string sequence;
  std::string attributes;  // empty: dropped, the style unchanged
};

const SequenceCase kSequences[] = {
    {E + "[38;5;143m", " class='f143'"},
    {E + "[38;5;221;48;5;100m", " class='f221 b100'"},
    // Begun as chafa writes its sequences, then otherwise: read in full.
    {E + "[38;5;12;1m", " class='f12 B'"},
    {E + "[38;5;12;m", ""},  // the empty last parameter resets
    {E + "[38;5;1234m", ""},
    {E + "[38;5;7H", ""},
    {E + "[38;5;7!m", ""},  // an intermediate byte
    {E + "[38:2:1:2:3m", " style='color:#010203'"},
    {E + "[48;2;255;0;128m", " style='background:#ff0080'"},
    {E + "[1;31m", " class='f1 B'"},
    {E + "[7m", " class='f15 b0'"},
    {E + "[0m", ""},
    {E + "[m", ""},
    {E + "[?25l", ""},
    {E + "[2J", ""},
    {E + "]0;title\a", ""},
    {E + "]8;;http://a/" + E + "\\", ""},
    {E + "(B", ""},
    {E + "7", ""},
};

std::string styled(const std::string& attributes, const std::string& text) {
  if (attributes.empty()) return text;
  return "<span" + attributes + ">" + text + "</span>";
}

TEST(ColouredBody, EachSequenceAtTheStartMiddleAndEndOfALineAndCutByItsEnd) {
  for (const SequenceCase& c : kSequences) {
    const std::string& s = c.sequence;
    const std::string& d = c.attributes;
    expectBody(s + "ab", styled(d, "ab"));
    expectBody("a" + s + "b", "a" + styled(d, "b"));
    expectBody("ab" + s, "ab");
    expectBody("ab" + s + "\ncd", "ab<br>\n" + styled(d, "cd"));
    // A sequence cut by the line's end is characters, ESC included.
    for (size_t k = 1; k < s.size(); ++k) {
      const std::string cut = s.substr(0, k);
      if (scanSequence(cut + "\n").kind == SequenceScan::complete) continue;
      expectBody("a" + cut + "\nb", "a" + cut + "<br>\nb");
    }
  }
}

// An SGR sequence of 455 "38;5;n" items, the last one 2, `length` bytes
// long (3187 to 4097).
std::string longIndexedSequence(size_t length) {
  constexpr size_t kItems = 455;
  size_t extra = length - (2 + 7 * kItems);
  std::string sequence = E + "[";
  for (size_t i = 0; i < kItems; ++i) {
    const size_t zeroes = extra < 2 ? extra : 2;
    extra -= zeroes;
    if (i > 0) sequence += ";";
    sequence += "38;5;" + std::string(zeroes, '0') + (i + 1 == kItems ? "2" : "1");
  }
  EXPECT_EQ(extra, 0u);
  return sequence + "m";
}

TEST(ColouredBody, SequencesAsChafaWritesThemUpToTheLongestAndNoLonger) {
  for (size_t length : {kLongestSequence - 1, kLongestSequence}) {
    const std::string sequence = longIndexedSequence(length);
    ASSERT_EQ(sequence.size(), length);
    expectBody(sequence + "ab", styled(" class='f2'", "ab"));
  }
  // One byte more is no sequence: its bytes are characters.
  const std::string tooLong = longIndexedSequence(kLongestSequence + 1);
  expectBody(tooLong + "ab", tooLong + "ab");
}

// Rows of cells as chafa writes them (a 256-colour sequence, then a
// character), with texts of 0 to 6 bytes, other sequences and characters
// between them, and pieces cut anywhere: each body the same whether the
// writer has room for the cells taken whole or not.
TEST(ColouredBody, CellsTakenWholeGiveWhatTheReaderGives) {
  std::mt19937 random(20261213);
  const auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
  const char* const texts[] = {"", "#", "a", "##", "\xE2\x96\x80", "\xE2\x96\x88#", "#a#a",
                               "\xF0\x9F\x98\x80", "\xC3\xA9", "a#a#a#", "\xE2\x96", "\xFF"};
  const char* const others[] = {"[0m", "[1;31m", "[7m", "[38;2;1;2;3m", "[38;5;12;1m",
                                "[38;5;7H", "]0;t\a", "[38;5;"};
  for (int picture = 0; picture < 60; ++picture) {
    std::string bytes;
    const unsigned rows = 1 + below(4);
    for (unsigned row = 0; row < rows; ++row) {
      const unsigned cells = below(120);
      for (unsigned cell = 0; cell < cells; ++cell) {
        if (below(8) == 0) {
          bytes += E + others[below(sizeof others / sizeof others[0])];
        } else {
          bytes += E + "[38;5;" + std::to_string(below(256));
          if (below(2) == 0) bytes += ";48;5;" + std::to_string(below(256));
          bytes += "m";
        }
        bytes += texts[below(sizeof texts / sizeof texts[0])];
      }
      bytes += "\n";
    }
    // Links drawn in a different order would show.
    constexpr size_t kLinks = 7;
    const std::string expected = colouredBody(bytes, true, 1000, 4096, 1, kLinks);
    for (size_t chunk : {3, 1000})
      for (size_t buffer : {7, 4096, 65536})
        for (size_t capacity : {1000, 4096, 65536})
          ASSERT_EQ(colouredBody(bytes, true, chunk, buffer, capacity, kLinks), expected)
              << testing::PrintToString(bytes) << " chunk " << chunk << " buffer " << buffer
              << " capacity " << capacity;
  }
}

TEST(ColouredBody, StylesLastAcrossLinesAndAroundLinks) {
  expectBody(E + "[31m#a\nb" + E + "[0mc",
             "<span class='f1'><a href='L'>#</a>a</span><br>\n"
             "<span class='f1'>b</span>c");
  // The same style again opens no new span; another one does.
  expectBody(E + "[31ma" + E + "[31mb" + E + "[32mc",
             "<span class='f1'>ab</span><span class='f2'>c</span>");
  // A coloured blank is a coloured cell.
  expectBody(E + "[44m " + E + "[0m ", "<span class='b4'>&nbsp;</span>&nbsp;");
  // In a UTF-8 picture, the characters around sequences are references.
  expectBody(E + "[38;5;143m\xE2\x96\x97" + E + "[38;5;221;48;5;100m\xE2\x96\x87" + E + "[0m",
             "<span class='f143'><a href='L'>&#x2597;</a></span>"
             "<span class='f221 b100'><a href='L'>&#x2587;</a></span>",
             true);
  // An ESC that starts no sequence is a character, and what follows it is
  // read afresh: here a whole sequence inside a string that was never ended.
  expectBody("a" + E + "]x" + E + "[31mb", "a" + E + "]x<span class='f1'>b</span>");
  expectBody(E + E + "[31mb", E + "<span class='f1'>b</span>");
}

TEST(LinkedBody, IgnoredMarkupCharactersAreWrittenAsText) {
  StringList ignore, links;
  for (const char* entry : {"-", "<", "!", "&", "a", "m", "p", ";"}) ignore.append(entry);
  links.append("L");
  PickSource source(PickSource::kInitialState);
  CharacterLinker linker(drawableLinks({ignore, links}), source);
  EXPECT_EQ(linkLine(linker, "--<!---#--&amp;"), "--&lt;!---<a href='L'>#</a>--&amp;amp;");
  // Linked, each stands right before "</a>", where it is read as itself.
  StringList none;
  PickSource again(PickSource::kInitialState);
  CharacterLinker linkAll(drawableLinks({none, links}), again);
  EXPECT_EQ(linkLine(linkAll, "<&"), "<a href='L'><</a><a href='L'>&</a>");
}

// Whether a picture shows colours is decided as whether it is UTF-8.
TEST(PictureText, IsColouredWhenWhatDecidesHoldsAWholeSequence) {
  const std::string window(PictureText::kWindow - 2, 'a');
  struct Case {
    std::string picture;
    bool rereadable;
    bool coloured;
  };
  const Case cases[] = {
      {"ab", true, false},
      {"a" + E + "[31mb", true, true},
      {"a" + E + "[31\nmb", true, false},
      {"a" + E + "]title\r\n\a", true, false},
      {"\xE9" + E + "(B", true, true},  // not UTF-8: the search goes on
      {window + E + "7", false, true},
      {window + "a" + E + "7", false, false},  // the sequence ends past the window
      {window + "a" + E + "7", true, true},
  };
  for (const Case& c : cases) {
    StringSource source(c.picture, 4096);
    PictureText text(source, c.rereadable);
    EXPECT_EQ(text.isColoured(), c.coloured) << testing::PrintToString(
        c.picture.substr(c.picture.size() > 20 ? c.picture.size() - 20 : 0));
  }
}

}  // namespace
}  // namespace zuva
