#include "page/escape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "page/linker.h"
#include "support/bytes.h"
#include "support/links.h"
#include "testpage/test_page.h"

namespace zuva {
namespace {

struct EscapeCase {
  std::string bytes;
  std::string attribute;  // as an href or src value quoted with "'"
  std::string text;       // as the text of an element
};

const EscapeCase kEscapeCases[] = {
    {"", "", ""},
    {"http://a/b.jpg", "http://a/b.jpg", "http://a/b.jpg"},
    {"Saint_Peter's.jpg", "Saint_Peter&#39;s.jpg", "Saint_Peter's.jpg"},
    {"?a=1&b=2", "?a=1&amp;b=2", "?a=1&amp;b=2"},
    // Already escaped-looking text is taken literally, so it reads back as written.
    {"&amp;&lt;&copy;&#39;", "&amp;amp;&amp;lt;&amp;copy;&amp;#39;",
     "&amp;amp;&amp;lt;&amp;copy;&amp;#39;"},
    {"<img src=y onerror=alert(1)>", "<img src=y onerror=alert(1)>",
     "&lt;img src=y onerror=alert(1)>"},
    {"x' onmouseover='alert(1)", "x&#39; onmouseover=&#39;alert(1)", "x' onmouseover='alert(1)"},
    {"a b\"c>", "a b\"c>", "a b\"c>"},
    {"&&''<<", "&amp;&amp;&#39;&#39;<<", "&amp;&amp;''&lt;&lt;"},
    {std::string("\0\xE9\r", 3), std::string("\0\xE9\r", 3), std::string("\0\xE9\r", 3)},

    // Addresses a browser would run are written empty, and still shown as text.
    {"javascript:alert(1)", "", "javascript:alert(1)"},
    {"JaVaScRiPt:alert(1)", "", "JaVaScRiPt:alert(1)"},
    {"vbscript:msgbox(1)", "", "vbscript:msgbox(1)"},
    {"VBScript:x", "", "VBScript:x"},
    {" \tjavascript:alert(1)", "", " \tjavascript:alert(1)"},
    {std::string("\0\x01\x1F \x20javascript:x", 17), "",
     std::string("\0\x01\x1F \x20javascript:x", 17)},
    {"java\tscript:alert(1)", "", "java\tscript:alert(1)"},
    {"j\na\rv\r\nascript\t:x", "", "j\na\rv\r\nascript\t:x"},
    {"\tv\nb\rs\tcript:x", "", "\tv\nb\rs\tcript:x"},
    {"javascript:", "", "javascript:"},
    // Decided on the address as written: what follows the scheme does not matter.
    {"javascript:a('&<\xC3\xA9')", "", "javascript:a('&amp;&lt;\xC3\xA9')"},
    // Near misses stay: other bytes inside the scheme, a path, another scheme.
    {"jav ascript:x", "jav ascript:x", "jav ascript:x"},
    {"java\x0Bscript:x", "java\x0Bscript:x", "java\x0Bscript:x"},
    {"./javascript:x", "./javascript:x", "./javascript:x"},
    {"http://x/javascript:y", "http://x/javascript:y", "http://x/javascript:y"},
    {"javascripts:x", "javascripts:x", "javascripts:x"},
    {"javascript", "javascript", "javascript"},
    {"javascript;x", "javascript;x", "javascript;x"},
    {"vbscrip:x", "vbscrip:x", "vbscrip:x"},
    {"\xC2\xA0javascript:x", "%C2%A0javascript:x", "\xC2\xA0javascript:x"},
    {"&#106;avascript:x", "&amp;#106;avascript:x", "&amp;#106;avascript:x"},

    // Well-formed UTF-8 of 2, 3 and 4 bytes, at the edges of each range.
    {"caf\xC3\xA9.png", "caf%C3%A9.png", "caf\xC3\xA9.png"},
    {"\xC2\x80\xDF\xBF", "%C2%80%DF%BF", "\xC2\x80\xDF\xBF"},
    {"\xE6\x97\xA5\xE6\x9C\xAC.png", "%E6%97%A5%E6%9C%AC.png", "\xE6\x97\xA5\xE6\x9C\xAC.png"},
    {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", "%E0%A0%80%ED%9F%BF%EE%80%80%EF%BF%BF",
     "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
    {"\xF0\x9F\x98\x80 x.png", "%F0%9F%98%80 x.png", "\xF0\x9F\x98\x80 x.png"},
    {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "%F0%90%80%80%F4%8F%BF%BF",
     "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
    {"a&\xC3\xA9'<", "a&amp;%C3%A9&#39;<", "a&amp;\xC3\xA9'&lt;"},
    // Ill-formed bytes stay as they are: a legacy encoding, a lone continuation
    // byte, overlong forms, surrogates, above U+10FFFF, cut short.
    {"caf\xE9.png", "caf\xE9.png", "caf\xE9.png"},
    {"\x80x\xBF", "\x80x\xBF", "\x80x\xBF"},
    {"\xC0\xAF\xC1\xBF", "\xC0\xAF\xC1\xBF", "\xC0\xAF\xC1\xBF"},
    {"\xE0\x9F\xBF", "\xE0\x9F\xBF", "\xE0\x9F\xBF"},
    {"\xF0\x8F\xBF\xBF", "\xF0\x8F\xBF\xBF", "\xF0\x8F\xBF\xBF"},
    {"\xED\xA0\x80\xED\xBF\xBF", "\xED\xA0\x80\xED\xBF\xBF", "\xED\xA0\x80\xED\xBF\xBF"},
    {"\xF4\x90\x80\x80\xF5\x80\x80\x80\xFF", "\xF4\x90\x80\x80\xF5\x80\x80\x80\xFF",
     "\xF4\x90\x80\x80\xF5\x80\x80\x80\xFF"},
    {"a\xC3", "a\xC3", "a\xC3"},
    {"a\xE6\x97", "a\xE6\x97", "a\xE6\x97"},
    {"a\xF0\x9F\x98", "a\xF0\x9F\x98", "a\xF0\x9F\x98"},
    // A sequence broken off by an ASCII byte stays; the next one is encoded.
    {"\xE6\x97x\xC3\xA9", "\xE6\x97x%C3%A9", "\xE6\x97x\xC3\xA9"},
    {"\xC3\xC3\xA9", "\xC3%C3%A9", "\xC3\xC3\xA9"},
    // Already percent-encoded: "%" is not touched.
    {"caf%C3%A9.png?q=100%", "caf%C3%A9.png?q=100%", "caf%C3%A9.png?q=100%"},
};

TEST(Escape, EachPlaceGetsItsOwnReplacementsAndNothingElse) {
  for (const EscapeCase& c : kEscapeCases) {
    // Scratch left over from an earlier address must not show.
    std::string scratch = "left over";
    EXPECT_EQ(addressAttribute(c.bytes, scratch), c.attribute) << c.bytes;
    scratch = "left over";
    EXPECT_EQ(elementText(c.bytes, scratch), c.text) << c.bytes;
  }
}

TEST(Escape, AByteToReplaceIsFoundAtEveryPlaceOfAnyLength) {
  // Long addresses are searched in blocks, the last one overlapping the one
  // before: every position of every length up to three blocks.
  const std::pair<std::string, std::string> marks[] = {
      {"&", "&amp;"}, {"'", "&#39;"}, {"\xC3\xA9", "%C3%A9"}, {"\xF0\x9F\x98\x80", "%F0%9F%98%80"}};
  for (const auto& [mark, written] : marks) {
    for (size_t size = mark.size(); size <= 48; ++size) {
      for (size_t at = 0; at + mark.size() <= size; ++at) {
        std::string address(size, 'a');
        address.replace(at, mark.size(), mark);
        std::string expected(size, 'a');
        expected.replace(at, mark.size(), written);
        std::string scratch;
        ASSERT_EQ(addressAttribute(address, scratch), expected) << "size " << size << ", at " << at;
      }
      std::string plain(size, 'a');
      std::string scratch;
      EXPECT_EQ(addressAttribute(plain, scratch).data(), plain.data()) << "size " << size;
    }
  }
}

// One look for both places finds what each place's own look finds, at
// every position of every length up to three blocks, and leaves an address
// that needs nothing where it is.
TEST(Escape, AddressAndTextGivesWhatEachPlaceGivesAlone) {
  std::vector<std::string> addresses;
  for (const EscapeCase& c : kEscapeCases) addresses.push_back(c.bytes);
  for (const std::string mark : {"&", "'", "<", "\xC3\xA9", "\xE9", "\x7F"}) {
    for (size_t size = mark.size(); size <= 48; ++size) {
      for (size_t at = 0; at + mark.size() <= size; ++at) {
        std::string address(size, 'a');
        address.replace(at, mark.size(), mark);
        addresses.push_back(address);
      }
    }
  }
  for (size_t size = 0; size <= 48; ++size) addresses.push_back(std::string(size, 'a'));
  for (const std::string& address : addresses) {
    for (bool utf8Text : {false, true}) {
      std::string scratch;
      std::string attributeScratch = "left over";
      std::string textScratch = "left over";
      const AddressAndText both = addressAndText(address, utf8Text, attributeScratch, textScratch);
      ASSERT_EQ(both.attribute, addressAttribute(address, scratch)) << address << utf8Text;
      ASSERT_EQ(both.text,
                utf8Text ? utf8ElementText(address, scratch) : elementText(address, scratch))
          << address << utf8Text;
      const bool plain = address.find_first_of("&'<") == std::string::npos &&
                         std::all_of(address.begin(), address.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      if (plain && !runsScript(address)) {
        EXPECT_EQ(both.attribute.data(), address.data()) << address;
        EXPECT_EQ(both.text.data(), address.data()) << address;
      }
    }
  }
}

TEST(Escape, TheTestPageWritesEachAddressForEachPlace) {
  for (const EscapeCase& c : kEscapeCases) {
    StringList links;
    links.append(c.bytes);
    StringSink sink;
    PageWriter out(sink);
    writeTestPageBody(links, out, "\n");
    out.flush();
    EXPECT_EQ(sink.bytes, "<a href='" + c.attribute + "'>" + c.text + " </a> <br>\n<br><img src='" +
                              c.attribute +
                              "' border=0 alt='can you see your image?' > \n<hr> <br>\n")
        << c.bytes;
  }
}

TEST(Escape, TheGeneratedPageLinksToEachAddressAsAnAttribute) {
  for (const EscapeCase& c : kEscapeCases) {
    StringList links;
    links.append(c.bytes);
    StringList none;
    PickSource source(PickSource::kInitialState);
    CharacterLinker linker(drawableLinks({none, links}), source);
    EXPECT_EQ(linkLine(linker, "x"), "<a href='" + c.attribute + "'>x</a>") << c.bytes;
  }
}

TEST(Escape, RunsScriptReadsTheSchemeAsABrowserDoes) {
  EXPECT_TRUE(runsScript(std::string("\0javascript:", 12)));
  EXPECT_TRUE(runsScript(" \x1F\tJAVA\r\nSCRIPT:"));
  EXPECT_TRUE(runsScript("\n\nvbscript:"));
  EXPECT_FALSE(runsScript(""));
  EXPECT_FALSE(runsScript(" \t\r\n"));
  EXPECT_FALSE(runsScript("javascript"));
  EXPECT_FALSE(runsScript("javascript\t"));
  EXPECT_FALSE(runsScript("\x7Fjavascript:"));
  EXPECT_FALSE(runsScript("\xA0javascript:"));
  EXPECT_FALSE(runsScript("java script:"));
  EXPECT_FALSE(runsScript("data:text/html,<script>"));
}

}  // namespace
}  // namespace zuva
