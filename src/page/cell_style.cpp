#include "page/cell_style.h"

#include <cassert>
#include <cstring>

#include "page/escape_reader.h"
#include "page/page_writer.h"

namespace zuva {

namespace {

constexpr uint32_t kSystemColours[16] = {
    0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5,
    0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff,
};

constexpr uint32_t kNone = UINT32_MAX;  // a parameter left empty

// One parameter and its sub-parameters ("38:2::255:0:0" is one group): the
// first kKept values, and how many there were.
struct Group {
  static constexpr size_t kKept = 6;
  uint32_t values[kKept];
  size_t count;
};

// Reads SGR parameters one group at a time, without holding them: the
// parameters may be as many as a sequence holds.
class Groups {
 public:
  explicit Groups(std::string_view parameters) : rest_(parameters) {}
  // True when the bytes hold nothing but digits, ";" and ":" (not so in
  // private sequences such as "ESC [ > 4 m").
  static bool wellFormed(std::string_view parameters) {
    for (const char c : parameters)
      if (!((c >= '0' && c <= '9') || c == ';' || c == ':')) return false;
    return true;
  }
  // The next group into `group`; false after the last.
  bool next(Group& group) {
    if (done_) return false;
    group.count = 1;
    group.values[0] = kNone;
    size_t i = 0;
    for (; i < rest_.size() && rest_[i] != ';'; ++i) {
      const char c = rest_[i];
      if (c == ':') {
        if (group.count < Group::kKept) group.values[group.count] = kNone;
        ++group.count;
        continue;
      }
      if (group.count > Group::kKept) continue;
      uint32_t& value = group.values[group.count - 1];
      const auto digit = static_cast<uint32_t>(c - '0');
      // Large numbers stay large and select nothing.
      value = value == kNone ? digit : (value > 100000 ? value : value * 10 + digit);
    }
    if (group.count > Group::kKept) group.count = Group::kKept;
    done_ = i == rest_.size();
    rest_.remove_prefix(done_ ? i : i + 1);
    return true;
  }

 private:
  std::string_view rest_;
  bool done_ = false;
};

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
// follows 38, 48 or 58 in `group`, taking the groups after it from `groups`
// as far as they belong to it.
void extendedColour(const Group& group, Groups& groups, uint32_t& colour) {
  if (group.count > 1) {
    // All in one group: 38:5:n, 38:2:r:g:b or 38:2:cs:r:g:b.
    const uint32_t kind = group.values[1];
    if (kind == 5 && group.count >= 3 && valueOr0(group.values[2]) <= 255) {
      colour = CellStyle::kPalette | valueOr0(group.values[2]);
    } else if (kind == 2 && group.count >= 5) {
      const size_t first = group.count >= 6 ? 3 : 2;
      uint32_t value;
      if (rgb(group.values[first], group.values[first + 1], group.values[first + 2], value))
        colour = value;
    }
    return;
  }
  Group kind;
  if (!groups.next(kind)) return;
  if (kind.values[0] == 5) {
    Group index;
    if (groups.next(index) && valueOr0(index.values[0]) <= 255)
      colour = CellStyle::kPalette | valueOr0(index.values[0]);
  } else if (kind.values[0] == 2) {
    Group r, g, b;
    if (groups.next(r) && groups.next(g) && groups.next(b)) {
      uint32_t value;
      if (rgb(r.values[0], g.values[0], b.values[0], value)) colour = value;
    }
  }
}

// Applies a parameter that takes no arguments.
void applyCode(uint32_t p, CellStyle& style) {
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
    style.foreground = CellStyle::kPalette | (p >= 90 ? p - 90 + 8 : p - 30);
  } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) {
    style.background = CellStyle::kPalette | (p >= 100 ? p - 100 + 8 : p - 40);
  } else if (p == 39) {
    style.foreground = CellStyle::kDefault;
  } else if (p == 49) {
    style.background = CellStyle::kDefault;
  }
}

// The parameters readIndexedColours reads, and nothing after them; false,
// with `style` untouched, for any others, which applySimpleParameters reads.
bool applyIndexedColours(std::string_view parameters, CellStyle& style) {
  const char* const end = parameters.data() + parameters.size();
  CellStyle read = style;
  if (readIndexedColours(parameters.data(), end, read) != end) return false;
  style = read;
  return true;
}

// The parameters of nearly every SGR sequence in text art ("38;5;143",
// "38;5;221;48;5;100", "0"): only digits and ";", few of them. Reads them
// in one pass into a small array and applies them as Groups and
// extendedColour would, at a fraction of their cost (README, speed table).
// False, with `style` untouched, for any other parameters: those take the
// full reading.
bool applySimpleParameters(std::string_view parameters, CellStyle& style) {
  constexpr size_t kMost = 16;
  uint32_t values[kMost];
  size_t n = 0;
  uint32_t value = kNone;
  for (const char c : parameters) {
    if (c == ';') {
      if (n == kMost - 1) return false;
      values[n++] = value;
      value = kNone;
      continue;
    }
    const auto digit = static_cast<uint32_t>(static_cast<unsigned char>(c) - '0');
    if (digit > 9) return false;
    // As Groups::next reads a number: large numbers stay large.
    value = value == kNone ? digit : (value > 100000 ? value : value * 10 + digit);
  }
  values[n++] = value;
  size_t i = 0;
  while (i < n) {
    const uint32_t p = valueOr0(values[i++]);
    if (p != 38 && p != 48 && p != 58) {
      applyCode(p, style);
      continue;
    }
    // An extended colour: its kind, then its index or its red, green and
    // blue; a kind of neither takes only itself, and missing arguments
    // take what is left.
    if (i == n) break;
    const uint32_t kind = values[i++];
    uint32_t colour = kNone;
    if (kind == 5) {
      if (i == n) break;
      const uint32_t index = valueOr0(values[i++]);
      if (index <= 255) colour = CellStyle::kPalette | index;
    } else if (kind == 2) {
      if (n - i < 3) break;
      uint32_t direct;
      if (rgb(values[i], values[i + 1], values[i + 2], direct)) colour = direct;
      i += 3;
    }
    if (colour == kNone) continue;
    if (p == 38) style.foreground = colour;
    if (p == 48) style.background = colour;
  }
  return true;
}

// The texts a span's attributes are made of, for each byte value: its
// decimal digits (a palette index, padded to three bytes) and its two hex
// digits. Copied whole, they cost a fraction of writing them digit by digit.
struct ByteTexts {
  char decimal[256][3] = {};
  uint8_t decimalSize[256] = {};
  char hex[256][2] = {};
  constexpr ByteTexts() {
    constexpr char kHex[] = "0123456789abcdef";
    for (unsigned i = 0; i < 256; ++i) {
      unsigned n = 0;
      if (i >= 100) decimal[i][n++] = static_cast<char>('0' + i / 100);
      if (i >= 10) decimal[i][n++] = static_cast<char>('0' + i / 10 % 10);
      decimal[i][n++] = static_cast<char>('0' + i % 10);
      decimalSize[i] = static_cast<uint8_t>(n);
      hex[i][0] = kHex[i >> 4];
      hex[i][1] = kHex[i & 0xF];
    }
  }
};
constexpr ByteTexts kByteTexts;

char* writeHex(char* to, uint32_t colour) {
  *to++ = '#';
  for (int shift = 16; shift >= 0; shift -= 8) {
    std::memcpy(to, kByteTexts.hex[(colour >> shift) & 0xFF], 2);
    to += 2;
  }
  return to;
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
  const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  if (applyIndexedColours(parameters, style) || applySimpleParameters(parameters, style)) return;
  if (!Groups::wellFormed(parameters)) return;
  Groups groups(parameters);
  Group group;
  while (groups.next(group)) {
    const uint32_t p = valueOr0(group.values[0]);
    if (p == 38) {
      extendedColour(group, groups, style.foreground);
    } else if (p == 48) {
      extendedColour(group, groups, style.background);
    } else if (p == 58) {
      // The underline colour: its arguments are no attributes of their own.
      uint32_t ignored;
      extendedColour(group, groups, ignored);
    } else {
      applyCode(p, style);
    }
  }
}

std::string paletteClasses() {
  std::string rules;
  char hex[8];
  for (const char* kind : {"f", "b"}) {
    for (unsigned index = 0; index < 256; ++index) {
      *writeHex(hex, paletteColour(index)) = '\0';
      rules += '.';
      rules += kind;
      rules += std::to_string(index);
      rules += *kind == 'f' ? "{color:" : "{background:";
      rules += hex;
      rules += '}';
    }
  }
  rules += ".B{font-weight:bold}";
  return rules;
}

char* writeStyleAttributes(char* to, const ShownStyle& shown) {
  const uint32_t foreground = shown.foreground;
  const uint32_t background = shown.background;
  const auto isPalette = [](uint32_t colour) { return (colour & CellStyle::kPalette) != 0; };
  const auto isDirect = [](uint32_t colour) { return colour < CellStyle::kDefault; };
  char* p = to;
  // Classes: a palette colour costs "f143" where its declaration would cost
  // "color:#afaf5f" (see the README's figures).
  if (isPalette(foreground) || isPalette(background) || shown.bold) {
    p = copyText(p, " class='");
    const char* const first = p;
    // Its three bytes fit: a "'" always comes after a name.
    const auto name = [&p, first](char kind, uint32_t index) {
      if (p != first) *p++ = ' ';
      *p++ = kind;
      std::memcpy(p, kByteTexts.decimal[index], 3);
      p += kByteTexts.decimalSize[index];
    };
    if (isPalette(foreground)) name('f', foreground & 0xFF);
    if (isPalette(background)) name('b', background & 0xFF);
    if (shown.bold) {
      if (p != first) *p++ = ' ';
      *p++ = 'B';
    }
    *p++ = '\'';
  }
  if (isDirect(foreground) || isDirect(background)) {
    p = copyText(p, " style='");
    const char* const first = p;
    if (isDirect(foreground)) p = writeHex(copyText(p, "color:"), foreground);
    if (isDirect(background)) {
      if (p != first) *p++ = ';';
      p = writeHex(copyText(p, "background:"), background);
    }
    *p++ = '\'';
  }
  assert(p <= to + kLongestStyleAttributes);
  return p;
}

}  // namespace zuva
