// The colours and weight that SGR sequences give the characters after them,
// as a terminal with xterm's default palette shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zuva {

// The style of the next characters, as the sequences so far have set it.
struct CellStyle {
  static constexpr uint32_t kDefault = 0x1000000;  // the page's own colour
  static constexpr uint32_t kPalette = 0x2000000;  // | an index: that palette entry
  uint32_t foreground = kDefault;                  // 0xRRGGBB, kPalette | index, or kDefault
  uint32_t background = kDefault;
  bool bold = false;
  bool reverse = false;

  bool operator==(const CellStyle& other) const {
    return foreground == other.foreground && background == other.background && bold == other.bold &&
           reverse == other.reverse;
  }
  bool operator!=(const CellStyle& other) const { return !(*this == other); }
};

// The colour of entry `index` (0 to 255) of xterm's default palette: the 16
// system colours, the 6x6x6 cube with levels 0, 95, 135, 175, 215, 255, and
// 24 greys from 8 in steps of 10.
uint32_t paletteColour(unsigned index);

// Applies `sequence`, a whole escape sequence (see escape_reader.h), to
// `style`: SGR (CSI with final "m", no intermediates) changes it, every other
// sequence leaves it as it is. Parameters it does not know, or malformed
// ones, change nothing and end nothing that follows.
void applySequence(std::string_view sequence, CellStyle& style);

// The rules of the classes that styleAttributes names, for the page's
// style sheet: ".fN" the colour and ".bN" the background of palette entry N
// (0 to 255), ".B" bold weight.
std::string paletteClasses();

// The longest text styleAttributes writes.
constexpr size_t kLongestStyleAttributes =
    sizeof(" class='f255 b255 B' style='color:#rrggbb;background:#rrggbb'") - 1;

// The attributes of the element that shows `style` on the page, whose own
// colours are black on its background, written to `buffer`: " class='...'"
// naming the classes of its palette colours and bold weight, then
// " style='...'" with its direct colours; empty for the page's own style.
// Reverse with a default colour shows white on black.
std::string_view styleAttributes(const CellStyle& style, char (&buffer)[kLongestStyleAttributes]);

}  // namespace zuva
