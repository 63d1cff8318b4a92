#include "page/cell_style.h"

#include <cassert>
#include <vector>

#include "page/escape_reader.h"

namespace zuva {

namespace {

constexpr uint32_t kSystemColours[16] = {
    0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5,
    0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff,
};

constexpr uint32_t kNone = UINT32_MAX;  // a parameter left empty

// One parameter and its sub-parameters ("38:2::255:0:0" is one group).
using Group = std::vector<uint32_t>;

// The groups of SGR parameters, or false when the bytes hold anything but
// digits, ";" and ":" (private sequences such as "ESC [ > 4 m").
bool parseGroups(std::string_view parameters, std::vector<Group>& groups) {
  groups.assign(1, Group{kNone});
  for (const char c : parameters) {
    if (c >= '0' && c <= '9') {
      uint32_t& value = groups.back().back();
      const uint32_t digit = static_cast<uint32_t>(c - '0');
      // Large numbers stay large and select nothing.
      value = value == kNone ? digit : (value > 100000 ? value : value * 10 + digit);
    } else if (c == ';') {
      groups.push_back(Group{kNone});
    } else if (c == ':') {
      groups.back().push_back(kNone);
    } else {
      return false;
    }
  }
  return true;
}

uint32_t valueOr0(uint32_t v) { return v == kNone ? 0 : v; }

bool rgb(uint32_t r, uint32_t g, uint32_t b, uint32_t& colour) {
  r = valueOr0(r);
  g = valueOr0(g);
  b = valueOr0(b);
  if (r > 255 || g > 255 || b > 255) return false;
  colour = r << 16 | g << 8 | b;
  return true;
}

// Reads an extended colour ("5;n", "2;r;g;b" or their ":" forms) that
// follows 38 or 48; returns the number of further groups it used.
size_t extendedColour(const std::vector<Group>& groups, size_t at, uint32_t& colour) {
  const Group& group = groups[at];
  if (group.size() > 1) {
    // All in one group: 38:5:n, 38:2:r:g:b or 38:2:cs:r:g:b.
    const uint32_t kind = group[1];
    if (kind == 5 && group.size() >= 3 && valueOr0(group[2]) <= 255) {
      colour = paletteColour(valueOr0(group[2]));
    } else if (kind == 2 && group.size() >= 5) {
      const size_t first = group.size() >= 6 ? 3 : 2;
      uint32_t value;
      if (rgb(group[first], group[first + 1], group[first + 2], value)) colour = value;
    }
    return 0;
  }
  if (at + 1 >= groups.size()) return 0;
  const uint32_t kind = groups[at + 1][0];
  if (kind == 5) {
    if (at + 2 >= groups.size()) return groups.size() - at - 1;
    if (valueOr0(groups[at + 2][0]) <= 255) colour = paletteColour(valueOr0(groups[at + 2][0]));
    return 2;
  }
  if (kind == 2) {
    if (at + 4 >= groups.size()) return groups.size() - at - 1;
    uint32_t value;
    if (rgb(groups[at + 2][0], groups[at + 3][0], groups[at + 4][0], value)) colour = value;
    return 4;
  }
  return 1;
}

void writeHex(std::string& to, uint32_t colour) {
  static constexpr char kHex[] = "0123456789abcdef";
  to += '#';
  for (int shift = 20; shift >= 0; shift -= 4) to += kHex[(colour >> shift) & 0xF];
}

}  // namespace

uint32_t paletteColour(unsigned index) {
  assert(index <= 255);
  if (index < 16) return kSystemColours[index];
  if (index < 232) {
    static constexpr uint32_t kLevels[6] = {0, 95, 135, 175, 215, 255};
    const unsigned cube = index - 16;
    return kLevels[cube / 36] << 16 | kLevels[cube / 6 % 6] << 8 | kLevels[cube % 6];
  }
  const uint32_t grey = 8 + 10 * (index - 232);
  return grey << 16 | grey << 8 | grey;
}

void applySequence(std::string_view sequence, CellStyle& style) {
  if (sequence.size() < 3 || sequence[1] != '[' || sequence.back() != 'm') return;
  thread_local std::vector<Group> groups;
  if (!parseGroups(sequence.substr(2, sequence.size() - 3), groups)) return;
  for (size_t i = 0; i < groups.size(); ++i) {
    const uint32_t p = valueOr0(groups[i][0]);
    if (p == 0) {
      style = CellStyle();
    } else if (p == 1) {
      style.bold = true;
    } else if (p == 22) {
      style.bold = false;
    } else if (p == 7) {
      style.reverse = true;
    } else if (p == 27) {
      style.reverse = false;
    } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
      style.foreground = paletteColour(p >= 90 ? p - 90 + 8 : p - 30);
    } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) {
      style.background = paletteColour(p >= 100 ? p - 100 + 8 : p - 40);
    } else if (p == 39) {
      style.foreground = CellStyle::kDefault;
    } else if (p == 49) {
      style.background = CellStyle::kDefault;
    } else if (p == 38 || p == 48) {
      i += extendedColour(groups, i, p == 38 ? style.foreground : style.background);
    } else if (p == 58 && groups[i].size() == 1) {
      // The underline colour: its arguments are no attributes of their own.
      uint32_t ignored;
      i += extendedColour(groups, i, ignored);
    }
  }
}

std::string styleDeclarations(const CellStyle& style) {
  uint32_t foreground = style.foreground;
  uint32_t background = style.background;
  if (style.reverse) {
    foreground = style.background == CellStyle::kDefault ? 0xffffff : style.background;
    background = style.foreground == CellStyle::kDefault ? 0x000000 : style.foreground;
  }
  std::string out;
  if (foreground != CellStyle::kDefault) {
    out += "color:";
    writeHex(out, foreground);
  }
  if (background != CellStyle::kDefault) {
    if (!out.empty()) out += ';';
    out += "background:";
    writeHex(out, background);
  }
  if (style.bold) {
    if (!out.empty()) out += ';';
    out += "font-weight:bold";
  }
  return out;
}

}  // namespace zuva
