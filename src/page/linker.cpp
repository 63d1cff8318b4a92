#include "page/linker.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "io/utf8.h"
#include "page/escape.h"
#include "page/frame.h"

namespace zuva {

namespace {

// The single-precision number nearest to 1/32767 (bit pattern 0x38000100).
// Being slightly below 1/32767 keeps r * kScale below 1 for r = 32767, so the
// index never reaches the number of links.
constexpr double kScale = 3.0518509447574615e-05;

// A browser collapses runs of blanks; this keeps a blank background standing.
constexpr std::string_view kBlank = "&nbsp;";
constexpr std::string_view kClose = "</a>";
constexpr std::string_view kIgnoredLess = "&lt;";
constexpr std::string_view kIgnoredAmpersand = "&amp;";
constexpr std::string_view kSpanStart = "<span";
constexpr std::string_view kSpanStartEnd = ">";
constexpr std::string_view kSpanEnd = "</span>";

// The most one character adds to a page besides its tag: "&nbsp;" or its
// character reference, "</a>", and what copyPadded may write past the tag
// (the tags are followed by kCopyPadding bytes for it).
constexpr size_t kSlack =
    kCopyPadding + std::max(kBlank.size(), kLongestCharacterReference) + kClose.size();

}  // namespace

size_t pickIndex(int r, size_t n) {
  return static_cast<size_t>((r * kScale) * static_cast<double>(n));
}

DrawableLinks::DrawableLinks(size_t linkCount) : linkCount_(linkCount), linkForValue_(kValues, 0) {}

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
  const auto drawableIndex = static_cast<uint32_t>(drawable_.size());
  drawable_.append(entry);
  while (nextValue_ < kValues && pickIndex(static_cast<int>(nextValue_), linkCount_) == index)
    linkForValue_[nextValue_++] = drawableIndex;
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

  // A linked "<" or "&" comes right before "</a>", where a browser reads it as
  // the character it is; an ignored one could open markup.
  ignoredMarkup_ = links_.isIgnored('<') || links_.isIgnored('&');
}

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

void CharacterLinker::closeSpan(PageWriter& out) {
  if (spanSize_ > 0) out.write(kSpanEnd);
  spanSize_ = 0;
  // The next line opens its span afresh.
  styleChanged_ = true;
}

void CharacterLinker::linkText(std::string_view bytes, PageWriter& out) {
  if (styleChanged_ && escapes_ == Escapes::coloured && !bytes.empty()) {
    styleChanged_ = false;
    // Styles that show alike (reverse, or the colours it gives) share a span.
    char buffer[kLongestStyleAttributes];
    const std::string_view attributes = styleAttributes(style_, buffer);
    if (attributes != std::string_view(spanAttributes_, spanSize_)) {
      if (spanSize_ > 0) out.write(kSpanEnd);
      if (!attributes.empty()) {
        out.write(kSpanStart);
        out.write(attributes);
        out.write(kSpanStartEnd);
      }
      std::memcpy(spanAttributes_, attributes.data(), attributes.size());
      spanSize_ = attributes.size();
    }
  }
  linkCharacters(bytes, out);
}

void CharacterLinker::linkCharacters(std::string_view bytes, PageWriter& out) {
  if (utf8_) {
    if (ignoredMarkup_)
      linkCharacters<true, true>(bytes, out);
    else
      linkCharacters<true, false>(bytes, out);
  } else {
    if (ignoredMarkup_)
      linkCharacters<false, true>(bytes, out);
    else
      linkCharacters<false, false>(bytes, out);
  }
}

// The hot loop: ask the writer once for room enough for a run of characters
// at their longest and fill it directly. A tag longer than the writer's
// buffer makes the buffer grow to hold it. Read as UTF-8 (`kUtf8`), a
// well-formed sequence of 2 to 4 bytes is one character, written as its
// character reference; otherwise, and for every other byte, a byte is one
// character. A loop of its own for each keeps the other's work out of it
// (README, speed table).
template <bool kUtf8, bool kIgnoredMarkup>
void CharacterLinker::linkCharacters(std::string_view bytes, PageWriter& out) {
  const size_t widest = longestTag_ + kSlack;
  const size_t run = std::max<size_t>(out.capacity() / widest, 1);
  const char* const tags = openTags_.data();
  const DrawableLinks::Picker picker = links_.picker();
  while (!bytes.empty()) {
    // Characters starting in the first `count` bytes; the last may end past them.
    const size_t count = bytes.size() < run ? bytes.size() : run;
    char* p = out.room(count * widest);
    size_t i = 0;
    while (i < count) {
      const char c = bytes[i];
      uint32_t point = 0;
      size_t length = 0;
      if (kUtf8 && static_cast<unsigned char>(c) >= 0x80)
        length = decodeUtf8(bytes.data() + i, bytes.size() - i, point);
      const bool linked = length > 0 ? !links_.isIgnoredCodePoint(point) : !links_.isIgnored(c);
      if (linked) {
        const TagSpan& tag = tagSpans_[picker.pickLink(source_)];
        p = copyPadded(p, tags + tag.begin, tag.size);
      }
      if (length > 0) {
        Reference& reference = references_[point % 64];
        if (reference.point != point) {
          reference.point = point;
          reference.size = static_cast<uint32_t>(writeCharacterReference(reference.text, point) -
                                                 reference.text);
        }
        std::memcpy(p, reference.text, sizeof reference.text);
        p += reference.size;
        i += length;
      } else if (c == ' ') {
        std::memcpy(p, kBlank.data(), kBlank.size());
        p += kBlank.size();
        ++i;
      } else if (kIgnoredMarkup && !linked && (c == '<' || c == '&')) {
        const std::string_view text = c == '<' ? kIgnoredLess : kIgnoredAmpersand;
        std::memcpy(p, text.data(), text.size());
        p += text.size();
        ++i;
      } else {
        *p++ = c;
        ++i;
      }
      if (linked) {
        std::memcpy(p, kClose.data(), kClose.size());
        p += kClose.size();
      }
    }
    out.commit(p);
    bytes.remove_prefix(i);
  }
}

}  // namespace zuva
