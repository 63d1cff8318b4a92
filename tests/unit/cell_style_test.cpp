#include "page/cell_style.h"

#include <gtest/gtest.h>

#include <string>

namespace zuva {
namespace {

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
// declarations that show the result.
struct SgrCase {
  const char* parameters;
  const char* declarations;
};

const SgrCase kSgrCases[] = {
    {"", ""},
    {"0", ""},
    {"31", "color:#cd0000"},
    {"97", "color:#ffffff"},
    {"42", "background:#00cd00"},
    {"104", "background:#5c5cff"},
    {"1", "font-weight:bold"},
    {"1;22", ""},
    {"1;32", "color:#00cd00;font-weight:bold"},
    {"7", "color:#ffffff;background:#000000"},
    {"31;7", "color:#ffffff;background:#cd0000"},
    {"31;44;7", "color:#0000ee;background:#cd0000"},
    {"7;27", ""},
    {"31;39", ""},
    {"41;49", ""},
    {"31;0;32", "color:#00cd00"},
    {"31;;32", "color:#00cd00"},  // an empty parameter resets
    {"31;", ""},
    {"38;5;208", "color:#ff8700"},
    {"48;5;240", "background:#585858"},
    {"38:5:208", "color:#ff8700"},
    {"38;2;10;20;30", "color:#0a141e"},
    {"38:2:10:20:30", "color:#0a141e"},
    {"38:2::10:20:30", "color:#0a141e"},
    {"38:2:1:10:20:30", "color:#0a141e"},
    {"48;2;255;255;255;1", "background:#ffffff;font-weight:bold"},
    {"38;5;256;1", "font-weight:bold"},      // out of the palette: no change
    {"38;2;1;2;300;1", "font-weight:bold"},  // out of range: no change
    {"38;5", ""},
    {"38;2;1;2", ""},
    {"38;9;1", "font-weight:bold"},  // an unknown kind takes only itself
    {"3;4;5;9;31", "color:#cd0000"},  // italic, underline, blink... ignored
    {"4:3;31", "color:#cd0000"},
    {"58;5;9;32", "color:#00cd00"},  // an underline colour takes its arguments
    {"99999999999;31", "color:#cd0000"},
};

TEST(ApplySequence, SgrSetsTheStyleOfWhatFollows) {
  for (const SgrCase& c : kSgrCases) {
    CellStyle style;
    applySequence(std::string("\x1B[") + c.parameters + "m", style);
    char buffer[kLongestDeclarations];
    EXPECT_EQ(styleDeclarations(style, buffer), c.declarations) << c.parameters;
  }
}

TEST(ApplySequence, OtherSequencesChangeNothing) {
  for (const char* sequence : {"\x1B[?25l", "\x1B[>4;1m", "\x1B[31 m", "\x1B[2J", "\x1B[31H",
                               "\x1B]0;t\a", "\x1B(B", "\x1B" "7"}) {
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
  char buffer[kLongestDeclarations];
  EXPECT_EQ(styleDeclarations(style, buffer), "background:#0000ee;font-weight:bold");
}

}  // namespace
}  // namespace zuva
