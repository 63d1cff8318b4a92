#include "page/escape.h"

namespace zuva {

namespace {

// Appends `bytes`, with every byte for which `replacement` gives a text
// written as that text. Runs of plain bytes are appended whole.
template <typename Replacement>
void appendReplacing(std::string& out, std::string_view bytes, Replacement replacement) {
  size_t plain = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char* text = replacement(bytes[i]);
    if (!text) continue;
    out.append(bytes.data() + plain, i - plain);
    out.append(text);
    plain = i + 1;
  }
  out.append(bytes.data() + plain, bytes.size() - plain);
}

}  // namespace

void appendAttributeValue(std::string& out, std::string_view bytes) {
  appendReplacing(out, bytes, [](char c) -> const char* {
    return c == '&' ? "&amp;" : c == '\'' ? "&#39;" : nullptr;
  });
}

void appendElementText(std::string& out, std::string_view bytes) {
  appendReplacing(out, bytes, [](char c) -> const char* {
    return c == '&' ? "&amp;" : c == '<' ? "&lt;" : nullptr;
  });
}

}  // namespace zuva
