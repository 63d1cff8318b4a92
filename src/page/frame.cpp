#include "page/frame.h"

#include <string>

#include "page/cell_style.h"

namespace zuva {

const std::string_view kPageHeader =
    "<html> "
    "<head><style type='text/css'>"
    "a:link {color: #000000; font-family: courier}\t"
    "a:visited {color: #000000; font-family: courier}"
    "a:hover {color: #000000; font-family: courier}"
    "a:active {color: #000000; font-family: courier}"
    "</style></head>\t<body>\t<font face='courier'>";
// DejaVu Sans Mono comes with the browsers of most Linux systems, Menlo with
// macOS, Consolas with Windows. No monospace font that Debian installs with
// its browsers holds braille: "braille cell" takes it from DejaVu Sans, made
// as wide as DejaVu Sans Mono's characters (1233 of 1500 units).
#define ZUVA_GRID_FONTS "DejaVu Sans Mono, braille cell, Noto Sans Mono, Menlo, Consolas, monospace"
#define ZUVA_BRAILLE_FACE                                                                   \
  "@font-face {font-family: braille cell; src: local('DejaVu Sans'), local('DejaVuSans'); " \
  "unicode-range: U+2800-28FF; size-adjust: 82.2%}"
const std::string_view kUtf8PageHeader =
    "<html> "
    "<head><style type='text/css'>"
    "a:link {color: #000000; font-family: " ZUVA_GRID_FONTS "}\t"
    "a:visited {color: #000000; font-family: " ZUVA_GRID_FONTS "}"
    "a:hover {color: #000000; font-family: " ZUVA_GRID_FONTS "}"
    "a:active {color: #000000; font-family: " ZUVA_GRID_FONTS "}" ZUVA_BRAILLE_FACE
    "</style></head>\t<body>\t<font face='" ZUVA_GRID_FONTS "'>";
// Built once: the classes of the palette are made from its colours.
const std::string& colouredPageHeader() {
  static const std::string header =
      "<html> "
      "<head><style type='text/css'>"
      "a:link {color: inherit; text-decoration: none; font-family: " ZUVA_GRID_FONTS "}\t"
      "a:visited {color: inherit; text-decoration: none; font-family: " ZUVA_GRID_FONTS "}"
      "a:hover {color: inherit; text-decoration: none; font-family: " ZUVA_GRID_FONTS "}"
      "a:active {color: inherit; text-decoration: none; font-family: " ZUVA_GRID_FONTS "}"
      ZUVA_BRAILLE_FACE + paletteClasses() +
      "</style></head>\t<body>\t<font face='" ZUVA_GRID_FONTS "'>";
  return header;
}
#undef ZUVA_GRID_FONTS
#undef ZUVA_BRAILLE_FACE

std::string_view pageHeader(bool utf8, bool coloured) {
  if (coloured) return colouredPageHeader();
  return utf8 ? kUtf8PageHeader : kPageHeader;
}

const std::string_view kPageFooterFont = "</font>";
const std::string_view kPageFooterEnd = "</body> </html>";

}  // namespace zuva
