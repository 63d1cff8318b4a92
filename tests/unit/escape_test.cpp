#include "page/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace zuva {
namespace {

struct EscapeCase {
  std::string bytes;
  std::string attribute;  // in an attribute value quoted with "'"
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
};

TEST(Escape, EachPlaceGetsItsOwnReplacementsAndNothingElse) {
  for (const EscapeCase& c : kEscapeCases) {
    // Scratch left over from an earlier address must not show.
    std::string scratch = "left over";
    EXPECT_EQ(attributeValue(c.bytes, scratch), c.attribute) << c.bytes;
    scratch = "left over";
    EXPECT_EQ(elementText(c.bytes, scratch), c.text) << c.bytes;
  }
}

}  // namespace
}  // namespace zuva
