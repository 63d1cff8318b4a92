#include "page/cell_style.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "support/reference_escapes.h"

namespace zuva {
namespace {

// The attributes of the element that shows `style`.
std::string attributesOf(const CellStyle& style) {
  char buffer[kLongestStyleAttributes];
  return std::string(buffer, writeStyleAttributes(buffer, shownStyle(style)));
}

TEST(PaletteColour, IsXtermsDefaultPalette) {
  const struct {
    unsigned index;
    uint32_t colour;
  } cases[] = {
      {0, 0x000000},   {1, 0xcd0000},   {7, 0xe5e5e5},   {8, 0x7f7f7f},   {12, 0x5c5cff},
      {15, 0xffffff},  {16, 0x000000},  {17, 0x00005f},  {21, 0x0000ff},  {22, 0x005f00},
      {52, 0x5f0000},  {143, 0xafaf5f}, {196, 0xff0000}, {231, 0xffffff}, {232, 0x080808},
      {244, 0x808080}, {255, 0xeeeeee},
  };
  for (const auto& c : cases) EXPECT_EQ(paletteColour(c.index), c.colour) << c.index;
}

// The parameters of one SGR sequence, from the page's own style, and the
// attributes that show the result.
struct SgrCase {
  const char* parameters;
  const char* attributes;
};

const SgrCase kSgrCases[] = {
    {"", ""},
    {"0", ""},
    {"31", " class='f1'"},
    {"97", " class='f15'"},
    {"42", " class='b2'"},
    {"104", " class='b12'"},
    {"1", " class='B'"},
    {"1;22", ""},
    {"1;32", " class='f2 B'"},
    {"7", " class='f15 b0'"},  // reverse with defaults: white on black
    {"31;7", " class='f15 b1'"},
    {"31;44;7", " class='f4 b1'"},
    {"7;27", ""},
    {"31;39", ""},
    {"41;49", ""},
    {"31;0;32", " class='f2'"},
    {"31;;32", " class='f2'"},  // an empty parameter resets
    {"31;", ""},
    {"38;5;208", " class='f208'"},
    {"48;5;240", " class='b240'"},
    {"38:5:208", " class='f208'"},
    {"38;2;10;20;30", " style='color:#0a141e'"},
    {"38:2:10:20:30", " style='color:#0a141e'"},
    {"38:2::10:20:30", " style='color:#0a141e'"},
    {"38:2:1:10:20:30", " style='color:#0a141e'"},
    {"48;2;255;255;255;1", " class='B' style='background:#ffffff'"},
    {"38;2;1;2;3;48;5;100;7", " class='f100' style='background:#010203'"},
    {"38;2;1;2;3;48;2;4;5;6;1", " class='B' style='color:#010203;background:#040506'"},
    {"38;5;256;1", " class='B'"},      // out of the palette: no change
    {"38;2;1;2;300;1", " class='B'"},  // out of range: no change
    {"38;5", ""},
    {"38;2;1;2", ""},
    {"38;9;1", " class='B'"},       // an unknown kind takes only itself
    {"3;4;5;9;31", " class='f1'"},  // italic, underline, blink... ignored
    {"4:3;31", " class='f1'"},
    {"58;5;9;32", " class='f2'"},  // an underline colour takes its arguments
    {"99999999999;31", " class='f1'"},
};

TEST(ApplySequence, SgrSetsTheStyleOfWhatFollows) {
  for (const SgrCase& c : kSgrCases) {
    CellStyle style;
    applySequence(std::string("\x1B[") + c.parameters + "m", style);
    EXPECT_EQ(attributesOf(style), c.attributes) << c.parameters;
  }
}

TEST(ApplySequence, OtherSequencesChangeNothing) {
  for (const char* sequence :
       {"\x1B[?25l", "\x1B[>4;1m", "\x1B[31 m", "\x1B[2J", "\x1B[31H", "\x1B]0;t\a", "\x1B(B",
        "\x1B"
        "7"}) {
    CellStyle style;
    applySequence("\x1B[1;31m", style);
    const CellStyle before = style;
    applySequence(sequence, style);
    EXPECT_TRUE(style == before) << testing::PrintToString(std::string(sequence));
  }
}

TEST(ApplySequence, ChangesAccumulate) {
  CellStyle style;
  for (const char* s : {"\x1B[31m", "\x1B[44m", "\x1B[1m", "\x1B[39m"}) applySequence(s, style);
  EXPECT_EQ(attributesOf(style), " class='b4 B'");
}

// Random SGR sequences of every shape, each applied to the style the ones
// before it left, against the plain reading: the parameters text art writes
// ("38;5;n", "38;5;n;48;5;m", "38;2;r;g;b"), followed by others, cut short, with empty, large
// and out-of-range values, many of them, ":" forms, private and
// intermediate bytes. A sequence that readIndexedColours reads up to its
// final "m" must get the same style from it.
TEST(ApplySequence, RandomSequencesAsThePlainReadingReadsThem) {
  std::mt19937 random(20261213);
  const auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
  const char* const words[] = {"",   "0",  "1",  "7",   "22",  "27",  "30",   "37",  "39",
                               "40", "47", "49", "90",  "97",  "100", "107",  "38",  "48",
                               "58", "5",  "2",  "255", "256", "300", "0255", "999", "99999999999"};
  const size_t wordCount = sizeof words / sizeof words[0];
  // The plain reading's style as applySequence keeps it.
  const auto asCellStyle = [](const reference::Style& plain) {
    const auto colour = [](long c) {
      return c < 0 ? CellStyle::kDefault
             : c >= reference::kEntry
                 ? CellStyle::kPalette | static_cast<uint32_t>(c - reference::kEntry)
                 : static_cast<uint32_t>(c);
    };
    CellStyle style;
    style.foreground = colour(plain.foreground);
    style.background = colour(plain.background);
    style.bold = plain.bold;
    style.reverse = plain.reverse;
    return style;
  };
  CellStyle style;
  reference::Style expected;
  int takenCount = 0;
  for (int round = 0; round < 200000; ++round) {
    std::string parameters;
    if (below(40) == 0) parameters += "<=>?"[below(4)];
    // As chafa writes them, now and then a little off.
    const unsigned indexed = below(3) == 0 ? 1 + below(3) : 0;
    for (unsigned k = 0; k < indexed; ++k) {
      if (k > 0) parameters += ';';
      parameters += below(2) == 0 ? "38;5;" : "48;5;";
      parameters += below(20) == 0 ? "0" + std::to_string(below(300)) : std::to_string(below(300));
    }
    const unsigned count = indexed > 0     ? (below(10) == 0 ? 1 + below(3) : 0)
                           : below(8) == 0 ? below(24)
                                           : below(9);
    for (unsigned k = 0; k < count; ++k) {
      if (k > 0 || indexed > 0) parameters += below(12) == 0 ? ':' : ';';
      switch (below(4)) {
        case 0:
          parameters += std::to_string(below(300));
          break;
        case 1: {
          const char* const starts[] = {"38;5;", "48;5;", "38;2;", "48;2;", "38:5:", "48:2::"};
          parameters += starts[below(6)];
          parameters += std::to_string(below(270));
          break;
        }
        default:
          parameters += words[below(wordCount)];
      }
    }
    if (below(60) == 0) parameters += ' ';
    const std::string sequence = "\x1B[" + parameters + (below(30) == 0 ? "H" : "m");
    // Read in one pass where its parameters stop at its final "m".
    CellStyle taken = style;
    const char* const end = sequence.data() + sequence.size();
    const char* const stop = readIndexedColours(sequence.data() + 2, end, taken);
    const bool isTaken = stop != nullptr && stop + 1 == end && *stop == 'm';
    applySequence(sequence, style);
    reference::applySgr(sequence, expected);
    ASSERT_TRUE(style == asCellStyle(expected)) << testing::PrintToString(sequence);
    if (isTaken) {
      ASSERT_TRUE(taken == style) << testing::PrintToString(sequence);
      ++takenCount;
    }
    if (below(50) == 0) {
      style = CellStyle();
      expected = reference::Style();
    }
  }
  // About one sequence in four is as chafa writes it.
  EXPECT_GT(takenCount, 20000);
}

TEST(StyleAttributes, NameEveryPaletteEntryAndWriteEveryByteOfADirectColour) {
  for (uint32_t i = 0; i < 256; ++i) {
    CellStyle palette;
    palette.foreground = CellStyle::kPalette | i;
    palette.background = CellStyle::kPalette | (255 - i);
    palette.bold = i % 2 == 0;
    EXPECT_EQ(attributesOf(palette), " class='f" + std::to_string(i) + " b" +
                                                    std::to_string(255 - i) +
                                                    (palette.bold ? " B'" : "'"));
    CellStyle direct;
    direct.foreground = i << 16 | (i ^ 0x5A) << 8 | (255 - i);
    direct.background = (i ^ 0xA5) << 16 | i;
    char expected[64];
    std::snprintf(expected, sizeof expected, " style='color:#%06x;background:#%06x'",
                  direct.foreground, direct.background);
    EXPECT_EQ(attributesOf(direct), expected);
  }
}

TEST(PaletteClasses, NameEveryEntryOnceForColourAndBackground) {
  const std::string rules = paletteClasses();
  for (const char* rule :
       {".f0{color:#000000}", ".f143{color:#afaf5f}", ".f255{color:#eeeeee}",
        ".b100{background:#878700}", ".b15{background:#ffffff}", ".B{font-weight:bold}"})
    EXPECT_NE(rules.find(rule), std::string::npos) << rule;
  size_t count = 0;
  for (char c : rules) count += c == '{';
  EXPECT_EQ(count, 513u);
}

}  // namespace
}  // namespace zuva
