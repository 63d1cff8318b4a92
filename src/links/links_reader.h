// The links file: which picture characters stay plain and where links point.
//
// Format: a "#ignore" line starts the ignore section, a "#links" line the
// links section (keywords in any letter case, as the whole line). Every other
// non-empty line is an entry of the current section, stored exactly as
// written. Sections may repeat and come in any order; both must appear, and
// no entry may come before the first keyword.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/bytes.h"
#include "io/line_reader.h"

namespace zuva {

enum class LinksResult {
  ok,
  entryBeforeKeyword,  // an entry came before any keyword; reading stopped there
  missingKeyword,      // the input ended without both keywords
  readError,           // the source failed, or gave other entries than before
};

// Receives the entries of a links file in file order, as they are read.
class LinksVisitor {
 public:
  virtual ~LinksVisitor() = default;
  // `entry` is valid only during the call.
  virtual void ignoreEntry(std::string_view entry) = 0;
  virtual void linkEntry(std::string_view entry) = 0;
};

// How many entries each section of a links file has.
struct LinksCount {
  size_t ignoreEntries = 0;
  size_t links = 0;
  bool operator==(const LinksCount& other) const {
    return ignoreEntries == other.ignoreEntries && links == other.links;
  }
};

// What a read of a links file found: the result, the entries counted (when
// ok, all of them), and the digest of the content read (ByteDigest).
struct LinksSummary {
  LinksResult result;
  LinksCount count;
  uint64_t digest;
};

// Reads the links file from `lines`, handing every entry to `visitor`. On an
// error the entries before it have been handed over already.
LinksSummary readLinks(LineReader& lines, LinksVisitor& visitor);

// Reads the links file from `lines` as `readLinks` does, only counting the
// entries: a long entry is not gathered whole.
LinksSummary readLinks(LineReader& lines);

// A links file that a command reads more than once: first to check it and
// count its entries, then again from its start as often as needed, each
// later read finding the content the first one found, byte for byte (a
// digest of it is compared). Refers to `source`, which must outlive it.
class LinksFile {
 public:
  // `rereadable`: `source` gives the same bytes again after its `rewind`
  // (unless the file changes meanwhile); anything else is kept while it is
  // first read and replayed from memory.
  LinksFile(ByteSource& source, bool rereadable) : source_(source, rereadable) {}

  // The first read, from the source's current position: whether the file
  // is a links file, how many entries it has, and whether it is UTF-8.
  LinksResult readFirst();
  // After a successful first read: how many entries each section has.
  const LinksCount& count() const { return count_; }
  // After a successful first read: whether the content is UTF-8 (io/utf8.h).
  bool isUtf8() const { return utf8_; }
  // Reads the file again from its start, handing every entry to `visitor`;
  // readError when it cannot go back, its read fails, or it finds other
  // content than the first read did (the file changed). The entries are
  // handed over before that is known.
  LinksResult readAgain(LinksVisitor& visitor);
  // Reads the file again from its start as `readAgain` does, only to learn
  // whether it still holds what the first read found: its lines are not
  // looked at.
  LinksResult checkUnchanged();

 private:
  LinksResult unchangedSince(const LinksSummary& reread) const;

  ReplaySource source_;
  LinksCount count_;
  uint64_t digest_ = 0;
  bool utf8_ = false;
};

}  // namespace zuva
