// A plain reading of SGR sequences, for tests to hold applySequence against:
// every parameter split into its group and sub-parameters first, then each
// group applied in turn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "page/cell_style.h"

namespace zuva {

namespace plain_sgr {

// Marks a number with no digits; kept apart from any digit value because numbers caps what digits
// can make far below it.
constexpr uint64_t kEmpty = UINT64_MAX;

inline uint64_t orZero(uint64_t v) { return v == kEmpty ? 0 : v; }

// The numbers of one group ("38:2::1:2:3"), an empty one as kEmpty; large
// ones stay large.
inline std::vector<uint64_t> numbers(std::string_view group) {
  // Starts with one empty number, so an empty group such as the one in "ESC[m" reads as {kEmpty}.
  std::vector<uint64_t> out(1, kEmpty);
  for (const char c : group) {
    if (c == ':') {
      out.push_back(kEmpty);
      continue;
    }
    uint64_t& v = out.back();
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Past 1000000000 the value stops growing, so it cannot overflow into kEmpty yet still fails
    // every range check; "1" then "2" gives 12.
    v = v == kEmpty ? digit : (v > 1000000000 ? v : v * 10 + digit);
  }
  return out;
}

// Empty parts count as 0; any part above 255 gives no colour and leaves `colour` as it was, so (1,
// 2, 3) gives 0x010203.
inline bool colourOf(uint64_t r, uint64_t g, uint64_t b, uint32_t& colour) {
  r = orZero(r);
  g = orZero(g);
  b = orZero(b);
  if (r > 255 || g > 255 || b > 255) return false;
  colour = static_cast<uint32_t>(r << 16 | g << 8 | b);
  return true;
}

}  // namespace plain_sgr

// What applySequence must do to `style` with `sequence`.
inline void plainApplySequence(std::string_view sequence, CellStyle& style) {
  using namespace plain_sgr;
  // Only CSI sequences ending in 'm' are SGR; anything else leaves `style` unchanged.
  if (sequence.size() < 3 || sequence[1] != '[' || sequence.back() != 'm') return;
  const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  // A single other byte, such as '?', makes the whole sequence do nothing.
  for (const char c : parameters)
    if (!((c >= '0' && c <= '9') || c == ';' || c == ':')) return;
  std::vector<std::vector<uint64_t>> groups;
  size_t start = 0;
  while (true) {
    const size_t end = parameters.find(';', start);
    // The last group runs to the end of the parameters; "ESC[m" yields one empty group, read below
    // as 0, a reset.
    groups.push_back(
        numbers(parameters.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  for (size_t i = 0; i < groups.size(); ++i) {
    const std::vector<uint64_t>& g = groups[i];
    const uint64_t p = orZero(g[0]);
    if (p == 38 || p == 48 || p == 58) {
      bool found = false;
      uint32_t colour = 0;
      if (g.size() > 1) {
        if (g[1] == 5 && g.size() > 2 && orZero(g[2]) <= 255) {
          found = true;
          colour = CellStyle::kPalette | static_cast<uint32_t>(orZero(g[2]));
        } else if (g[1] == 2 && g.size() > 4) {
          // "38:2::1:2:3" holds six numbers with an empty colour-space slot, so red is at 3;
          // "38:2:1:2:3" holds five, so red is at 2.
          const size_t r = g.size() > 5 ? 3 : 2;
          found = colourOf(g[r], g[r + 1], g[r + 2], colour);
        }
      } else if (i + 1 < groups.size()) {
        const uint64_t kind = groups[i + 1][0];
        if (kind == 5) {
          if (i + 2 < groups.size() && orZero(groups[i + 2][0]) <= 255) {
            found = true;
            colour = CellStyle::kPalette | static_cast<uint32_t>(orZero(groups[i + 2][0]));
          }
          // The two groups are skipped even when the index is missing or too large.
          i += 2;
        } else if (kind == 2) {
          if (i + 4 < groups.size())
            found = colourOf(groups[i + 2][0], groups[i + 3][0], groups[i + 4][0], colour);
          // Skipping past the last group simply ends the loop.
          i += 4;
        } else {
          i += 1;
        }
      }
      // 58 takes and skips its arguments like 38 and 48 but sets nothing.
      if (found && p == 38) style.foreground = colour;
      if (found && p == 48) style.background = colour;
      continue;
    }
    if (p == 0) style = CellStyle();
    if (p == 1) style.bold = true;
    if (p == 22) style.bold = false;
    if (p == 7) style.reverse = true;
    if (p == 27) style.reverse = false;
    if (p >= 30 && p <= 37) style.foreground = CellStyle::kPalette | static_cast<uint32_t>(p - 30);
    // Bright colours map to palette 8 to 15: 90 - 82 = 8.
    if (p >= 90 && p <= 97) style.foreground = CellStyle::kPalette | static_cast<uint32_t>(p - 82);
    if (p >= 40 && p <= 47) style.background = CellStyle::kPalette | static_cast<uint32_t>(p - 40);
    if (p >= 100 && p <= 107)
      style.background = CellStyle::kPalette | static_cast<uint32_t>(p - 92);
    if (p == 39) style.foreground = CellStyle::kDefault;
    if (p == 49) style.background = CellStyle::kDefault;
  }
}

}  // namespace zuva
