// A second, deliberately plain reading of escape sequences and the colours
// SGR sets, over whole lines, for the fuzz targets and the unit tests to hold
// the streaming reader, applySequence and the page against.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace reference {

inline bool between(char c, int low, int high) {
  const int b = static_cast<unsigned char>(c);
  return b >= low && b <= high;
}

// The length of the escape sequence that starts at `line[i]`, an ESC, or 0
// when it starts none.
inline size_t sequenceAt(const std::string& line, size_t i) {
  const size_t n = line.size();
  if (i + 1 >= n) return 0;
  const char c = line[i + 1];
  size_t length = 0;
  if (c == '[') {
    size_t j = i + 2;
    while (j < n && between(line[j], 0x30, 0x3F)) ++j;
    while (j < n && between(line[j], 0x20, 0x2F)) ++j;
    if (j < n && between(line[j], 0x40, 0x7E)) length = j + 1 - i;
  } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
    for (size_t j = i + 2; j < n; ++j) {
      if (line[j] == '\a') {
        length = j + 1 - i;
        break;
      }
      if (line[j] == '\x1B') {
        if (j + 1 < n && line[j + 1] == '\\') length = j + 2 - i;
        break;
      }
    }
  } else if (between(c, 0x20, 0x2F)) {
    size_t j = i + 2;
    while (j < n && between(line[j], 0x20, 0x2F)) ++j;
    if (j < n && between(line[j], 0x30, 0x7E)) length = j + 1 - i;
  } else if (between(c, 0x30, 0x7E)) {
    length = 2;
  }
  return length <= 4096 ? length : 0;
}

constexpr long kEntry = 0x1000000;  // + an index: that palette entry

struct Style {
  long foreground = -1;  // 0xRRGGBB, kEntry + a palette index, or -1 for the page's own
  long background = -1;
  bool bold = false;
  bool reverse = false;
};

inline long palette(long index) {
  static const long system[16] = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd,
                                  0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00,
                                  0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};
  if (index < 16) return system[index];
  if (index >= 232) {
    const long grey = 8 + 10 * (index - 232);
    return grey * 0x010101;
  }
  const long cube = index - 16;
  const auto level = [](long v) { return v == 0 ? 0 : 55 + 40 * v; };
  return level(cube / 36) * 0x10000 + level(cube / 6 % 6) * 0x100 + level(cube % 6);
}

// The numbers of "a:b:c", empty ones as -1, large ones as a large number.
inline std::vector<long> numbers(const std::string& group) {
  std::vector<long> out(1, -1);
  for (char c : group) {
    if (c == ':') {
      out.push_back(-1);
    } else {
      long& v = out.back();
      v = v < 0 ? c - '0' : (v > 1000000 ? v : v * 10 + (c - '0'));
    }
  }
  return out;
}

inline long orZero(long v) { return v < 0 ? 0 : v; }

// Applies the sequence `s` to `style` when it is SGR.
inline void applySgr(const std::string& s, Style& style) {
  if (s.size() < 3 || s[1] != '[' || s.back() != 'm') return;
  const std::string parameters = s.substr(2, s.size() - 3);
  for (char c : parameters)
    if (!(between(c, '0', '9') || c == ';' || c == ':')) return;
  std::vector<std::vector<long>> groups;
  size_t start = 0;
  while (true) {
    const size_t end = parameters.find(';', start);
    groups.push_back(numbers(parameters.substr(start, end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (size_t i = 0; i < groups.size(); ++i) {
    const std::vector<long>& g = groups[i];
    const long p = orZero(g[0]);
    if (p == 38 || p == 48 || p == 58) {
      long colour = -2;  // none
      if (g.size() > 1) {
        if (g[1] == 5 && g.size() > 2 && orZero(g[2]) < 256) colour = kEntry + orZero(g[2]);
        if (g[1] == 2 && g.size() > 4) {
          const size_t r = g.size() > 5 ? 3 : 2;
          if (orZero(g[r]) < 256 && orZero(g[r + 1]) < 256 && orZero(g[r + 2]) < 256)
            colour = orZero(g[r]) << 16 | orZero(g[r + 1]) << 8 | orZero(g[r + 2]);
        }
      } else if (i + 1 < groups.size() && groups[i + 1][0] == 5) {
        if (i + 2 < groups.size() && orZero(groups[i + 2][0]) < 256)
          colour = kEntry + orZero(groups[i + 2][0]);
        i += 2;
      } else if (i + 1 < groups.size() && groups[i + 1][0] == 2) {
        if (i + 4 < groups.size()) {
          const long r = orZero(groups[i + 2][0]), gr = orZero(groups[i + 3][0]),
                     b = orZero(groups[i + 4][0]);
          if (r < 256 && gr < 256 && b < 256) colour = r << 16 | gr << 8 | b;
        }
        i += 4;
      } else if (i + 1 < groups.size()) {
        i += 1;
      }
      if (colour != -2 && p == 38) style.foreground = colour;
      if (colour != -2 && p == 48) style.background = colour;
      if (p == 58 && g.size() > 1) {
        // "58:..." is one group; nothing of it is shown.
      }
      continue;
    }
    if (p == 0) style = Style();
    if (p == 1) style.bold = true;
    if (p == 22) style.bold = false;
    if (p == 7) style.reverse = true;
    if (p == 27) style.reverse = false;
    if (p >= 30 && p <= 37) style.foreground = kEntry + p - 30;
    if (p >= 90 && p <= 97) style.foreground = kEntry + p - 82;
    if (p >= 40 && p <= 47) style.background = kEntry + p - 40;
    if (p >= 100 && p <= 107) style.background = kEntry + p - 92;
    if (p == 39) style.foreground = -1;
    if (p == 49) style.background = -1;
  }
}

inline std::string hex(long colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06lx", colour);
  return text;
}

// The attributes the page must give the span of `style`: palette colours
// and bold as classes, then direct colours as declarations; empty for the
// page's own.
inline std::string attributes(const Style& style) {
  long foreground = style.foreground, background = style.background;
  if (style.reverse) {
    foreground = style.background < 0 ? kEntry + 15 : style.background;
    background = style.foreground < 0 ? kEntry + 0 : style.foreground;
  }
  std::vector<std::string> classes, declarations;
  if (foreground >= kEntry) classes.push_back("f" + std::to_string(foreground - kEntry));
  if (background >= kEntry) classes.push_back("b" + std::to_string(background - kEntry));
  if (style.bold) classes.push_back("B");
  if (foreground >= 0 && foreground < kEntry) declarations.push_back("color:" + hex(foreground));
  if (background >= 0 && background < kEntry)
    declarations.push_back("background:" + hex(background));
  const auto join = [](const std::vector<std::string>& parts, const char* between) {
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : between) + part;
    return out;
  };
  std::string out;
  if (!classes.empty()) out += " class='" + join(classes, " ") + "'";
  if (!declarations.empty()) out += " style='" + join(declarations, ";") + "'";
  return out;
}

// The rule of palette entry `index`'s class of kind `kind` ("f" or "b"), as
// the page's style sheet must hold it.
inline std::string classRule(const char* kind, long index) {
  return std::string(".") + kind + std::to_string(index) +
         (kind[0] == 'f' ? "{color:" : "{background:") + hex(palette(index)) + "}";
}

}  // namespace reference
