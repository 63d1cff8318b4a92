// Writing an address from a links file into a page so that the browser reads
// back exactly its bytes and nothing in it can open or close markup.
//
// Each function returns `bytes` itself when it holds nothing to replace, as
// nearly every address does; otherwise it fills `scratch` and returns a view
// of it, valid until `scratch` changes.
#pragma once

#include <string>
#include <string_view>

namespace zuva {

// `bytes` for an attribute value quoted with "'": "&" as "&amp;" and "'" as
// "&#39;", every other byte as it is.
std::string_view attributeValue(std::string_view bytes, std::string& scratch);

// `bytes` for the text of an element: "&" as "&amp;" and "<" as "&lt;", every
// other byte as it is.
std::string_view elementText(std::string_view bytes, std::string& scratch);

}  // namespace zuva
