/*
 * Checks how positioned pieces of XML source become the numbered, escaped excerpt of an error
 * page.
 */
#include "document/parser/xml_error_page.h"

#include <gtest/gtest.h>

#include "xml/xml_error.h"

namespace torvi {
namespace {

using enum XmlErrorExcerpt::Kind;

// Lines are given from zero and printed from one. The error spans two lines, so its emphasis is
// closed at the line end and opened again on the next.
TEST(XmlErrorExcerptTest, EscapesTheSourceAndEmphasisesTheErrorLineByLine) {
  const XmlErrorExcerpt excerpt{{{Text, {0, 0}, u"<a>"},
                                 {ErrorStart, {0, 3}, u""},
                                 {RestOfLine, {0, 3}, u"</b"},
                                 {Text, {1, 0}, u">"},
                                 {ErrorEnd, {1, 1}, u""},
                                 {RestOfLine, {1, 1}, u"&"}}};
  EXPECT_EQ(ToUtf8(XmlErrorExcerptMarkup(excerpt)),
            "<pre>  1: &lt;a&gt;<em class=\"error\">&lt;/b</em>\n"
            "  2: <em class=\"error\">&gt;</em>&amp;\n</pre>\n");
}

TEST(XmlErrorExcerptTest, AGapBetweenLinesStartsANewBlock) {
  const XmlErrorExcerpt excerpt{{{RestOfLine, {0, 0}, u"a"}, {RestOfLine, {99, 0}, u"b"}}};
  EXPECT_EQ(ToUtf8(XmlErrorExcerptMarkup(excerpt)), "<pre>  1: a\n</pre>\n<pre>100: b\n</pre>\n");
}

}  // namespace
}  // namespace torvi
