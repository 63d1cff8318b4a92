// The colours and weight that SGR sequences give the characters after them,
// as a terminal with xterm's default palette shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Reads the parameters chafa writes before every cell of 256-colour art,
// "38;5;n" or "48;5;n" one or more times joined by ";", from `at` on (not
// past `end`) into `style`, and returns where they stop: `end`, or the first
// byte that does not continue them. Null, with `style` untouched, where they
// do not start at `at` or a ";" after them starts nothing they read. An SGR
// sequence whose parameters stop at its final "m" is read here as
// applySequence reads it, so a reader may take such a sequence without
// looking for its end first. Each prefix is compared whole, each index read
// as at most three digits; inline, as a reader takes one before every cell.
inline const char* readIndexedColours(const char* at, const char* end, CellStyle& style) {
  uint32_t foreground = style.foreground;
  uint32_t background = style.background;
  const char* p = at;
  const auto digit = [](char c) {
    return static_cast<uint32_t>(static_cast<unsigned char>(c) - '0');
  };
  while (true) {
    if (end - p < 6 || (p[0] != '3' && p[0] != '4') || std::memcmp(p + 1, "8;5;", 4) != 0)
      return nullptr;
    const bool isForeground = p[0] == '3';
    p += 5;
    uint32_t index = digit(*p++);
    if (index > 9) return nullptr;
    for (int more = 0; more < 2 && p != end && digit(*p) <= 9; ++more)
      index = index * 10 + digit(*p++);
    if (index > 255) return nullptr;
    (isForeground ? foreground : background) = CellStyle::kPalette | index;
    if (p == end || *p != ';') break;
    ++p;
  }
  style.foreground = foreground;
  style.background = background;
  return p;
}

// How a style shows on the page: its colours once reverse has swapped them
// (a default one then shows white on black), and its weight. Two styles show
// alike exactly when these are equal.
struct ShownStyle {
  uint32_t foreground = CellStyle::kDefault;
  uint32_t background = CellStyle::kDefault;
  bool bold = false;

  bool operator==(const ShownStyle& other) const {
    return foreground == other.foreground && background == other.background && bold == other.bold;
  }
  bool operator!=(const ShownStyle& other) const { return !(*this == other); }
};

inline ShownStyle shownStyle(const CellStyle& style) {
  if (!style.reverse) return {style.foreground, style.background, style.bold};
  return {style.background == CellStyle::kDefault ? CellStyle::kPalette | 15 : style.background,
          style.foreground == CellStyle::kDefault ? CellStyle::kPalette | 0 : style.foreground,
          style.bold};
}

// The rules of the classes that writeStyleAttributes names, for the page's
// style sheet: ".fN" the colour and ".bN" the background of palette entry N
// (0 to 255), ".B" bold weight.
std::string paletteClasses();

// The longest text writeStyleAttributes writes.
constexpr size_t kLongestStyleAttributes =
    sizeof(" class='f255 b255 B' style='color:#rrggbb;background:#rrggbb'") - 1;

// Writes to `to`, which has room for kLongestStyleAttributes bytes, the
// attributes of the element that shows `shown` on the page, whose own colours
// are black on its background, and returns their end: " class='...'" naming
// the classes of its palette colours and bold weight, then " style='...'"
// with its direct colours; nothing for the page's own style (ShownStyle()).
// Different ShownStyles get different attributes.
char* writeStyleAttributes(char* to, const ShownStyle& shown);

}  // namespace zuva
