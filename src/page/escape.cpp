#include "page/escape.h"

#include <cstring>

namespace zuva {

namespace {

// Nearly every address holds neither byte: two searches (memchr compares
// many bytes at once) cost less than looking at each byte in turn.
bool holdsEither(std::string_view bytes, char a, char b) {
  return !bytes.empty() &&
         (std::memchr(bytes.data(), a, bytes.size()) || std::memchr(bytes.data(), b, bytes.size()));
}

// `bytes` with every `a` written as `forA` and every `b` as `forB`, in
// `scratch`. Kept out of line: the rare address that needs it must not slow
// down the common one.
[[gnu::noinline]] std::string_view replaceTwo(std::string_view bytes, std::string& scratch, char a,
                                              const char* forA, char b, const char* forB) {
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

}  // namespace

std::string_view attributeValue(std::string_view bytes, std::string& scratch) {
  if (!holdsEither(bytes, '&', '\'')) return bytes;
  return replaceTwo(bytes, scratch, '&', "&amp;", '\'', "&#39;");
}

std::string_view elementText(std::string_view bytes, std::string& scratch) {
  if (!holdsEither(bytes, '&', '<')) return bytes;
  return replaceTwo(bytes, scratch, '&', "&amp;", '<', "&lt;");
}

}  // namespace zuva
