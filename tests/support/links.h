// Oracles over whole links files and whole lines: the plain forms of what the
// tool does while it streams, for tests to hold it against.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "io/line_reader.h"
#include "io/utf8.h"
#include "links/links_reader.h"
#include "links/string_list.h"
#include "page/escape.h"
#include "page/linker.h"
#include "support/bytes.h"
#include "support/reference_utf8.h"
#include "testpage/test_page.h"

namespace zuva {

// The entries of a links file, kept whole: one type for its two lists.
struct LinksEntries {
  StringList ignoreList;
  StringList linkList;
};

// Appends every entry to its list.
class LinksCollector : public LinksVisitor {
 public:
  explicit LinksCollector(LinksEntries& entries) : entries_(entries) {}
  void ignoreEntry(std::string_view entry) override { entries_.ignoreList.append(entry); }
  void linkEntry(std::string_view entry) override { entries_.linkList.append(entry); }

 private:
  LinksEntries& entries_;
};

// Appends the entries of the links file read from `lines` to `entries`.
inline LinksResult collectLinks(LineReader& lines, LinksEntries& entries) {
  LinksCollector collector(entries);
  return readLinks(lines, collector).result;
}

// What the linker needs of `entries`, handed over in the order of a file
// with the ignore section first.
inline DrawableLinks drawableLinks(const LinksEntries& entries) {
  DrawableLinks links(entries.linkList.size());
  for (size_t i = 0; i < entries.ignoreList.size(); ++i) links.ignoreEntry(entries.ignoreList[i]);
  for (size_t i = 0; i < entries.linkList.size(); ++i) links.linkEntry(entries.linkList[i]);
  return links;
}

// Draws a value and returns a copy of the link it selects; the empty string
// when there are no links.
inline std::string pickLink(const DrawableLinks& links, PickSource& source) {
  const uint32_t index = links.picker().pickLink(source);
  return links.drawable().empty() ? std::string() : std::string(links.drawable()[index]);
}

// True when `c`, one picture character, is an ignore entry: one byte, or in
// a UTF-8 picture (`utf8`) one well-formed sequence of 2 to 4 bytes.
inline bool isIgnored(const DrawableLinks& links, bool utf8, std::string_view c) {
  if (c.size() == 1) return links.isIgnored(c[0]);
  return utf8 && c.size() > 1 && c.size() == utf8SequenceAt(c) &&
         links.isIgnoredCodePoint(utf8CodePoint(c.data(), c.size()));
}

// The converted line as a new string; `whole`: the line ends there.
inline std::string linkLine(CharacterLinker& linker, std::string_view line, bool whole = false) {
  StringSink sink;
  PageWriter out(sink);
  linker.linkLine(line, out);
  if (whole) linker.endLine(out);
  out.flush();
  return std::move(sink.bytes);
}

// The conversion of `line` read one byte, one character, put together the
// plain way, a byte at a time, with the links drawn from `draws`: what the
// linker's byte loop must write.
inline std::string plainByteConversion(const LinksEntries& entries, std::string_view line,
                                       PickSource& draws) {
  bool ignored[256] = {};
  for (size_t i = 0; i < entries.ignoreList.size(); ++i)
    if (entries.ignoreList[i].size() == 1)
      ignored[static_cast<unsigned char>(entries.ignoreList[i][0])] = true;
  const StringList& links = entries.linkList;
  std::string converted;
  std::string scratch;
  for (const char c : line) {
    const bool linked = !ignored[static_cast<unsigned char>(c)];
    if (linked) {
      const size_t index = pickIndex(draws.next(), links.size());
      converted += "<a href='";
      if (!links.empty()) converted += addressAttribute(links[index], scratch);
      converted += "'>";
    }
    if (c == ' ')
      converted += "&nbsp;";
    else if (!linked && c == '<')
      converted += "&lt;";
    else if (!linked && c == '&')
      converted += "&amp;";
    else
      converted += c;
    if (linked) converted += "</a>";
  }
  return converted;
}

// The conversion of `line` read as UTF-8, put together the plain way: a
// well-formed sequence of 2 to 4 bytes is one character, written as its
// character reference, every other byte one character as the byte
// conversion writes it; the links drawn from `draws`.
inline std::string plainUtf8Conversion(const LinksEntries& entries, std::string_view line,
                                       PickSource& draws) {
  std::string converted;
  for (size_t i = 0; i < line.size();) {
    uint32_t point = 0;
    const size_t length = reference::wellFormedAt(line, i, &point);
    if (length == 0) {
      converted += plainByteConversion(entries, line.substr(i++, 1), draws);
      continue;
    }
    bool ignored = false;
    for (size_t k = 0; k < entries.ignoreList.size(); ++k)
      ignored = ignored || entries.ignoreList[k] == line.substr(i, length);
    const StringList& links = entries.linkList;
    std::string scratch;
    if (!ignored) {
      const size_t index = pickIndex(draws.next(), links.size());
      converted += "<a href='";
      if (!links.empty()) converted += addressAttribute(links[index], scratch);
      converted += "'>";
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "&#x%X;", static_cast<unsigned>(point));
    converted += hex;
    if (!ignored) converted += "</a>";
    i += length;
  }
  return converted;
}

// A whole line into `line`; false at the end of the input or on a read error.
inline bool readLine(LineReader& lines, std::string& line) {
  line.clear();
  LinePiece piece;
  while (lines.nextPiece(piece)) {
    line.append(piece.bytes.data(), piece.bytes.size());
    if (piece.endsLine) return true;
  }
  return false;
}

// Writes the test page's block of every link in `linkList`, in list
// order.
inline void writeTestPageBody(const StringList& linkList, PageWriter& out, std::string_view lineEnd,
                              bool utf8Text = false) {
  TestPageWriter writer(out, lineEnd, utf8Text);
  for (size_t i = 0; i < linkList.size(); ++i) writer.linkEntry(linkList[i]);
}

}  // namespace zuva
