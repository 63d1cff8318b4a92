// A second, deliberately plain reading of UTF-8, for the fuzz targets and the
// unit tests to hold the decoding and the vector checks against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace reference {

// The length of the well-formed UTF-8 sequence of 2 to 4 bytes at `pos`, or
// 0: decoded to its code point (into `decoded`), which must need every byte
// it takes and be neither a surrogate nor above U+10FFFF.
inline size_t wellFormedAt(std::string_view s, size_t pos, uint32_t* decoded = nullptr) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  size_t length;
  uint32_t point;
  uint32_t least;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, point = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, point = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, point = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (pos + length > s.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    point = point << 6 | (byte(pos + i) & 0x3F);
  }
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  if (decoded != nullptr) *decoded = point;
  return length;
}

}  // namespace reference
