// Writing an address from a links file into a page so that the browser reads
// back exactly its bytes and nothing in it can open or close markup.
#pragma once

#include <string>
#include <string_view>

namespace zuva {

// Appends `bytes` for an attribute value quoted with "'": "&" as "&amp;" and
// "'" as "&#39;", every other byte as it is.
void appendAttributeValue(std::string& out, std::string_view bytes);

// Appends `bytes` for the text of an element: "&" as "&amp;" and "<" as
// "&lt;", every other byte as it is.
void appendElementText(std::string& out, std::string_view bytes);

}  // namespace zuva
