// Checks the streamed page body against one built a line at a time, and
// checks by parsing that every character that is not ignored sits inside
// exactly one link and every ignored one outside any, and that every href,
// read back as a browser reads a quoted attribute, is the drawn address as a
// browser must get it: empty when it would run script, its UTF-8 sequences
// percent-encoded. No href may read as a script address, and none may hold a
// well-formed UTF-8 sequence of its own. A picture whose content is
// well-formed UTF-8 with a sequence of 2 to 4 bytes must be read as UTF-8 and
// no other: the characters read back from the page (character references
// decoded and encoded again, "&nbsp;", bytes) must be the picture's, one
// character per sequence there and one per byte otherwise. Escape
// sequences, read by a plain reading of their rules, are no characters: a
// picture that holds one is coloured, and then every character stands in a
// span whose style is what the SGR sequences before it set (none for the
// page's own), and no span crosses a line's end; the header of a coloured
// page holds the class of every palette entry. Each vector check of UTF-8 is
// held against the plain reading of the picture's bytes, and the body of a
// picture without escape sequences against its plain conversion a character
// at a time, read one byte, one character or as UTF-8.
// Input: one byte of buffer sizes, one byte L (its top bit: the picture can
// be read only once), L bytes of links file, then the picture.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/line_reader.h"
#include "io/utf8.h"
#include "links/links_reader.h"
#include "page/frame.h"
#include "page/linker.h"
#include "page/page_body.h"
#include "page/page_writer.h"
#include "page/picture_text.h"
#include "reference_lines.h"
#include "support/bytes.h"
#include "support/links.h"
#include "support/reference_escapes.h"
#include "support/reference_utf8.h"

namespace {

using reference::wellFormedAt;

void check(bool ok) {
  if (!ok) std::abort();
}

bool ignoredIn(const zuva::StringList& ignoreList, std::string_view character) {
  for (size_t i = 0; i < ignoreList.size(); ++i)
    if (ignoreList[i] == character) return true;
  return false;
}

// Expects `what` at `pos` in `text` and steps over it.
void expectAt(const std::string& text, size_t& pos, std::string_view what) {
  check(text.compare(pos, what.size(), what) == 0);
  pos += what.size();
}

// Reads the attribute value at `pos` up to its closing "'" and steps over
// it, undoing exactly the two replacements an address gets there. Any other
// "&" or a "'" inside the value would read back differently, so neither may
// be left.
std::string readAttributeValue(const std::string& text, size_t& pos) {
  const size_t end = text.find('\'', pos);
  check(end != std::string::npos);
  std::string value;
  while (pos < end) {
    if (text[pos] != '&') {
      value += text[pos++];
    } else if (text.compare(pos, 5, "&amp;") == 0) {
      value += '&';
      pos += 5;
    } else {
      check(text.compare(pos, 5, "&#39;") == 0);
      value += '\'';
      pos += 5;
    }
  }
  ++pos;
  return value;
}

// What a browser takes for the scheme test: leading bytes up to 0x20 gone,
// tabs and line breaks gone, ASCII letters in lowercase.
bool readsAsScript(std::string_view address) {
  size_t start = 0;
  while (start < address.size() && static_cast<unsigned char>(address[start]) <= 0x20) ++start;
  std::string seen;
  for (char c : address.substr(start)) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    seen += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return seen.rfind("javascript:", 0) == 0 || seen.rfind("vbscript:", 0) == 0;
}

// The address as it must reach the browser.
std::string expectedHref(std::string_view address) {
  if (readsAsScript(address)) return std::string();
  std::string href;
  for (size_t i = 0; i < address.size();) {
    const size_t length = wellFormedAt(address, i);
    if (length == 0) {
      href += address[i++];
      continue;
    }
    for (const size_t end = i + length; i < end; ++i) {
      static const char hex[] = "0123456789ABCDEF";
      const auto b = static_cast<unsigned char>(address[i]);
      href += '%';
      href += hex[b / 16];
      href += hex[b % 16];
    }
  }
  return href;
}

bool holdsWellFormed(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (wellFormedAt(s, i) != 0) return true;
  return false;
}

// The UTF-8 bytes of `point`, encoded the plain way.
std::string encode(uint32_t point) {
  std::string out;
  if (point < 0x800) {
    out += static_cast<char>(0xC0 | point >> 6);
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | point >> 12);
    out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | point >> 18);
    out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
  }
  out += static_cast<char>(0x80 | (point & 0x3F));
  return out;
}

// Reads "&#x" HEX ";" at `pos` as a browser does and steps over it: the code
// point it names. Uppercase digits, no leading zero.
uint32_t readReference(const std::string& text, size_t& pos) {
  check(text.compare(pos, 3, "&#x") == 0);
  pos += 3;
  uint32_t point = 0;
  const size_t start = pos;
  for (; pos < text.size() && text[pos] != ';'; ++pos) {
    const char c = text[pos];
    check((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    check(pos - start < 6);
    point = point * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
  }
  check(pos < text.size() && pos > start && text[start] != '0');
  ++pos;
  return point;
}

// The rule, read plainly: every byte of the content is below 128 or in a
// well-formed sequence, and there is at least one sequence.
bool isUtf8Content(const std::vector<std::string>& lines) {
  bool sequence = false;
  for (const std::string& line : lines) {
    for (size_t i = 0; i < line.size();) {
      if (static_cast<unsigned char>(line[i]) < 0x80) {
        ++i;
        continue;
      }
      const size_t length = wellFormedAt(line, i);
      if (length == 0) return false;
      sequence = true;
      i += length;
    }
  }
  return sequence;
}

// The vector checks of UTF-8 against a plain reading of the picture's bytes:
// each stops where a character begins, never past the first one that breaks
// the rules or is cut short, at most 34 bytes before it or the end, and sees
// a sequence exactly when one lies before where it stops.
void checkVectorUtf8(std::string_view bytes) {
  size_t plainEnd = 0;
  while (plainEnd < bytes.size()) {
    if (static_cast<unsigned char>(bytes[plainEnd]) < 0x80) {
      ++plainEnd;
    } else if (const size_t length = wellFormedAt(bytes, plainEnd)) {
      plainEnd += length;
    } else {
      break;
    }
  }
  std::vector<size_t (*)(std::string_view, bool&)> checks = {zuva::utf8WellFormedStart};
#if ZUVA_UTF8_SSE2
  checks.push_back(zuva::utf8WellFormedStartSse2);
#endif
#if ZUVA_UTF8_AVX2
  if (zuva::cpuHasAvx2()) checks.push_back(zuva::utf8WellFormedStartAvx2);
#endif
  for (const auto find : checks) {
    bool multibyte = false;
    const size_t end = find(bytes, multibyte);
    check(end <= plainEnd && end + 34 >= plainEnd);
    check(end == plainEnd || static_cast<unsigned char>(bytes[end]) < 0x80 ||
          wellFormedAt(bytes, end) > 0);
    bool high = false;
    for (size_t i = 0; i < end; ++i) high = high || static_cast<unsigned char>(bytes[i]) >= 0x80;
    check(multibyte == high);
  }
}

bool inList(const zuva::StringList& list, std::string_view entry) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == entry) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const SmallSizes sizes = smallSizes(data[0]);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const bool readOnce = (data[1] & 0x80) != 0;
  const size_t linksSize = (data[1] & 0x7F) < rest.size() ? (data[1] & 0x7F) : rest.size();
  const std::string links(rest.substr(0, linksSize));
  const std::string picture(rest.substr(linksSize));

  zuva::LinksEntries file;
  const zuva::StringList& ignoreList = file.ignoreList;
  const zuva::StringList& linkList = file.linkList;
  zuva::StringSource linksSource(links);
  zuva::LineReader linksLines(linksSource, 64);
  zuva::collectLinks(linksLines, file);
  const zuva::DrawableLinks drawable = zuva::drawableLinks(file);

  // Lines split at line ends: the content's sequences never cross them, so
  // the rule over the lines is the rule over the content.
  const std::vector<std::string> lines = referenceLines(picture);
  const bool utf8 = isUtf8Content(lines);
  checkVectorUtf8(picture);
  bool coloured = false;
  for (const std::string& line : lines)
    for (size_t i = 0; i < line.size(); ++i)
      coloured = coloured || (line[i] == '\x1B' && reference::sequenceAt(line, i) > 0);

  zuva::StringSource pictureSource(picture, sizes.chunk);
  zuva::PictureText pictureText(pictureSource, !readOnce);
  check(pictureText.isUtf8() == utf8);
  check(pictureText.isColoured() == coloured);
  const std::string_view header = zuva::pageHeader(utf8, coloured);
  for (long index : {0L, 15L, 16L, 143L, 231L, 232L, 255L})
    for (const char* kind : {"f", "b"})
      check((header.find(reference::classRule(kind, index)) != std::string_view::npos) == coloured);

  // Each pass copies the linker (building its tables is the slow part) and
  // starts its pick source afresh.
  zuva::PickSource picks(zuva::PickSource::kInitialState);
  zuva::CharacterLinker fresh(drawable, picks);
  fresh.setUtf8(utf8);
  fresh.setEscapes(coloured   ? zuva::CharacterLinker::Escapes::coloured
                   : readOnce ? zuva::CharacterLinker::Escapes::dropped
                              : zuva::CharacterLinker::Escapes::none);

  // Streamed, in small pieces at both ends.
  zuva::CharacterLinker linker = fresh;
  zuva::LineReader pictureLines(pictureText, sizes.readerBuffer);
  zuva::StringSink sink;
  zuva::PageWriter out(sink, sizes.writerCapacity);
  zuva::writePageBody(pictureLines, linker, out, "\n");
  check(out.flush());
  check(!pictureLines.readError());

  // One whole line at a time.
  picks = zuva::PickSource(zuva::PickSource::kInitialState);
  zuva::CharacterLinker lineLinker = fresh;
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += "<br>\n";
    joined += zuva::linkLine(lineLinker, lines[i], true);
  }
  check(sink.bytes == joined);

  if (picture.find('\x1B') == std::string::npos) {
    picks = zuva::PickSource(zuva::PickSource::kInitialState);
    std::string plain;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) plain += "<br>\n";
      plain += utf8 ? zuva::plainUtf8Conversion(file, lines[i], picks)
                    : zuva::plainByteConversion(file, lines[i], picks);
    }
    check(sink.bytes == plain);
  }

  // Parse: walk the picture characters and find each in the output, drawing
  // the link it must carry from a fresh start of the source.
  picks = zuva::PickSource(zuva::PickSource::kInitialState);
  const std::string& body = sink.bytes;
  size_t pos = 0;
  reference::Style style;
  std::string span;  // the attributes of the open span
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) expectAt(body, pos, "<br>\n");
    const std::string& line = lines[i];
    for (size_t at = 0; at < line.size();) {
      if (line[at] == '\x1B') {
        if (const size_t sequence = reference::sequenceAt(line, at)) {
          reference::applySgr(line.substr(at, sequence), style);
          at += sequence;
          continue;
        }
      }
      const std::string wanted = reference::attributes(style);
      if (wanted != span) {
        if (!span.empty()) expectAt(body, pos, "</span>");
        if (!wanted.empty()) {
          expectAt(body, pos, "<span");
          expectAt(body, pos, wanted);
          expectAt(body, pos, ">");
        }
        span = wanted;
      }
      const size_t length = utf8 ? wellFormedAt(line, at) : 0;
      const std::string_view character(line.data() + at, length > 0 ? length : 1);
      at += character.size();
      const char c = character[0];
      const bool ignored = ignoredIn(ignoreList, character);
      check(ignored == zuva::isIgnored(drawable, utf8, character));
      if (!ignored) {
        expectAt(body, pos, "<a href='");
        const std::string href = readAttributeValue(body, pos);
        const std::string address = zuva::pickLink(drawable, picks);
        check(href == expectedHref(address));
        check(!readsAsScript(href));
        check(!holdsWellFormed(href));
        check(linkList.empty() ? address.empty() : inList(linkList, address));
        expectAt(body, pos, ">");
      }
      if (length > 0)
        check(encode(readReference(body, pos)) == character);
      else if (c == ' ')
        expectAt(body, pos, "&nbsp;");
      else if (ignored && c == '<')
        expectAt(body, pos, "&lt;");
      else if (ignored && c == '&')
        expectAt(body, pos, "&amp;");
      else
        expectAt(body, pos, std::string_view(&c, 1));
      if (!ignored) expectAt(body, pos, "</a>");
    }
    if (!span.empty()) expectAt(body, pos, "</span>");
    span.clear();
  }
  check(pos == body.size());
  return 0;
}
