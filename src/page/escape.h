// Writing an address from a links file into a page so that every browser
// requests the same URL from it, nothing in it can open or close markup, and
// nothing in it runs as script.
//
// Each function returns `bytes` itself when it holds nothing to replace, as
// nearly every address does; otherwise it fills `scratch` and returns a view
// of it (or of nothing), valid until `scratch` changes.
#pragma once

#include <string>
#include <string_view>

namespace zuva {

// True when a browser reads `address` as a "javascript:" or "vbscript:"
// address: with its leading bytes 0x00 to 0x20 dropped and every tab, LF and
// CR removed, it starts with one of them in any letter case.
bool runsScript(std::string_view address);

// `bytes`, an address, for an href or src value quoted with "'". Empty when
// the address runs script (see runsScript). Otherwise every well-formed UTF-8
// sequence of 2 to 4 bytes is written as "%XX" per byte (uppercase hex), so
// the URL does not depend on the encoding the browser guesses for the page;
// "&" as "&amp;" and "'" as "&#39;"; every other byte, "%" and bytes of a
// legacy encoding included, as it is.
std::string_view addressAttribute(std::string_view bytes, std::string& scratch);

// `bytes` for the text of an element: "&" as "&amp;" and "<" as "&lt;", every
// other byte as it is.
std::string_view elementText(std::string_view bytes, std::string& scratch);

// `bytes` from a UTF-8 text (see io/utf8.h) for the text of an element: as
// elementText, and every well-formed sequence of 2 to 4 bytes as its numeric
// character reference, so the text shows the same characters whatever
// encoding the browser guesses for the page.
std::string_view utf8ElementText(std::string_view bytes, std::string& scratch);

// An address both as an attribute value and as the text of an element.
struct AddressAndText {
  std::string_view attribute;  // as addressAttribute writes it
  std::string_view text;       // as elementText, or utf8ElementText, writes it
};

// `bytes`, an address, for a page that shows it as a link's address and as
// its text (utf8ElementText when `utf8Text`, else elementText): one look at
// its bytes finds whether either needs anything replaced, as nearly every
// address needs nothing.
AddressAndText addressAndText(std::string_view bytes, bool utf8Text, std::string& attributeScratch,
                              std::string& textScratch);

}  // namespace zuva
