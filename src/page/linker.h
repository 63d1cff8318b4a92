// Turning picture lines into HTML in which every character that is not
// ignored is a link, each drawn reproducibly from the link list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "links/links_reader.h"
#include "links/string_list.h"
#include "page/page_writer.h"

namespace zuva {

// The pseudo-random source that draws the links. Every run starts from the
// same state, so the same inputs give the same page.
class PickSource {
 public:
  static constexpr uint32_t kInitialState = 1;

  // The next value, from 0 to 32767.
  int next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

  // The one source of the process, set to the initial state at start-up.
  static PickSource& process();

 private:
  uint32_t state_ = kInitialState;
};

// The index of the link that the drawn value `r` selects among `n` links; it
// is below `n` for every r from 0 to 32767.
size_t pickIndex(int r, size_t n);

// What the linker needs of a links file with `linkCount` links in all: the
// one-byte ignore entries, each once, the characters that ignore entries of
// one well-formed UTF-8 sequence of 2 to 4 bytes name, and only the links that some value from
// 0 to 32767 selects (at most 32768, whatever the length of the list), so that
// its memory does not grow with the number of links. Hand it the entries of
// the file in order.
class DrawableLinks : public LinksVisitor {
 public:
  static constexpr size_t kValues = 32768;

  explicit DrawableLinks(size_t linkCount);
  // The same, from whole lists.
  DrawableLinks(const StringList& ignoreList, const StringList& linkList);

  void ignoreEntry(std::string_view entry) override;
  void linkEntry(std::string_view entry) override;

  // True when exactly `linkCount` links have been handed over.
  bool complete() const { return seen_ == linkCount_; }
  // True when the picture character `c`, one byte, is an ignore entry.
  bool ignores(char c) const { return ignored_[static_cast<unsigned char>(c)]; }
  // True when an ignore entry is the UTF-8 sequence of the code point `point`.
  bool ignoresCodePoint(uint32_t point) const {
    return !ignoredPoints_.empty() && (ignoredPoints_[point / 64] >> (point % 64) & 1);
  }
  const StringList& ignoreList() const { return ignoreList_; }
  // The links kept, in list order.
  const StringList& kept() const { return kept_; }
  // For each value, the entry of `kept` it selects (when complete).
  const std::vector<uint32_t>& keptForValue() const { return keptForValue_; }

 private:
  size_t linkCount_;
  size_t seen_ = 0;       // links handed over so far
  size_t nextValue_ = 0;  // the lowest value not yet given its link
  bool ignored_[256] = {};
  // One bit per code point, made when the first such entry comes: however
  // many there are, they cost at most this.
  std::vector<uint64_t> ignoredPoints_;
  StringList ignoreList_;
  StringList kept_;
  // A lookup instead of a multiplication in double precision and a
  // conversion for every linked character (generate, 4 MiB picture: 113
  // million instructions, 136 million without it).
  std::vector<uint32_t> keptForValue_;
};

// Links the characters of picture lines. Refers to the source, which must
// outlive it.
class CharacterLinker {
 public:
  explicit CharacterLinker(DrawableLinks links, PickSource& source = PickSource::process());
  // Copies what it needs of the lists, which it does not change.
  CharacterLinker(const StringList& linkList, const StringList& ignoreList,
                  PickSource& source = PickSource::process());

  // Draws a value and returns a copy of the link it selects; the empty string
  // when there are no links.
  std::string pickLink();

  // Reads the picture as UTF-8 (see io/utf8.h) or, by default, one byte,
  // one character.
  void setUtf8(bool utf8) { utf8_ = utf8; }

  // True when `c`, one picture character, is an entry of the ignore list: a
  // one-byte string, or in a UTF-8 picture one well-formed sequence of 2 to 4
  // bytes.
  bool isIgnored(std::string_view c) const;

  // The converted line as a new string: every character that is not ignored
  // inside "<a href='" + its drawn link (see escape.h) + "'>" and "</a>", a
  // blank as "&nbsp;", in a UTF-8 picture a sequence of 2 to 4 bytes as its
  // numeric character reference, other bytes as they are. `line` has no
  // line end.
  std::string linkLine(std::string_view line);

  // Writes the conversion of `bytes`, a piece of a line, to `out`: the same
  // bytes as linkLine, without holding the whole line. A piece must not end
  // inside a UTF-8 sequence that the rest of the line completes (LineReader's
  // pieces never do).
  void linkPiece(std::string_view bytes, PageWriter& out);

 private:
  template <bool kUtf8>
  void linkCharacters(std::string_view bytes, PageWriter& out);

  bool utf8_ = false;
  DrawableLinks links_;
  PickSource& source_;
  // The opening tag "<a href='" + link + "'>" of every link kept, the link
  // written for the attribute (see escape.h), side by side, and where each
  // one is in openTags_; in the order of links_.kept().
  struct TagSpan {
    size_t begin;
    size_t size;
  };
  std::string openTags_;
  std::vector<TagSpan> tagSpans_;
  size_t longestTag_ = 0;
  // The character references written last, by code point modulo their
  // number: art repeats a few characters, and copying a reference costs less
  // than writing it (generate, 4 MiB of UTF-8 block art: 194 million
  // instructions, 253 million writing each one). Each text is followed by
  // padding, for a fixed-size copy.
  struct Reference {
    uint32_t point = UINT32_MAX;  // none yet
    uint32_t size = 0;
    char text[16] = {};
  };
  Reference references_[64];
};

}  // namespace zuva
