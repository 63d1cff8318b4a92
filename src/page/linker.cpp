#include "page/linker.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "io/utf8.h"
#include "page/escape.h"
#include "page/frame.h"

namespace zuva {

namespace {

// The single-precision number nearest to 1/32767 (bit pattern 0x38000100).
// Being slightly below 1/32767 keeps r * kScale below 1 for r = 32767, so the
// index never reaches the number of links. It is 2^-15 + 2^-30 exactly:
// (32768 + 1) / 2^30.
constexpr double kScale = 3.0518509447574615e-05;
static_assert(kScale == (32768.0 + 1.0) / (1 << 30), "the scale in integers");

// The multiplier of DrawableLinks::Picker for `n` links. With up to 32768,
// every link is drawable, and value r selects link r * n * kScale, which is
// r * n * 32769 / 2^30: below 2^53, the double-precision products are exact,
// so truncating them is shifting that integer. With more, every value
// selects a link of its own, the next drawable one: r itself.
uint64_t multiplierFor(size_t n) {
  constexpr size_t kValues = DrawableLinks::kValues;
  static_assert(uint64_t{kValues} * kValues * (kValues + 1) < (uint64_t{1} << 53),
                "r * n * 32769 is exact in double precision");
  return n <= kValues ? uint64_t{n} * (kValues + 1) : uint64_t{1} << 30;
}

// A browser collapses runs of blanks; this keeps a blank background standing.
constexpr std::string_view kBlank = "&nbsp;";
constexpr std::string_view kClose = "</a>";
constexpr std::string_view kIgnoredLess = "&lt;";
constexpr std::string_view kIgnoredAmpersand = "&amp;";
constexpr std::string_view kSpanStart = "<span";
constexpr std::string_view kSpanStartEnd = ">";
constexpr std::string_view kSpanEnd = "</span>";
// The most writeSpanSwitch writes.
constexpr size_t kLongestSpanSwitch =
    kSpanEnd.size() + kSpanStart.size() + kLongestStyleAttributes + kSpanStartEnd.size();
// A run of characters this short goes into one room with its span.
constexpr size_t kShortText = 16;
// The most characters a cell of colour art that takeCells takes holds: one
// character of any length, or up to four bytes.
constexpr size_t kCellText = 4;
// The most cells takeCells writes into one room: many, so that the room is
// asked for seldom, and few, so that a room far smaller than the writer's
// buffer leaves it nearly full when it is handed over.
constexpr size_t kCellsInARoom = 32;

// The most one character adds to a page besides its tag: "&nbsp;" or its
// character reference, "</a>", and what copyPadded may write past the tag
// (the tags are followed by kCopyPadding bytes for it).
constexpr size_t kSlack =
    kCopyPadding + std::max(kBlank.size(), kLongestCharacterReference) + kClose.size();

// A run of ignored bytes is copied kGapCopy bytes at a time, writing up to
// kGapCopy bytes past its end (an empty run, too, is copied) and reading up
// to kGapCopy - 1 bytes past the block.
constexpr size_t kGapCopy = 16;
constexpr size_t kByteBlockPadding = kGapCopy - 1;
// What the byte loop writes past a character (a fixed-size copy of its text,
// or of a run's bytes) stays in the kSlack the writer's room holds for it.
constexpr size_t kByteTextCopy = 16;
static_assert(kGapCopy <= kCopyPadding && kByteTextCopy <= kCopyPadding,
              "the byte loop's copies stay in the room's slack");

// The first `length` (1 to 4) bytes at `at`, the first in the lowest byte.
inline uint32_t packedBytes(const char* at, size_t length) {
  uint32_t packed = 0;
  for (size_t k = 0; k < length; ++k)
    packed |= uint32_t{static_cast<unsigned char>(at[k])} << (8 * k);
  return packed;
}

}  // namespace

size_t pickIndex(int r, size_t n) {
  return static_cast<size_t>((r * kScale) * static_cast<double>(n));
}

DrawableLinks::DrawableLinks(size_t linkCount)
    : linkCount_(linkCount), multiplier_(multiplierFor(linkCount)) {}

void DrawableLinks::ignoreEntry(std::string_view entry) {
  // A longer entry matches no character, and a repeated one adds nothing: a
  // huge ignore section costs no memory.
  if (entry.size() != 1) {
    const size_t length = utf8SequenceAt(entry);
    if (length == 0 || length != entry.size()) return;
    if (ignoredPoints_.empty()) ignoredPoints_.assign(0x110000 / 64, 0);
    const uint32_t point = utf8CodePoint(entry.data(), length);
    ignoredPoints_[point / 64] |= uint64_t{1} << (point % 64);
    return;
  }
  ignored_[static_cast<unsigned char>(entry[0])] = true;
}

void DrawableLinks::linkEntry(std::string_view entry) {
  const size_t index = seen_++;
  // The selected index grows with the value, so the values that select this
  // link, if any, are the next ones in turn.
  if (seen_ > linkCount_ || nextValue_ == kValues ||
      pickIndex(static_cast<int>(nextValue_), linkCount_) != index)
    return;
  // The values that select it are the picker's for the next entry of
  // drawable_.
  assert(Picker(multiplier_).linkFor(static_cast<int>(nextValue_)) == drawable_.size());
  drawable_.append(entry);
  while (nextValue_ < kValues && pickIndex(static_cast<int>(nextValue_), linkCount_) == index)
    ++nextValue_;
}

CharacterLinker::CharacterLinker(DrawableLinks links, PickSource& source)
    : links_(std::move(links)), source_(source) {
  // Without links every linked character gets an empty address.
  const StringList& drawable = links_.drawable();
  size_t tags = drawable.empty() ? 1 : drawable.size();
  std::string scratch;
  for (size_t i = 0; i < tags; ++i) {
    size_t begin = openTags_.size();
    openTags_.append(kLinkStart);
    if (!drawable.empty()) openTags_.append(addressAttribute(drawable[i], scratch));
    openTags_.append(kLinkStartEnd);
    tagSpans_.push_back({begin, openTags_.size() - begin});
    if (openTags_.size() - begin > longestTag_) longestTag_ = openTags_.size() - begin;
  }
  openTags_.append(kCopyPadding, '\0');

  // What the byte loop writes for each byte, and how it tells them apart.
  size_t ignored = 0;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    ByteText& text = byteTexts_[b];
    std::string_view shown(&c, 1);
    if (c == ' ') shown = kBlank;
    text = ByteText{};
    std::memcpy(text.linked, shown.data(), shown.size());
    std::memcpy(text.linked + shown.size(), kClose.data(), kClose.size());
    text.linkedSize = static_cast<uint8_t>(shown.size() + kClose.size());
    // A linked "<" or "&" comes right before "</a>", where a browser reads it
    // as the character it is; an ignored one could open markup.
    if (c == '<') shown = kIgnoredLess;
    if (c == '&') shown = kIgnoredAmpersand;
    std::memcpy(text.ignored, shown.data(), shown.size());
    text.ignoredSize = static_cast<uint8_t>(shown.size());
    const bool linked = !links_.isIgnored(c);
    const bool rewritten = !linked && shown.size() != 1;
    byteClasses_[b] = static_cast<uint8_t>((linked ? 1 : 0) | (rewritten ? 2 : 0));
    if (!linked && ignored < sizeof ignoredBytes_) ignoredBytes_[ignored] = static_cast<uint8_t>(b);
    if (!linked) ++ignored;
    if (rewritten) rewrittenBytes_[rewrittenCount_++] = static_cast<uint8_t>(b);
  }
  // With more, the bytes are classified one at a time from byteClasses_.
  ignoredCount_ = ignored <= sizeof ignoredBytes_ ? ignored : kManyIgnored;

  // The UTF-8 loop's bytes: the same texts, without "</a>".
  for (int b = 0; b < 256; ++b) {
    const ByteText& byteText = byteTexts_[b];
    CharacterText& text = utf8ByteTexts_[b];
    text.linked = byteClasses_[b] & 1;
    text.size = text.linked ? byteText.linkedSize - static_cast<uint32_t>(kClose.size())
                            : byteText.ignoredSize;
    std::memcpy(text.text, text.linked ? byteText.linked : byteText.ignored, text.size);
  }
}

inline size_t CharacterLinker::widestCharacter() const { return longestTag_ + kSlack; }

void CharacterLinker::linkEscapedLine(std::string_view bytes, PageWriter& out) {
  Visitor visitor{*this, out};
  escapeReader_.feed(bytes, visitor);
}

void CharacterLinker::endEscapedLine(PageWriter& out) {
  Visitor visitor{*this, out};
  escapeReader_.endLine(visitor);
  closeSpan(out);
}

void CharacterLinker::applyStyle(std::string_view sequence) {
  if (escapes_ != Escapes::coloured) return;
  const CellStyle before = style_;
  applySequence(sequence, style_);
  styleChanged_ = styleChanged_ || style_ != before;
}

// Colour art writes one of these before every cell: read in one pass, not
// found first and then read (README, speed table).
inline const char* CharacterLinker::takeIndexedSequence(const char* at, const char* end) {
  if (end - at < 3 || at[1] != '[') return nullptr;
  // A sequence stops within the longest: one that would not is none.
  const char* const last = at + std::min(static_cast<size_t>(end - at), kLongestSequence);
  CellStyle style = style_;
  const char* const stop = readIndexedColours(at + 2, last, style);
  if (stop == nullptr || stop == last || *stop != 'm') return nullptr;
  // Only the colours change. Copied one by one: a copy of the whole style
  // was made through the stack, by two small stores and one large load that
  // the processor could not forward.
  styleChanged_ = styleChanged_ || style.foreground != style_.foreground ||
                  style.background != style_.background;
  style_.foreground = style.foreground;
  style_.background = style.background;
  return stop + 1;
}

// A cell of colour art, a sequence and a character, is taken here whole, one
// after the other into one room, with the draws' state and the tags in
// locals: no call, room or scan of the escape reader's for each (README,
// speed table). The first cell whose sequence or text is of another kind
// ends the run, and the reader takes it.
size_t CharacterLinker::takeCells(std::string_view bytes, PageWriter& out) {
  if (escapes_ != Escapes::coloured) return 0;
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* text = takeIndexedSequence(begin, end);
  if (text == nullptr) return 0;
  // A byte picture's characters, or a room larger than the writer's buffer:
  // the sequence alone.
  const size_t cellRoom = kLongestSpanSwitch + kCellText * widestCharacter();
  if (!utf8_ || cellRoom > out.capacity()) return static_cast<size_t>(text - begin);
  size_t cells = std::min(out.capacity() / cellRoom, kCellsInARoom);
  char* p = out.room(cells * cellRoom);
  Drawing drawing = this->drawing();
  const char* taken = text;
  while (true) {
    const auto left = static_cast<size_t>(end - text);
    size_t size = 0;
    while (size <= kCellText && size < left && text[size] != kEscape) ++size;
    // More characters than a cell's, or up to the end of the piece: the
    // reader's.
    if (size > kCellText || size == left) break;
    if (size > 0) {
      if (styleChanged_) p = writeSpanSwitch(p);
      linkUtf8Run(std::string_view(text, left), size, p, drawing);
    }
    taken = text + size;
    if (--cells == 0) break;
    text = takeIndexedSequence(taken, end);
    if (text == nullptr) break;
    taken = text;
  }
  source_ = drawing.source;
  out.commit(p);
  return static_cast<size_t>(taken - begin);
}

void CharacterLinker::closeSpan(PageWriter& out) {
  if (spanStyle_ != ShownStyle()) out.write(kSpanEnd);
  spanStyle_ = ShownStyle();
  // The next line opens its span afresh.
  styleChanged_ = true;
}

inline char* CharacterLinker::writeSpanSwitch(char* p) {
  styleChanged_ = false;
  // Styles that show alike (reverse, or the colours it gives) share a span.
  const ShownStyle shown = shownStyle(style_);
  if (shown == spanStyle_) return p;
  if (spanStyle_ != ShownStyle()) p = copyText(p, kSpanEnd);
  // Copied a field at a time: a copy of the whole went through the stack,
  // by small stores and a large load that the processor could not forward.
  spanStyle_.foreground = shown.foreground;
  spanStyle_.background = shown.background;
  spanStyle_.bold = shown.bold;
  if (shown != ShownStyle())
    p = copyText(writeStyleAttributes(copyText(p, kSpanStart), spanStyle_), kSpanStartEnd);
  return p;
}

void CharacterLinker::linkText(std::string_view bytes, PageWriter& out) {
  if (bytes.empty()) return;
  const bool switching = styleChanged_ && escapes_ == Escapes::coloured;
  // Colour art has a character or two between its sequences: those and
  // their span go into one room, in the loop with the branch, without the
  // long run's choice of loop and division of the room (README, speed
  // table). The room stays within the writer's buffer, however long a tag.
  const size_t widest = widestCharacter();
  if (utf8_ && bytes.size() <= kShortText &&
      kLongestSpanSwitch + kShortText * widest <= out.capacity()) {
    char* p = out.room(kLongestSpanSwitch + bytes.size() * widest);
    if (switching) p = writeSpanSwitch(p);
    linkUtf8Branchy(bytes, bytes.size(), p);
    out.commit(p);
    return;
  }
  if (switching) out.commit(writeSpanSwitch(out.room(kLongestSpanSwitch)));
  linkCharacters(bytes, out);
}

void CharacterLinker::linkCharacters(std::string_view bytes, PageWriter& out) {
  if (utf8_)
    linkUtf8Characters(bytes, out);
  else
    linkByteCharacters(bytes, out);
}

// The hot loops: ask the writer once for room enough for a run of characters
// at their longest and fill it directly. A tag longer than the writer's
// buffer makes the buffer grow to hold it.

// Read as UTF-8, a well-formed sequence of 2 to 4 bytes is one character,
// written as its character reference, and every other byte is one character.
void CharacterLinker::linkUtf8Characters(std::string_view bytes, PageWriter& out) {
  const size_t widest = widestCharacter();
  const size_t run = std::min(std::max<size_t>(out.capacity() / widest, 1), kUtf8Chunk);
  while (!bytes.empty()) {
    // Characters starting in the first `count` bytes; the last may end past them.
    const size_t count = bytes.size() < run ? bytes.size() : run;
    char* p = out.room(count * widest);
    Utf8Chunk chunk;
    if (chunksBeforeCount_ > 0) {
      --chunksBeforeCount_;
      if (branchless_)
        chunk = linkUtf8Branchless<false>(bytes, count, p);
      else
        chunk.size = linkUtf8Branchy(bytes, count, p);
    } else {
      // Every so often a chunk goes without the branch and counts. The
      // branch on whether a character is linked is mispredicted where that
      // switches; but where the character's length switches too, so does
      // the branch on it, in either loop. Where fewer than one character in
      // four switches alone, going without the branch saves less than
      // copying every tag costs.
      chunk = linkUtf8Branchless<true>(bytes, count, p);
      branchless_ = chunk.switches * 4 >= chunk.characters;
      chunksBeforeCount_ = kChunksBetweenCounts;
    }
    out.commit(p);
    bytes.remove_prefix(chunk.size);
  }
}

template <bool kCounted>
CharacterLinker::Utf8Chunk CharacterLinker::linkUtf8Branchless(std::string_view bytes, size_t count,
                                                               char*& end) {
  assert(count > 0 && count <= bytes.size());
  Drawing drawing = this->drawing();
  char* p = end;
  size_t i = 0;
  size_t characters = 0;
  size_t switches = 0;
  // No character comes before the first: no length is 0.
  size_t previous = 0;
  size_t previousLength = 0;
  while (i < count) {
    size_t length;
    const CharacterText& text = utf8CharacterAt(bytes.data() + i, bytes.size() - i, length);
    const size_t linked = text.linked;
    // A draw made for every character and kept only for a linked one, its
    // tag and "</a>" always copied and kept only for a linked one.
    PickSource drawn = drawing.source;
    const TagSpan& tag = drawing.drawTag(drawn);
    drawing.source = linked ? drawn : drawing.source;
    const size_t keep = 0 - linked;
    copyPadded(p, drawing.tags + tag.begin, tag.size);
    p += tag.size & keep;
    std::memcpy(p, text.text, sizeof text.text);
    p += text.size;
    std::memcpy(p, kClose.data(), kClose.size());
    p += kClose.size() & keep;
    if (kCounted) {
      switches += (linked ^ previous) & (length == previousLength);
      previous = linked;
      previousLength = length;
      ++characters;
    }
    i += length;
  }
  source_ = drawing.source;
  end = p;
  return {i, characters, switches};
}

inline size_t CharacterLinker::linkUtf8Branchy(std::string_view bytes, size_t count, char*& end) {
  Drawing drawing = this->drawing();
  const size_t linked = linkUtf8Run(bytes, count, end, drawing);
  source_ = drawing.source;
  return linked;
}

inline size_t CharacterLinker::linkUtf8Run(std::string_view bytes, size_t count, char*& p,
                                           Drawing& drawing) {
  assert(count > 0 && count <= bytes.size());
  size_t i = 0;
  while (i < count) {
    size_t length;
    const CharacterText& text = utf8CharacterAt(bytes.data() + i, bytes.size() - i, length);
    if (text.linked) p = drawing.copyDrawnTag(p);
    std::memcpy(p, text.text, sizeof text.text);
    p += text.size;
    if (text.linked) {
      std::memcpy(p, kClose.data(), kClose.size());
      p += kClose.size();
    }
    i += length;
  }
  return i;
}

inline const CharacterLinker::CharacterText& CharacterLinker::utf8CharacterAt(const char* at,
                                                                             size_t size,
                                                                             size_t& length) {
  const auto c = static_cast<unsigned char>(at[0]);
  if (c >= 0x80) {
    if (const CharacterText* found = sequenceText(at, size, length)) return *found;
  }
  length = 1;
  return utf8ByteTexts_[c];
}

inline const CharacterLinker::CharacterText* CharacterLinker::sequenceText(const char* at,
                                                                           size_t size,
                                                                           size_t& length) {
  const size_t expected = utf8LeadLength(static_cast<unsigned char>(at[0]));
  if (expected != 0 && size >= expected) {
    // Four bytes read at once where there are four; a sequence's last byte
    // holds the low six bits of its code point.
    const uint32_t mask = expected == 4 ? UINT32_MAX : (uint32_t{1} << (8 * expected)) - 1;
    const uint32_t bytes = size >= 4 ? packedBytes(at, 4) & mask : packedBytes(at, expected);
    const Reference& reference = references_[static_cast<unsigned char>(at[expected - 1]) % 64];
    if (reference.bytes == bytes) {
      length = expected;
      return &reference.text;
    }
  }
  return newSequenceText(at, size, length);
}

const CharacterLinker::CharacterText* CharacterLinker::newSequenceText(const char* at, size_t size,
                                                                       size_t& length) {
  uint32_t point = 0;
  length = decodeUtf8(at, size, point);
  if (length == 0) return nullptr;
  Reference& reference = references_[point % 64];
  reference.bytes = packedBytes(at, length);
  reference.text.size = static_cast<uint32_t>(writeCharacterReference(reference.text.text, point) -
                                              reference.text.text);
  reference.text.linked = links_.isIgnoredCodePoint(point) ? 0 : 1;
  return &reference.text;
}

// One byte, one character. On a picture whose background switches between
// linked and ignored characters at random, a branch on each byte's class
// would be mispredicted at every other byte; here a block's classes are
// taken first, as bits, and its runs of ignored bytes are copied whole
// between the linked bytes found by their bits (README, speed table).
void CharacterLinker::linkByteCharacters(std::string_view bytes, PageWriter& out) {
  const size_t widest = widestCharacter();
  const size_t run = std::max<size_t>(out.capacity() / widest, 1);
  while (!bytes.empty()) {
    const size_t count = bytes.size() < run ? bytes.size() : run;
    char* p = out.room(count * widest);
    size_t i = 0;
    for (; count - i >= kByteBlock && bytes.size() - i >= kByteBlock + kByteBlockPadding;
         i += kByteBlock)
      p = linkByteBlock(bytes.data() + i, kByteBlock, p);
    // The last bytes, copied where a block may read past them.
    for (size_t size; i < count; i += size) {
      size = std::min(count - i, kByteBlock);
      static_assert(sizeof lastBlock_ >= kByteBlock + kByteBlockPadding, "a block and its padding");
      std::memcpy(lastBlock_, bytes.data() + i, size);
      p = linkByteBlock(lastBlock_, size, p);
    }
    out.commit(p);
    bytes.remove_prefix(count);
  }
}

char* CharacterLinker::linkByteBlock(const char* block, size_t size, char* p) {
  static_assert(sizeof(ByteText::linked) == kByteTextCopy, "a linked byte's text is copied whole");
  assert(size > 0 && size <= kByteBlock);
  uint64_t linked = 0;
  uint64_t rewritten = 0;
#if ZUVA_BYTE_BLOCKS_SSE2
  if (ignoredCount_ != kManyIgnored) {
    const uint64_t inBlock = size == kByteBlock ? ~uint64_t{0} : (uint64_t{1} << size) - 1;
    linked = ~matchingBytes(block, ignoredBytes_, ignoredCount_) & inBlock;
    if (rewrittenCount_ > 0)
      rewritten = matchingBytes(block, rewrittenBytes_, rewrittenCount_) & inBlock;
  } else
#endif
  {
    for (size_t k = 0; k < size; ++k) {
      const uint64_t byteClass = byteClasses_[static_cast<unsigned char>(block[k])];
      linked |= (byteClass & 1) << k;
      rewritten |= (byteClass >> 1) << k;
    }
  }
  Drawing drawing = this->drawing();
  // Writes the ignored bytes from `from` up to `to`: copied as they are,
  // unless one of them is written otherwise ("&nbsp;", "&lt;", "&amp;").
  // `copyFrom` is `from`, or for an empty run any byte of the block.
  const auto writeIgnored = [&](size_t from, size_t to, bool asTheyAre, size_t copyFrom) {
    if (asTheyAre) {
      std::memcpy(p, block + copyFrom, kGapCopy);
      for (size_t k = from + kGapCopy; k < to; k += kGapCopy)
        std::memcpy(p + (k - from), block + k, kGapCopy);
      p += to - from;
      return;
    }
    for (size_t k = from; k < to; ++k) {
      const ByteText& text = byteTexts_[static_cast<unsigned char>(block[k])];
      std::memcpy(p, text.ignored, sizeof text.ignored);
      p += text.ignoredSize;
    }
  };
  size_t from = 0;  // the first byte not yet written
  while (linked != 0) {
    const uint64_t before = (linked & (~linked + 1)) - 1;  // the bits below the lowest linked one
    const size_t at = lowestBit(linked);
    linked &= linked - 1;
    writeIgnored(from, at, (rewritten & before) == 0, from);
    rewritten &= ~before;
    p = drawing.copyDrawnTag(p);
    const ByteText& text = byteTexts_[static_cast<unsigned char>(block[at])];
    std::memcpy(p, text.linked, kByteTextCopy);
    p += text.linkedSize;
    from = at + 1;
  }
  // After a last byte that is linked, the empty run is copied from that
  // byte, not from past the block.
  writeIgnored(from, size, rewritten == 0, from - (from == size ? 1 : 0));
  source_ = drawing.source;
  return p;
}

}  // namespace zuva
