#include "links/links_reader.h"

#include <string>

#include "app/application.h"
#include "app/console.h"
#include "io/utf8.h"

namespace zuva {

namespace {

constexpr size_t kLongestKeyword = 7;  // "#ignore"

// True when `line` is `keyword` (lowercase) in any letter case of "A" to "Z";
// other bytes, those of 128 and above included, must be equal.
bool equalsAsciiLowercase(std::string_view line, std::string_view keyword) {
  if (line.size() != keyword.size()) return false;
  for (size_t i = 0; i < line.size(); ++i)
    if (asciiLower(line[i]) != keyword[i]) return false;
  return true;
}

// Reads the links file, handing its entries to `visitor` when there is one,
// and counting them.
LinksSummary scanLinks(LineReader& lines, LinksVisitor* visitor) {
  LinksCount count;
  bool ignoreSeen = false;
  bool linksSeen = false;
  bool inLinks = false;
  // A line that arrives in several pieces is put together here; the others
  // are used where the reader holds them.
  std::string gathered;
  bool gathering = false;
  LinePiece piece;
  while (lines.nextPiece(piece)) {
    std::string_view line = piece.bytes;
    if (gathering || !piece.endsLine) {
      if (!gathering) gathered.clear();
      // A line longer than any keyword is an entry; only a visitor needs
      // more of it than that, and before the first keyword it is wrong
      // already.
      if (visitor || gathered.size() <= kLongestKeyword)
        gathered.append(piece.bytes.data(), piece.bytes.size());
      if (!ignoreSeen && !linksSeen && gathered.size() > kLongestKeyword)
        return {LinksResult::entryBeforeKeyword, count};
      gathering = !piece.endsLine;
      if (gathering) continue;
      line = gathered;
    }
    if (line.empty()) continue;
    // Most lines are entries: only a short one starting with "#" is compared.
    const bool mayBeKeyword = line.size() <= kLongestKeyword && line[0] == '#';
    if (mayBeKeyword && equalsAsciiLowercase(line, "#ignore")) {
      inLinks = false;
      ignoreSeen = true;
    } else if (mayBeKeyword && equalsAsciiLowercase(line, "#links")) {
      inLinks = true;
      linksSeen = true;
    } else if (!ignoreSeen && !linksSeen) {
      return {LinksResult::entryBeforeKeyword, count};
    } else if (inLinks) {
      ++count.links;
      if (visitor) visitor->linkEntry(line);
    } else {
      ++count.ignoreEntries;
      if (visitor) visitor->ignoreEntry(line);
    }
  }
  if (lines.readError()) return {LinksResult::readError, count};
  return {ignoreSeen && linksSeen ? LinksResult::ok : LinksResult::missingKeyword, count};
}

}  // namespace

LinksSummary readLinks(LineReader& lines, LinksVisitor& visitor) {
  return scanLinks(lines, &visitor);
}

LinksSummary checkLinks(LineReader& lines) { return scanLinks(lines, nullptr); }

LinksResult LinksFile::check() {
  LineReader lines(source_);
  const LinksSummary checked = checkLinks(lines);
  count_ = checked.count;
  return checked.result;
}

LinksResult LinksFile::read(LinksVisitor& visitor) {
  if (!source_.rewind()) return LinksResult::readError;
  LineReader lines(source_);
  const LinksSummary reread = readLinks(lines, visitor);
  // Any other result, or other numbers, than the check's: the file changed.
  if (reread.result != LinksResult::ok || !(reread.count == count_)) return LinksResult::readError;
  return LinksResult::ok;
}

bool LinksFile::isUtf8() {
  if (!source_.rewind()) return false;
  LineReader lines(source_);
  return contentIsUtf8(lines);
}

// The part of both page commands that reads the links file the first time.
void Application::readLinksFile(LinksFile& links) {
  switch (links.check()) {
    case LinksResult::ok:
      printLine("read link file successfuly");
      return;
    case LinksResult::entryBeforeKeyword:
      fatalStop(Failure::entryBeforeKeyword);
    case LinksResult::missingKeyword:
      fatalStop(Failure::missingKeyword);
    case LinksResult::readError:
      fatalStop(Failure::cannotRead, linksPath);
  }
}

}  // namespace zuva
