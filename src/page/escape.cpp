#include "page/escape.h"

#include <cstring>

#include "io/bytes.h"
#include "io/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zuva {

namespace {

// Nearly every address holds neither byte, and memchr looks at many bytes at
// once: two searches cost far less than looking at each byte in turn
// (README, speed table).
bool holdsEither(std::string_view bytes, char a, char b) {
  return !bytes.empty() &&
         (std::memchr(bytes.data(), a, bytes.size()) || std::memchr(bytes.data(), b, bytes.size()));
}

// `bytes` with every `a` written as `forA` and every `b` as `forB`, in
// `scratch`.
std::string_view replaceTwo(std::string_view bytes, std::string& scratch, char a, const char* forA,
                            char b, const char* forB) {
  scratch.clear();
  for (char c : bytes) {
    if (c == a)
      scratch += forA;
    else if (c == b)
      scratch += forB;
    else
      scratch += c;
  }
  return scratch;
}

// Whether `c` makes an address need work as an attribute: "&", "'", or a
// byte of 0x80 or above; with `kAsTextToo`, as the text of an element as
// well, where "<" needs it too.
template <bool kAsTextToo>
bool needsWorkAt(char c) {
  return c == '&' || c == '\'' || (kAsTextToo && c == '<') || static_cast<unsigned char>(c) >= 0x80;
}

#if defined(__SSE2__)

// The 16 bytes at `p` hold a byte that needsWorkAt: the high bits of the
// bytes themselves and of the comparisons, in one mask.
template <bool kAsTextToo>
bool needsWorkIn16(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i marks = _mm_or_si128(bytes, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')),
                                                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\''))));
  if (kAsTextToo) marks = _mm_or_si128(marks, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')));
  return _mm_movemask_epi8(marks) != 0;
}

// True when a byte of `bytes` needsWorkAt: sixteen bytes at a time, as the
// common address holds none of them (what that saves over one byte at a
// time: README, speed table).
template <bool kAsTextToo>
bool needsWork(std::string_view bytes) {
  const char* p = bytes.data();
  const size_t size = bytes.size();
  if (size < 16) {
    for (size_t i = 0; i < size; ++i)
      if (needsWorkAt<kAsTextToo>(p[i])) return true;
    return false;
  }
  size_t i = 0;
  for (; i + 16 <= size; i += 16)
    if (needsWorkIn16<kAsTextToo>(p + i)) return true;
  // The last block overlaps the one before; looking at bytes twice is cheaper
  // than looking at the rest one by one (README, speed table).
  return i < size && needsWorkIn16<kAsTextToo>(p + size - 16);
}

#else

// Elsewhere (WebAssembly, x86 without SSE2), one byte at a time.
template <bool kAsTextToo>
bool needsWork(std::string_view bytes) {
  for (char c : bytes)
    if (needsWorkAt<kAsTextToo>(c)) return true;
  return false;
}

#endif

// The address for an attribute when it holds something to replace.
std::string_view encodeAddress(std::string_view bytes, std::string& scratch) {
  scratch.clear();
  for (size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      const size_t length = utf8SequenceAt(bytes.substr(i));
      if (length == 0) {
        scratch += c;
        ++i;
      }
      for (const size_t end = i + length; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const char encoded[] = {'%', kUpperHexDigits[byte >> 4], kUpperHexDigits[byte & 0xF]};
        scratch.append(encoded, sizeof encoded);
      }
      continue;
    }
    if (c == '&')
      scratch += "&amp;";
    else if (c == '\'')
      scratch += "&#39;";
    else
      scratch += c;
    ++i;
  }
  return scratch;
}

// Whether `address`, from `pos` on and with tabs, LFs and CRs left out,
// starts with `scheme` (lowercase) in any letter case.
bool startsWithScheme(std::string_view address, size_t pos, std::string_view scheme) {
  for (char want : scheme) {
    while (pos < address.size() &&
           (address[pos] == '\t' || address[pos] == '\n' || address[pos] == '\r'))
      ++pos;
    if (pos == address.size()) return false;
    if (asciiLower(address[pos++]) != want) return false;
  }
  return true;
}

}  // namespace

bool runsScript(std::string_view address) {
  size_t pos = 0;
  while (pos < address.size() && static_cast<unsigned char>(address[pos]) <= 0x20) ++pos;
  // Tabs, LFs and CRs are all below 0x20, so the first byte left decides
  // whether a scheme can match at all: for nearly every address it does not.
  if (pos == address.size()) return false;
  switch (address[pos]) {
    case 'j':
    case 'J':
      return startsWithScheme(address, pos, "javascript:");
    case 'v':
    case 'V':
      return startsWithScheme(address, pos, "vbscript:");
    default:
      return false;
  }
}

std::string_view addressAttribute(std::string_view bytes, std::string& scratch) {
  // Empty, but pointing into `bytes`: callers may copy from it.
  if (runsScript(bytes)) return bytes.substr(0, 0);
  if (!needsWork<false>(bytes)) return bytes;
  return encodeAddress(bytes, scratch);
}

AddressAndText addressAndText(std::string_view bytes, bool utf8Text, std::string& attributeScratch,
                              std::string& textScratch) {
  if (!needsWork<true>(bytes))
    return {runsScript(bytes) ? bytes.substr(0, 0) : bytes, bytes};
  return {addressAttribute(bytes, attributeScratch),
          utf8Text ? utf8ElementText(bytes, textScratch) : elementText(bytes, textScratch)};
}

std::string_view elementText(std::string_view bytes, std::string& scratch) {
  if (!holdsEither(bytes, '&', '<')) return bytes;
  return replaceTwo(bytes, scratch, '&', "&amp;", '<', "&lt;");
}

std::string_view utf8ElementText(std::string_view bytes, std::string& scratch) {
  bool plain = true;
  for (char c : bytes) plain = plain && static_cast<unsigned char>(c) < 0x80;
  if (plain) return elementText(bytes, scratch);
  scratch.clear();
  char reference[kLongestCharacterReference];
  for (size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    const size_t length = utf8SequenceAt(bytes.substr(i));
    if (length > 0) {
      char* end = writeCharacterReference(reference, utf8CodePoint(bytes.data() + i, length));
      scratch.append(reference, static_cast<size_t>(end - reference));
      i += length;
      continue;
    }
    if (c == '&')
      scratch += "&amp;";
    else if (c == '<')
      scratch += "&lt;";
    else
      scratch += c;
    ++i;
  }
  return scratch;
}

}  // namespace zuva
