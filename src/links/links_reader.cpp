#include "links/links_reader.h"

#include <string>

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
// counting them and digesting the bytes read.
LinksSummary readEntries(LineReader& lines, LinksVisitor* visitor) {
  LinksCount count;
  ByteDigest digest;
  lines.digestInto(&digest);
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
        return {LinksResult::entryBeforeKeyword, count, digest.value()};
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
      return {LinksResult::entryBeforeKeyword, count, digest.value()};
    } else if (inLinks) {
      ++count.links;
      if (visitor) visitor->linkEntry(line);
    } else {
      ++count.ignoreEntries;
      if (visitor) visitor->ignoreEntry(line);
    }
  }
  if (lines.readError()) return {LinksResult::readError, count, digest.value()};
  return {ignoreSeen && linksSeen ? LinksResult::ok : LinksResult::missingKeyword, count,
          digest.value()};
}

}  // namespace

LinksSummary readLinks(LineReader& lines, LinksVisitor& visitor) {
  return readEntries(lines, &visitor);
}

LinksSummary readLinks(LineReader& lines) { return readEntries(lines, nullptr); }

LinksResult LinksFile::readFirst() {
  LineReader lines(source_);
  Utf8Check utf8;
  lines.checkUtf8Into(&utf8);
  const LinksSummary checked = readLinks(lines);
  count_ = checked.count;
  digest_ = checked.digest;
  // Every later read finds the same content, so this holds for them too.
  utf8_ = utf8.isUtf8();
  return checked.result;
}

LinksResult LinksFile::unchangedSince(const LinksSummary& reread) const {
  // Any other result or content than the first read's: the file changed.
  return reread.result == LinksResult::ok && reread.count == count_ && reread.digest == digest_
             ? LinksResult::ok
             : LinksResult::readError;
}

LinksResult LinksFile::readAgain(LinksVisitor& visitor) {
  if (!source_.rewind()) return LinksResult::readError;
  LineReader lines(source_);
  return unchangedSince(readLinks(lines, visitor));
}

LinksResult LinksFile::checkUnchanged() {
  if (!source_.rewind()) return LinksResult::readError;
  LineReader lines(source_);
  ByteDigest digest;
  lines.digestInto(&digest);
  // The same bytes make the same entries: only the digest is compared.
  std::string_view bytes;
  while (lines.nextBytes(bytes)) {
  }
  return !lines.readError() && digest.value() == digest_ ? LinksResult::ok : LinksResult::readError;
}

}  // namespace zuva
