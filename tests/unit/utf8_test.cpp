#include "io/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "io/line_reader.h"
#include "page/escape.h"
#include "page/linker.h"
#include "page/page_body.h"
#include "page/picture_text.h"
#include "support/bytes.h"
#include "support/links.h"

namespace zuva {
namespace {

// Every way of deciding a text: in one piece, split in two at every
// position, one byte at a time, and as a picture from a source that can be
// read again and from one that cannot (read in chunks of 1 and 3 bytes).
std::vector<bool> verdicts(const std::string& text) {
  std::vector<bool> seen;
  Utf8Check whole;
  whole.feed(text);
  seen.push_back(whole.isUtf8());
  for (size_t at = 0; at <= text.size(); ++at) {
    Utf8Check two;
    two.feed(std::string_view(text).substr(0, at));
    two.feed(std::string_view(text).substr(at));
    seen.push_back(two.isUtf8());
  }
  Utf8Check bytes;
  for (char c : text) bytes.feed(std::string_view(&c, 1));
  seen.push_back(bytes.isUtf8());
  for (bool rereadable : {true, false}) {
    for (size_t chunk : {1, 3}) {
      StringSource source(text, chunk);
      seen.push_back(PictureText(source, rereadable).isUtf8());
    }
  }
  return seen;
}

struct IllFormed {
  const char* name;
  std::string bytes;
};

const IllFormed kIllFormed[] = {
    {"lone continuation byte", "\x80"},
    {"continuation byte after a whole sequence", "\xC3\xA9\xBF"},
    {"overlong 2 bytes", "\xC0\xAF"},
    {"overlong 2 bytes, highest", "\xC1\xBF"},
    {"overlong 3 bytes", "\xE0\x9F\xBF"},
    {"overlong 4 bytes", "\xF0\x8F\xBF\xBF"},
    {"surrogate, lowest", "\xED\xA0\x80"},
    {"surrogate, highest", "\xED\xBF\xBF"},
    {"above U+10FFFF", "\xF4\x90\x80\x80"},
    {"lead byte F5", "\xF5\x80\x80\x80"},
    {"byte FE", "\xFE"},
    {"byte FF", "\xFF"},
    {"2-byte sequence cut short", "\xC3"},
    {"3-byte sequence cut short", "\xE2\x94"},
    {"4-byte sequence cut short", "\xF0\x9F\x98"},
    {"sequence cut by a line end", "\xE2\x94\n\x80"},
    {"lead byte followed by a lead byte", "\xC3\xC3\xA9"},
    {"a Latin-1 letter", "\xE9"},
};

TEST(Utf8Rule, AnyIllFormedBytesAtTheStartMiddleOrEndMakeTheTextNotUtf8) {
  const std::string good = "\xE2\x94\x8C\xE2\x94\x80 #\xC3\xA9\xF0\x9F\x98\x80";
  for (const IllFormed& bad : kIllFormed) {
    const std::string places[] = {bad.bytes + good, good + bad.bytes + good, good + bad.bytes};
    for (const std::string& text : places) {
      for (bool verdict : verdicts(text)) EXPECT_FALSE(verdict) << bad.name << ": " << text;
    }
  }
}

TEST(Utf8Rule, WellFormedTextNeedsOneSequenceOfTwoToFourBytes) {
  const struct {
    std::string text;
    bool utf8;
  } cases[] = {
      {"", false},
      {"plain ASCII\r\n~~##\n", false},
      {"\xC2\x80", true},
      {"\xDF\xBF", true},
      {"\xE0\xA0\x80", true},
      {"\xED\x9F\xBF", true},  // just below the surrogates
      {"\xEE\x80\x80", true},  // just above them
      {"\xEF\xBF\xBF", true},
      {"\xF0\x90\x80\x80", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"ab\xE2\x96\x88\xE2\x96\x91\ncd\r\n\xE2\xA3\xBF", true},
  };
  for (const auto& c : cases) {
    for (bool verdict : verdicts(c.text)) EXPECT_EQ(verdict, c.utf8) << c.text;
  }
}

// Runs of bytes below 128 are skipped a block at a time: one byte of 128 or
// above anywhere in a block, its first and last bytes included, is seen.
TEST(Utf8Rule, OneHighByteAtAnyOffsetInALongAsciiRunIsSeen) {
  const std::string ascii(260, '~');
  for (size_t offset = 0; offset <= 200; ++offset) {
    // A well-formed sequence alone makes the text UTF-8; a stray byte makes
    // it not, a well-formed sequence later on notwithstanding.
    std::string wellFormed = ascii;
    wellFormed.replace(offset, 2, "\xC3\xA9");
    std::string stray = ascii + "\xC3\xA9";
    stray[offset] = '\x80';
    for (bool verdict : verdicts(wellFormed)) EXPECT_TRUE(verdict) << "sequence at " << offset;
    for (bool verdict : verdicts(stray)) EXPECT_FALSE(verdict) << "stray byte at " << offset;
  }
}

// The vector checks against the byte-at-a-time reading. Every way the build
// and the processor can check a text a vector at a time.
struct WellFormedStart {
  const char* name;
  size_t (*find)(std::string_view, bool&);
};

std::vector<WellFormedStart> vectorChecks() {
  std::vector<WellFormedStart> checks = {{"chosen", utf8WellFormedStart}};
#if ZUVA_UTF8_SSE2
  checks.push_back({"SSE2", utf8WellFormedStartSse2});
#endif
#if ZUVA_UTF8_AVX2
  if (cpuHasAvx2()) checks.push_back({"AVX2", utf8WellFormedStartAvx2});
#endif
  return checks;
}

// Where the byte-at-a-time reading of `text` stops: at the first character
// that breaks the rules or is cut short by the end, or at the end.
size_t plainWellFormedEnd(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
    } else if (const size_t length = utf8SequenceAt(text.substr(at))) {
      at += length;
    } else {
      break;
    }
  }
  return at;
}

// A vector check stops where a character begins, never past the first
// character that breaks the rules, and no more than 34 bytes before it or
// before the end; it finds a sequence exactly where one lies before where it
// stops. The whole text then gets the byte-at-a-time verdict, fed whole and
// in two pieces.
void expectAsThePlainReading(const std::string& text, const std::string& what) {
  const size_t plainEnd = plainWellFormedEnd(text);
  for (const WellFormedStart& check : vectorChecks()) {
    bool multibyte = true;
    const size_t end = check.find(text, multibyte);
    ASSERT_LE(end, plainEnd) << check.name << ", " << what;
    ASSERT_GE(end + 34, plainEnd) << check.name << ", " << what;
    // It ends where a character begins.
    ASSERT_EQ(plainWellFormedEnd(std::string_view(text).substr(0, end)), end)
        << check.name << ", " << what;
    bool high = false;
    for (size_t i = 0; i < end; ++i) high = high || static_cast<unsigned char>(text[i]) >= 0x80;
    ASSERT_EQ(multibyte, high) << check.name << ", " << what;
  }
  bool high = false;
  for (char c : text) high = high || static_cast<unsigned char>(c) >= 0x80;
  const bool plain = plainEnd == text.size() && high;
  Utf8Check whole;
  whole.feed(text);
  ASSERT_EQ(whole.isUtf8(), plain) << what;
  const size_t at = text.size() / 3;
  Utf8Check split;
  split.feed(std::string_view(text).substr(0, at));
  split.feed(std::string_view(text).substr(at));
  ASSERT_EQ(split.isUtf8(), plain) << what;
}

// Well-formed characters at the edges of each length and range, and bytes
// that break the rules in each way the vector checks test.
const char* const kWellFormedCharacters[] = {"a",
                                             " ",
                                             "@",
                                             "A",
                                             "\x7F",
                                             "\xC2\x80",
                                             "\xDF\xBF",
                                             "\xE0\xA0\x80",
                                             "\xE2\x96\x88",
                                             "\xED\x9F\xBF",
                                             "\xEE\x80\x80",
                                             "\xEF\xBF\xBF",
                                             "\xF0\x90\x80\x80",
                                             "\xF3\xBF\xBF\xBF",
                                             "\xF4\x8F\xBF\xBF"};
const char* const kBreaking[] = {"\x80",
                                 "\xBF",
                                 "\xC0\x80",
                                 "\xC1\xBF",
                                 "\xE0\x9F\xBF",
                                 "\xED\xA0\x80",
                                 "\xED\xBF\xBF",
                                 "\xF0\x8F\xBF\xBF",
                                 "\xF4\x90\x80\x80",
                                 "\xF5\x80\x80\x80",
                                 "\xFF",
                                 "\xC3",
                                 "\xE2\x94",
                                 "\xF0\x9F\x98",
                                 "\xC3\xC3\xA9",
                                 "\xE2\x96\x88\x88",
                                 "\xF8\x88\x80\x80\x80"};

TEST(Utf8VectorCheck, AgreesWithThePlainReadingAtEveryOffset) {
  // Each character and each breaking byte at every offset of a run of
  // bytes below 128 and of a run of block art, at every length of text up
  // to a few blocks after it, so it falls at each place in a block of 16
  // and of 32 bytes, at the start of a block after a skipped one, and at the
  // end of the text.
  const std::string art = [] {
    std::string bytes;
    while (bytes.size() < 200) bytes += "\xE2\x96\x91";
    return bytes;
  }();
  std::vector<std::string> inserts(std::begin(kWellFormedCharacters),
                                   std::end(kWellFormedCharacters));
  inserts.insert(inserts.end(), std::begin(kBreaking), std::end(kBreaking));
  for (size_t which = 0; which < inserts.size(); ++which) {
    const std::string& insert = inserts[which];
    for (size_t offset = 0; offset <= 140; ++offset) {
      std::string ascii(offset, '~');
      ascii += insert;
      ascii.append(72, '~');
      // Block art cut at a character's start before the insert.
      std::string inArt = art.substr(0, offset - offset % 3) + std::string(offset % 3, '.') +
                          insert + art.substr(0, 72);
      for (const std::string* text : {&ascii, &inArt})
        for (size_t length = offset; length <= text->size();
             length += (length < offset + 8 ? 1 : 7))
          expectAsThePlainReading(text->substr(0, length), "insert " + std::to_string(which) +
                                                               " at " + std::to_string(offset) +
                                                               ", length " +
                                                               std::to_string(length));
    }
  }
}

TEST(Utf8VectorCheck, AgreesWithThePlainReadingOnRandomTexts) {
  // Random mixes of characters, breaking bytes, runs of bytes below 128 long
  // enough to be skipped, and random bytes; most of them well-formed.
  std::mt19937 random(20261213);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t pieces = random() % 60;
    const bool breakable = random() % 3 == 0;
    for (size_t piece = 0; piece < pieces; ++piece) {
      const unsigned kind = random() % 16;
      if (kind < 10) {
        text += kWellFormedCharacters[random() % std::size(kWellFormedCharacters)];
      } else if (kind < 13) {
        text.append(random() % 80, static_cast<char>(random() % 0x80));
      } else if (breakable && kind < 15) {
        text += kBreaking[random() % std::size(kBreaking)];
      } else if (breakable) {
        text += static_cast<char>(random() % 256);
      }
    }
    expectAsThePlainReading(text, "round " + std::to_string(round));
  }
}

// A stream's content is what decides: not its byte-order mark, nothing from
// a Ctrl-Z byte on.
TEST(Utf8Rule, TheContentOfAStreamIsWhatDecides) {
  const struct {
    std::string text;
    bool utf8;
  } cases[] = {
      {"\xEF\xBB\xBF~~", false},  // a byte-order mark alone is not content
      {"\xEF\xBB\xBF\xC3\xA9", true},
      {"\xEF\xBB\xBF\xEF\xBB\xBF~", true},  // a second mark is content: U+FEFF
      {"~\x1A\xC3\xA9", false},             // nothing after Ctrl-Z counts
      {"\xC3\xA9\x1A\xFF", true},           // ... not even an ill-formed byte
      {"\xC3\x1A\xA9", false},              // a sequence cut by Ctrl-Z is cut short
  };
  for (const auto& c : cases) {
    for (size_t chunk : {1, 2, 100}) {
      StringSource source(c.text, chunk);
      LineReader lines(source, 4);
      EXPECT_EQ(contentIsUtf8(lines), c.utf8) << c.text;
      for (bool rereadable : {true, false}) {
        StringSource picture(c.text, chunk);
        EXPECT_EQ(PictureText(picture, rereadable).isUtf8(), c.utf8) << c.text;
      }
    }
  }
}

TEST(Utf8Rule, TheCharacterReferencesAtTheEdgesOfEachLength) {
  const struct {
    std::string sequence;
    uint32_t point;
    std::string reference;
  } cases[] = {
      {"\xC2\x80", 0x80, "&#x80;"},
      {"\xDF\xBF", 0x7FF, "&#x7FF;"},
      {"\xE0\xA0\x80", 0x800, "&#x800;"},
      {"\xEF\xBF\xBF", 0xFFFF, "&#xFFFF;"},
      {"\xF0\x90\x80\x80", 0x10000, "&#x10000;"},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, "&#x10FFFF;"},
      {"\xE2\x96\x88", 0x2588, "&#x2588;"},
      {"\xC3\xA9", 0xE9, "&#xE9;"},
      {"\xF0\x9F\x98\x80", 0x1F600, "&#x1F600;"},
  };
  StringList links;
  links.append("L");
  for (const auto& c : cases) {
    ASSERT_EQ(utf8SequenceAt(c.sequence), c.sequence.size()) << c.reference;
    EXPECT_EQ(utf8CodePoint(c.sequence.data(), c.sequence.size()), c.point) << c.reference;
    char buffer[kLongestCharacterReference];
    EXPECT_EQ(std::string(buffer, writeCharacterReference(buffer, c.point)), c.reference);
    // Linked and ignored alike.
    StringList ignore;
    ignore.append(c.sequence);
    PickSource source(PickSource::kInitialState);
    CharacterLinker linker(drawableLinks({ignore, links}), source);
    linker.setUtf8(true);
    EXPECT_EQ(linkLine(linker, c.sequence + "#"), c.reference + "<a href='L'>#</a>");
    StringList none;
    CharacterLinker linkAll(drawableLinks({none, links}), source);
    linkAll.setUtf8(true);
    EXPECT_EQ(linkLine(linkAll, c.sequence), "<a href='L'>" + c.reference + "</a>");
  }
}

TEST(Utf8Rule, ACutTailIsTheStartOfAWellFormedSequenceOnly) {
  const struct {
    std::string bytes;
    size_t tail;
  } cases[] = {
      {"", 0},
      {"ab", 0},
      {"a\xC3", 1},
      {"a\xE2\x94", 2},
      {"\xF0\x9F\x98", 3},
      {"\xC3\xA9", 0},      // whole
      {"\xE2\x94\x80", 0},  // whole
      {"\xE0\x80", 0},      // overlong already
      {"\xED\xA0", 0},      // a surrogate already
      {"\xF4\x90", 0},      // above U+10FFFF already
      {"\xC0", 0},          // never a lead
      {"\x80\x80", 0},      // continuation bytes only
      {"\xE2\x41", 0},      // broken by a byte below 128
      {"\xF0\x9F\x98\x80\xF0", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8CutTail(c.bytes), c.tail) << c.bytes;
}

TEST(LineReader, NeverSplitsAWellFormedSequenceBetweenPieces) {
  // Sequences of every length at every offset, an ill-formed cut at the end
  // of the first line, a lone lead byte before a line end.
  std::string line;
  for (int i = 0; i < 40; ++i)
    line += std::string("a\xC3\xA9\xE2\x96\x88\xF0\x9F\x98\x80 ").substr(0, 1 + i % 11);
  const std::string input = line + "\xE2\x94\n" + line + "\xF0\n" + line;
  for (size_t buffer : {4, 5, 6, 7, 9, 13}) {
    for (size_t chunk : {1, 2, 3, 5}) {
      StringSource source(input, chunk);
      LineReader lines(source, buffer);
      LinePiece piece;
      std::string joined;
      while (lines.nextPiece(piece)) {
        joined.append(piece.bytes.data(), piece.bytes.size());
        // No well-formed sequence starts before this piece's end and ends after it.
        for (size_t k = 1; !piece.endsLine && k <= 3 && k <= joined.size(); ++k) {
          EXPECT_LE(utf8SequenceAt(std::string_view(input).substr(joined.size() - k)), k)
              << "buffer " << buffer << ", chunk " << chunk << ", at " << joined.size();
        }
        if (piece.endsLine) joined += '\n';
      }
      EXPECT_EQ(joined, input + "\n") << "buffer " << buffer << ", chunk " << chunk;
    }
  }
}

// The UTF-8 conversion put together the plain way: ignore "~" and "░", one
// link "L".
struct Utf8LineCase {
  const char* name;
  std::string line;
  std::string converted;
};

const Utf8LineCase kUtf8Lines[] = {
    {"box drawing and blocks, one link each", "\xE2\x94\x8C\xE2\x96\x88",
     "<a href='L'>&#x250C;</a><a href='L'>&#x2588;</a>"},
    {"an ignored character stays plain", "\xE2\x96\x91#\xE2\x96\x91",
     "&#x2591;<a href='L'>#</a>&#x2591;"},
    {"one-byte entries keep their meaning", "~ ~", "~<a href='L'>&nbsp;</a>~"},
    {"a byte that starts no sequence is one character", "\xE9\xE2\x94",
     "<a href='L'>\xE9</a><a href='L'>\xE2</a><a href='L'>\x94</a>"},
    {"markup is as before", "<&", "<a href='L'><</a><a href='L'>&</a>"},
    {"emoji", "\xF0\x9F\x98\x80", "<a href='L'>&#x1F600;</a>"},
};

TEST(CharacterLinker, AUtf8PictureDrawsOnceForEachCharacterAndWritesItsReference) {
  StringList ignore;
  ignore.append("~");
  ignore.append("\xE2\x96\x91");
  ignore.append("\xE2\x96\x91x");  // more than one character: matches nothing
  StringList links;
  links.append("L");
  for (const Utf8LineCase& c : kUtf8Lines) {
    PickSource source(PickSource::kInitialState);
    CharacterLinker linker(drawableLinks({ignore, links}), source);
    linker.setUtf8(true);
    EXPECT_EQ(linkLine(linker, c.line), c.converted) << c.name;
  }
  PickSource source(PickSource::kInitialState);
  const DrawableLinks drawable = drawableLinks({ignore, links});
  CharacterLinker linker(drawable, source);
  EXPECT_TRUE(isIgnored(drawable, false, "~"));
  // not in a byte-per-character picture
  EXPECT_FALSE(isIgnored(drawable, false, "\xE2\x96\x91"));
  EXPECT_TRUE(isIgnored(drawable, true, "\xE2\x96\x91"));
  EXPECT_FALSE(isIgnored(drawable, true, "\xE2\x96\x88"));
  // In a picture read one byte per character, "░" is three linked bytes.
  linker.setUtf8(false);
  EXPECT_EQ(linkLine(linker, "\xE2\x96\x91"),
            "<a href='L'>\xE2</a><a href='L'>\x96</a><a href='L'>\x91</a>");
}

TEST(CharacterLinker, AUtf8PictureStreamedInAnyPiecesGivesTheSameBody) {
  StringList ignore;
  ignore.append("\xE2\x96\x91");
  StringList links;
  for (const char* link : {"http://x/1", "http://x/22", "http://x/333"}) links.append(link);
  std::string picture;
  const char* const characters[] = {"\xE2\x96\x91",     "\xE2\x96\x88", " ",   "#",
                                    "\xF0\x9F\x98\x80", "\xC3\xA9",     "\r\n"};
  for (int i = 0; i < 700; ++i) picture += characters[i * 5 % 7];
  std::string expected;
  {
    PickSource source(PickSource::kInitialState);
    CharacterLinker linker(drawableLinks({ignore, links}), source);
    linker.setUtf8(true);
    StringSource input(picture);
    LineReader lines(input);
    std::string line;
    for (bool first = true; readLine(lines, line); first = false)
      expected += (first ? "" : "<br>\n") + linkLine(linker, line);
  }
  for (size_t buffer : {4, 5, 7, 11}) {
    for (size_t chunk : {1, 2, 3}) {
      PickSource source(PickSource::kInitialState);
      CharacterLinker linker(drawableLinks({ignore, links}), source);
      StringSource input(picture, chunk);
      PictureText text(input, chunk != 2);
      ASSERT_TRUE(text.isUtf8());
      linker.setUtf8(true);
      LineReader lines(text, buffer);
      StringSink sink;
      PageWriter out(sink, 50);
      writePageBody(lines, linker, out, "\n");
      ASSERT_TRUE(out.flush());
      EXPECT_EQ(sink.bytes, expected) << "buffer " << buffer << ", chunk " << chunk;
    }
  }
}

// The UTF-8 loop links each chunk of a line with or without a branch on
// whether a character is linked, by how the characters before switched
// between linked and ignored: held against the plain conversion on a
// picture whose stretches call for one form and then the other, within a
// line and across lines, read in buffers of any size.
TEST(CharacterLinker, AUtf8PictureGivesThePlainConversionInEitherLoop) {
  LinksEntries entries;
  for (const char* ignored : {"\xE2\x96\x91", " ", "<", "&", "~"})
    entries.ignoreList.append(ignored);
  for (const char* link : {"http://x/1", "http://x/22'&", "http://x/333"})
    entries.linkList.append(link);
  // Linked and ignored at random, all of one length; in runs; at random, of
  // every length, with bytes that begin no sequence. The references are kept
  // by code point modulo 64: "é", "╩" and "😩" share a place (0x29), and so
  // do the ill-formed "\xE0\x80\xA9" (overlong) and "\xE2\x95" cut short
  // (then by ")", 0x29).
  const std::vector<std::string> random = {"\xE2\x96\x91", "\xE2\x96\x88", "\xE2\x94\x80"};
  const std::vector<std::string> runs = {"\xE2\x96\x88", " ", "\xE2\x96\x91", "#"};
  std::vector<std::string> mixed = {
      "\xE2\x96\x91", "a", "\xC3\xA9", "\xF0\x9F\x98\x80", " ", "<", "&", "~"};
  for (const char* c :
       {"\xFF", "\xE2\x95\xA9", "\xF0\x9F\x98\xA9", "\xE0\x80\xA9", "\xE2\x95", ")"})
    mixed.push_back(c);
  mixed.push_back("\xED\xA0\x80");  // a surrogate
  PickSource draw(20261213);
  const auto pick = [&](const std::vector<std::string>& from) {
    return from[static_cast<size_t>(draw.next()) % from.size()];
  };
  std::string picture;
  for (int stretch = 0; stretch < 12; ++stretch) {
    const int kind = stretch % 3;
    for (int i = 0; i < 700; ++i) {
      if (kind == 0) picture += pick(random);
      if (kind == 1)
        picture += std::string(i % 40 < 25 ? runs[i / 40 % 4] : runs[(i / 40 + 1) % 4]);
      if (kind == 2) picture += pick(mixed);
    }
    if (stretch % 4 == 3) picture += '\n';
  }
  std::string expected;
  {
    PickSource draws(PickSource::kInitialState);
    StringSource input(picture);
    LineReader lines(input);
    std::string line;
    for (bool first = true; readLine(lines, line); first = false)
      expected += (first ? "" : "<br>\n") + plainUtf8Conversion(entries, line, draws);
  }
  for (size_t buffer : {size_t{5}, size_t{300}, size_t{128} * 1024}) {
    for (size_t capacity : {size_t{1}, size_t{100}, PageWriter::kDefaultCapacity}) {
      PickSource source(PickSource::kInitialState);
      CharacterLinker linker(drawableLinks(entries), source);
      linker.setUtf8(true);
      StringSource input(picture);
      LineReader lines(input, buffer);
      StringSink sink;
      PageWriter out(sink, capacity);
      writePageBody(lines, linker, out, "\n");
      ASSERT_TRUE(out.flush());
      EXPECT_EQ(sink.bytes, expected) << "buffer " << buffer << ", capacity " << capacity;
    }
  }
}

TEST(PictureText, GivesEveryByteOfThePictureFromTheFirst) {
  std::string picture = "\xEF\xBB\xBF";
  for (int i = 0; i < 2000; ++i) picture += "\xE2\x96\x88 ~\n"[i % 5];
  for (bool rereadable : {true, false}) {
    StringSource source(picture, 7);
    PictureText text(source, rereadable);
    std::string read;
    char buffer[5];
    ReadResult result;
    while ((result = text.read(buffer, sizeof buffer)).size > 0) read.append(buffer, result.size);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(read, picture) << rereadable;
  }
}

// The window: the first kWindow bytes of content (after a byte-order mark)
// decide a picture that can be read only once.
TEST(PictureText, APictureReadOnceIsDecidedOnItsWindow) {
  const size_t window = PictureText::kWindow;
  const std::string block = "\xE2\x96\x88";
  auto ascii = [](size_t n) { return std::string(n, '#'); };
  const struct {
    const char* name;
    std::string picture;
    bool utf8;
  } cases[] = {
      {"a stray byte just past the window", block + ascii(window - 3) + "\xE9", true},
      {"a stray byte at the window's last byte", block + ascii(window - 4) + "\x80#", false},
      {"the mark is not in the window", "\xEF\xBB\xBF" + block + ascii(window - 3) + "\xE9", true},
      {"a sequence cut by the window's end", ascii(window - 1) + block + "#", true},
      {"a sequence cut by the end of a picture shorter than the window",
       ascii(window - 10) + "\xE2\x96", false},
      {"past the window bytes that start no sequence are allowed",
       block + ascii(window) + "\xE2\x96", true},
      {"no sequence in the window", ascii(window) + block, false},
  };
  for (const auto& c : cases) {
    StringSource once(c.picture, 65536);
    EXPECT_EQ(PictureText(once, false).isUtf8(), c.utf8) << c.name;
  }
  // Read again, the whole picture decides.
  StringSource whole(cases[0].picture);
  EXPECT_FALSE(PictureText(whole, true).isUtf8());
}

// A source whose read fails after its bytes, and that cannot go back.
class FailingSource : public ByteSource {
 public:
  explicit FailingSource(std::string_view bytes) : bytes_(bytes) {}
  ReadResult read(char* buffer, size_t capacity) override {
    if (bytes_.empty()) return {0, true};
    const size_t n = bytes_.size() < capacity ? bytes_.size() : capacity;
    bytes_.copy(buffer, n);
    bytes_.remove_prefix(n);
    return {n, false};
  }

 private:
  std::string_view bytes_;
};

TEST(PictureText, AFailedReadOrAStartThatCannotBeReadAgainReachesThePage) {
  for (bool rereadable : {false, true}) {
    FailingSource source("\xE2\x96\x88#\n");
    PictureText text(source, rereadable);
    std::string read;
    char buffer[64];
    ReadResult result;
    while ((result = text.read(buffer, sizeof buffer)).size > 0) read.append(buffer, result.size);
    EXPECT_TRUE(result.failed) << rereadable;
    // Held bytes come first; a picture that cannot be read again gives none.
    EXPECT_EQ(read, rereadable ? "" : "\xE2\x96\x88#\n");
  }
}

TEST(TestPage, AUtf8LinksFileShowsItsLinkTextWithCharacterReferences) {
  std::string scratch;
  EXPECT_EQ(utf8ElementText("http://x/\xC3\xA9t\xC3\xA9&<\xF0\x9F\x98\x80.png", scratch),
            "http://x/&#xE9;t&#xE9;&amp;&lt;&#x1F600;.png");
  EXPECT_EQ(utf8ElementText("a&b", scratch), "a&amp;b");
  EXPECT_EQ(utf8ElementText("\xE9\xC3\xA9", scratch), "\xE9&#xE9;");  // a stray byte stays
  // Whether the links file is UTF-8, as its first read finds, from a file
  // and from a pipe.
  const struct {
    std::string file;
    bool utf8;
  } files[] = {
      {"#ignore\n~\n#links\nhttp://x/\xE2\x96\x88.png\n", true},
      // an entry ending in a cut sequence
      {"#ignore\n~\n\xE2\x96\n#links\nhttp://x/\xE2\x96\x88.png\n", false},
      // a sequence across two lines is cut by the line end
      {"#ignore\n\xE2\x96\n#links\n\x88\n", false},
      // the byte-order mark is no part of the content
      {"\xEF\xBB\xBF#ignore\n~\n#links\nhttp://x/a.png\n", false},
      {"\xEF\xBB\xBF#ignore\n~\n#links\nhttp://x/\xC3\xA9.png\n", true},
      // what follows a Ctrl-Z is not read
      {"#ignore\n~\n#links\nhttp://x/a.png\n\x1A\xC3\xA9\n", false},
      {"#ignore\n~\n#links\nhttp://x/\xC3\xA9.png\n\x1A\xC3\n", true},
  };
  for (const auto& c : files) {
    for (bool rereadable : {true, false}) {
      StringSource source(c.file, 3);
      LinksFile links(source, rereadable);
      ASSERT_EQ(links.readFirst(), LinksResult::ok);
      EXPECT_EQ(links.isUtf8(), c.utf8) << c.file << rereadable;
    }
  }
}

}  // namespace
}  // namespace zuva
