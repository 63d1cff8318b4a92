#include "page/linker.h"

#include <algorithm>
#include <cstring>

#include "page/escape.h"

namespace zuva {

namespace {

// The single-precision number nearest to 1/32767 (bit pattern 0x38000100).
// Being slightly below 1/32767 keeps r * kScale below 1 for r = 32767, so the
// index never reaches the number of links.
constexpr double kScale = 3.0518509447574615e-05;

// A browser collapses runs of blanks; this keeps a blank background standing.
constexpr std::string_view kBlank = "&nbsp;";
constexpr std::string_view kOpenStart = "<a href='";
constexpr std::string_view kOpenEnd = "'>";
constexpr std::string_view kClose = "</a>";

// The most one character adds to a page besides its tag: "&nbsp;" and
// "</a>", and what copyPadded may write past the tag (the tags are followed by
// kCopyPadding bytes for it).
constexpr size_t kSlack = kCopyPadding + kBlank.size() + kClose.size();

}  // namespace

PickSource& PickSource::process() {
  static PickSource source;
  return source;
}

size_t pickIndex(int r, size_t n) {
  return static_cast<size_t>((r * kScale) * static_cast<double>(n));
}

CharacterLinker::CharacterLinker(const StringList& linkList, const StringList& ignoreList,
                                 PickSource& source)
    : linkList_(linkList), source_(source), tagForValue_(32768) {
  for (bool& b : ignored_) b = false;
  for (size_t i = 0; i < ignoreList.size(); ++i)
    if (ignoreList[i].size() == 1) ignored_[static_cast<unsigned char>(ignoreList[i][0])] = true;

  // Without links every linked character gets an empty address.
  size_t tags = linkList.empty() ? 1 : linkList.size();
  std::string scratch;
  for (size_t i = 0; i < tags; ++i) {
    size_t begin = openTags_.size();
    openTags_.append(kOpenStart);
    if (!linkList.empty()) openTags_.append(addressAttribute(linkList[i], scratch));
    openTags_.append(kOpenEnd);
    tagSpans_.push_back({begin, openTags_.size() - begin});
    if (openTags_.size() - begin > longestTag_) longestTag_ = openTags_.size() - begin;
  }
  openTags_.append(kCopyPadding, '\0');
  for (int r = 0; r < 32768; ++r)
    tagForValue_[r] = linkList.empty() ? 0 : static_cast<uint32_t>(pickIndex(r, linkList.size()));
}

std::string CharacterLinker::pickLink() {
  int r = source_.next();
  if (linkList_.empty()) return std::string();
  return std::string(linkList_[pickIndex(r, linkList_.size())]);
}

bool CharacterLinker::isIgnored(std::string_view c) const {
  return c.size() == 1 && ignored_[static_cast<unsigned char>(c[0])];
}

std::string CharacterLinker::linkLine(std::string_view line) {
  StringSink sink;
  PageWriter out(sink);
  linkPiece(line, out);
  out.flush();
  return std::move(sink.bytes);
}

void CharacterLinker::linkPiece(std::string_view bytes, PageWriter& out) {
  // The hot loop: ask the writer once for room enough for a run of characters
  // at their longest and fill it directly. A tag longer than the writer's
  // buffer makes the buffer grow to hold it.
  const size_t widest = longestTag_ + kSlack;
  const size_t run = std::max<size_t>(out.capacity() / widest, 1);
  const char* const tags = openTags_.data();
  while (!bytes.empty()) {
    const size_t count = bytes.size() < run ? bytes.size() : run;
    char* p = out.room(count * widest);
    for (char c : bytes.substr(0, count)) {
      const bool linked = !ignored_[static_cast<unsigned char>(c)];
      if (linked) {
        const TagSpan& tag = tagSpans_[tagForValue_[source_.next()]];
        p = copyPadded(p, tags + tag.begin, tag.size);
      }
      if (c == ' ') {
        std::memcpy(p, kBlank.data(), kBlank.size());
        p += kBlank.size();
      } else {
        *p++ = c;
      }
      if (linked) {
        std::memcpy(p, kClose.data(), kClose.size());
        p += kClose.size();
      }
    }
    out.commit(p);
    bytes.remove_prefix(count);
  }
}

}  // namespace zuva
