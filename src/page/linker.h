// Turning picture lines into HTML in which every character that is not
// ignored is a link, each drawn reproducibly from the link list.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "links/links_reader.h"
#include "links/string_list.h"
#include "page/cell_style.h"
#include "page/escape_reader.h"
#include "page/page_writer.h"

namespace zuva {

// The pseudo-random source that draws the links. Every run starts it from
// kInitialState, so the same inputs give the same page.
class PickSource {
 public:
  static constexpr uint32_t kInitialState = 1;

  explicit PickSource(uint32_t state) : state_(state) {}

  // The next value, from 0 to 32767.
  int next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_;
};

// The index of the link that the drawn value `r` selects among `n` links; it
// is below `n` for every r from 0 to 32767.
size_t pickIndex(int r, size_t n);

// What the linker needs of a links file with `linkCount` links in all: the
// one-byte ignore entries, each once, the characters that ignore entries of
// one well-formed UTF-8 sequence of 2 to 4 bytes name, and only the links that
// some value from 0 to 32767 selects (at most 32768, whatever the length of
// the list), so that its memory does not grow with the number of links. Hand
// it the entries of the file in order.
class DrawableLinks : public LinksVisitor {
 public:
  static constexpr size_t kValues = 32768;

  explicit DrawableLinks(size_t linkCount);

  void ignoreEntry(std::string_view entry) override;
  void linkEntry(std::string_view entry) override;

  // True when exactly `linkCount` links have been handed over.
  bool complete() const { return seen_ == linkCount_; }
  // True when the picture character `c`, one byte, is an ignore entry.
  bool isIgnored(char c) const { return ignored_[static_cast<unsigned char>(c)]; }
  // True when an ignore entry is the UTF-8 sequence of the code point `point`.
  bool isIgnoredCodePoint(uint32_t point) const {
    return !ignoredPoints_.empty() && (ignoredPoints_[point / 64] >> (point % 64) & 1);
  }
  // The links that some value selects, in list order.
  const StringList& drawable() const { return drawable_; }
  // Picks the links. A hot loop keeps it in a local, where it stays in a
  // register however many bytes the loop writes.
  class Picker {
   public:
    explicit Picker(uint64_t multiplier) : multiplier_(multiplier) {}
    // The entry of `drawable` that the value `r`, from 0 to 32767, selects
    // (when complete and not empty; 0 otherwise).
    uint32_t linkFor(int r) const {
      assert(r >= 0 && r < static_cast<int>(kValues));
      return static_cast<uint32_t>(static_cast<uint64_t>(r) * multiplier_ >> kMultiplierShift);
    }
    // Draws a value from `source` and returns the entry of `drawable` it
    // selects; a value is drawn on every call, also without links (then 0).
    uint32_t pickLink(PickSource& source) const { return linkFor(source.next()); }

   private:
    uint64_t multiplier_;
  };
  Picker picker() const { return Picker(complete() ? multiplier_ : 0); }

 private:
  size_t linkCount_;
  size_t seen_ = 0;       // links handed over so far
  size_t nextValue_ = 0;  // the lowest value not yet given its link
  bool ignored_[256] = {};
  // One bit per code point, made when the first such entry comes: however
  // many there are, they cost at most this.
  std::vector<uint64_t> ignoredPoints_;
  StringList drawable_;
  // The entry of `drawable` that a value selects is the value times this,
  // shifted right by kMultiplierShift: an exact form of pickIndex's rule in
  // integers, which costs less than its arithmetic in double precision or a
  // table of 32768 entries (README, speed table).
  static constexpr unsigned kMultiplierShift = 30;
  uint64_t multiplier_;
};

// Links the characters of picture lines, drawing from `source`, which must
// outlive it: the run owns the one source of its draws.
class CharacterLinker {
 public:
  CharacterLinker(DrawableLinks links, PickSource& source);

  // Reads the picture as UTF-8 (see io/utf8.h) or, by default, one byte,
  // one character.
  void setUtf8(bool utf8) { utf8_ = utf8; }

  // What becomes of escape sequences (see escape_reader.h) in the picture.
  enum class Escapes {
    none,     // the picture holds none: each byte is read as a character
    dropped,  // each is dropped: it takes no column and draws no link
    coloured  // each is dropped, and SGR sequences colour what follows
  };
  void setEscapes(Escapes escapes) { escapes_ = escapes; }

  // Writes the conversion of `bytes`, a line or a piece of one (without its
  // line end), to `out`: every character that is not ignored inside
  // "<a href='" + its drawn link (see escape.h) + "'>" and "</a>", a blank as
  // "&nbsp;", in a UTF-8 picture a sequence of 2 to 4 bytes as its numeric
  // character reference, other bytes as they are. A piece must not end inside
  // a UTF-8 sequence that the rest of the line completes (LineReader's pieces
  // never do); then the pieces of a line give the bytes the whole line gives.
  // An ignored "<" is written "&lt;", an ignored "&" "&amp;". Unless escapes
  // are `none`, escape sequences are no characters, and with `coloured` each
  // run of characters whose style is not the page's own is written inside
  // "<span" + its attributes (see cell_style.h) + ">" and "</span>".
  void linkLine(std::string_view bytes, PageWriter& out) {
    if (escapes_ == Escapes::none)
      linkCharacters(bytes, out);
    else
      linkEscapedLine(bytes, out);
  }
  // Ends the current line: a sequence it cut short is characters, and no
  // span stays open past it. Call it after the last piece of every line.
  void endLine(PageWriter& out) {
    if (escapes_ != Escapes::none) endEscapedLine(out);
  }

 private:
  void linkEscapedLine(std::string_view bytes, PageWriter& out);
  void endEscapedLine(PageWriter& out);
  // Links a run of characters in the loop made for this picture and links.
  void linkCharacters(std::string_view bytes, PageWriter& out);
  // The UTF-8 reading's loop: chunks of up to kUtf8Chunk bytes, each linked
  // with or without a branch on whether a character is linked, whichever the
  // picture calls for (README, speed table).
  void linkUtf8Characters(std::string_view bytes, PageWriter& out);
  struct Utf8Chunk {
    size_t size = 0;        // bytes linked
    size_t characters = 0;  // characters linked, where counted
    // Of those, how many were linked where the one before in the chunk was
    // not, or not where it was, and as long as the one before.
    size_t switches = 0;
  };
  // Links the characters that start in the first `count` bytes of `bytes` at
  // `end`, which it moves past them, without a branch on whether each is
  // linked; counts them and their switches where `kCounted`.
  template <bool kCounted>
  Utf8Chunk linkUtf8Branchless(std::string_view bytes, size_t count, char*& end);
  // The same with the branch, uncounted; returns the bytes linked.
  size_t linkUtf8Branchy(std::string_view bytes, size_t count, char*& end);
  struct TagSpan;
  // What the loops that link a character at a time keep in locals: a store
  // to the page could change any member, for all the compiler knows.
  struct Drawing {
    const char* tags;
    const TagSpan* tagSpans;
    DrawableLinks::Picker picker;
    PickSource source;  // the run's source, handed back when the loop ends

    // The tag of the link drawn from `from`.
    const TagSpan& drawTag(PickSource& from) const { return tagSpans[picker.pickLink(from)]; }
    // Draws a link and copies its tag to `p`; returns the end of the tag.
    char* copyDrawnTag(char* p) {
      const TagSpan& tag = drawTag(source);
      return copyPadded(p, tags + tag.begin, tag.size);
    }
  };
  Drawing drawing() const { return {openTags_.data(), tagSpans_.data(), links_.picker(), source_}; }
  // Writes the characters that start in the first `count` bytes of `bytes`
  // to `p`, with the branch on whether each is linked, drawing from
  // `drawing`; moves `p` past them and returns the bytes linked.
  size_t linkUtf8Run(std::string_view bytes, size_t count, char*& p, Drawing& drawing);
  static constexpr size_t kUtf8Chunk = 256;
  // Chunks linked in the form the last count chose before the next count.
  static constexpr size_t kChunksBetweenCounts = 16;
  bool branchless_ = true;        // the form the last count chose
  size_t chunksBeforeCount_ = 0;  // 0: the next chunk counts
  // The loop for one byte, one character: a block of bytes classified at
  // once, then its runs written without a branch on each byte's class.
  void linkByteCharacters(std::string_view bytes, PageWriter& out);
  // Writes the `size` bytes at `block` (at most kByteBlock, followed by
  // kByteBlockPadding readable bytes) to `p`, which has room for them at
  // their longest; returns the new end.
  char* linkByteBlock(const char* block, size_t size, char* p);
  void linkText(std::string_view bytes, PageWriter& out);
  void applyStyle(std::string_view sequence);
  // Reads and applies the sequence that starts at `at` (an ESC), not past
  // `end`, where it is one that colour art writes before every cell; returns
  // its end, or null to leave it to the escape reader.
  const char* takeIndexedSequence(const char* at, const char* end);
  // Takes colour art's cells from the start of `bytes` (an ESC) for the
  // escape reader: see takeCells in escape_reader.h.
  size_t takeCells(std::string_view bytes, PageWriter& out);
  // Writes to `p` what ends the open span and opens the current style's,
  // where that shows otherwise; returns the new end.
  char* writeSpanSwitch(char* p);
  void closeSpan(PageWriter& out);
  // What the escape reader hands on, for one line piece.
  struct Visitor {
    CharacterLinker& linker;
    PageWriter& out;
    void text(std::string_view bytes) { linker.linkText(bytes, out); }
    void sequence(std::string_view bytes) { linker.applyStyle(bytes); }
    size_t takeCells(std::string_view bytes) { return linker.takeCells(bytes, out); }
  };

  bool utf8_ = false;
  Escapes escapes_ = Escapes::none;
  EscapeReader escapeReader_;
  CellStyle style_;                                    // what the sequences so far have set
  bool styleChanged_ = false;                          // since the open span was chosen
  ShownStyle spanStyle_;                               // of the open span; ShownStyle(): none is
  DrawableLinks links_;
  PickSource& source_;
  // The opening tag "<a href='" + link + "'>" of every link kept, the link
  // written for the attribute (see escape.h), side by side, and where each
  // one is in openTags_; in the order of links_.drawable().
  struct TagSpan {
    size_t begin;
    size_t size;
  };
  std::string openTags_;
  std::vector<TagSpan> tagSpans_;
  size_t longestTag_ = 0;
  // The most a character adds to a page, its tag included, with what the
  // loops' fixed-size copies may write past it: a room for n characters is
  // n times this.
  size_t widestCharacter() const;
  // What the UTF-8 loop writes for a character, padded for a fixed-size
  // copy, and whether it is linked (1) or not (0).
  struct CharacterText {
    char text[16] = {};
    uint32_t size = 0;
    uint32_t linked = 0;
  };
  // The character references written last, by code point modulo their
  // number: art repeats a few characters, and copying a reference costs less
  // than writing it (README, speed table). Each is found by its sequence's
  // bytes, which were found well-formed when it was written: a sequence met
  // again is neither checked nor decoded again.
  struct Reference {
    uint32_t bytes = 0;  // the sequence's, the first in the lowest byte; none yet
    CharacterText text;
  };
  Reference references_[64];
  // The text of the character at the start of the `size` bytes at `at` (at
  // least 1), its length in `length`.
  const CharacterText& utf8CharacterAt(const char* at, size_t size, size_t& length);
  // The text of the character that the well-formed sequence of 2 to 4 bytes
  // at the start of the `size` bytes at `at` is, its length in `length`; or
  // null where none is.
  const CharacterText* sequenceText(const char* at, size_t size, size_t& length);
  // The same, for a sequence that references_ does not hold: checked,
  // decoded and put there.
  const CharacterText* newSequenceText(const char* at, size_t size, size_t& length);
  // The UTF-8 loop's text of a character of one byte, and of a byte that
  // begins no well-formed sequence.
  CharacterText utf8ByteTexts_[256];
  // What each byte becomes, for the byte loop: `linked` is its text and
  // "</a>" when linked, `ignored` its text when ignored, both padded for a
  // fixed-size copy (32 bytes in all, an index shifted).
  struct alignas(32) ByteText {
    char linked[16];
    char ignored[8];
    uint8_t linkedSize;
    uint8_t ignoredSize;
  };
  ByteText byteTexts_[256];
  // Bit 0: the byte is linked; bit 1: it is ignored and written otherwise
  // ("&nbsp;", "&lt;", "&amp;"): rewritten.
  uint8_t byteClasses_[256] = {};
  // The ignored bytes, and the rewritten ones, to compare a block of bytes
  // with where the build has vectors; with more than these, ignoredCount_ is
  // kManyIgnored and each byte is looked up in byteClasses_ instead.
  static constexpr size_t kManyIgnored = SIZE_MAX;
  uint8_t ignoredBytes_[8] = {};
  size_t ignoredCount_ = 0;
  uint8_t rewrittenBytes_[3] = {};
  size_t rewrittenCount_ = 0;
  // The last bytes of a run, where the byte loop may read past them: what
  // lies past them (zeroes at first, then bytes of earlier runs) is read but
  // never written to the page.
  char lastBlock_[80] = {};
};

}  // namespace zuva
