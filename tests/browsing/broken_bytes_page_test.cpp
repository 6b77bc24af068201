#include <gmock/gmock.h>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

using testing::HasSubstr;
using BrokenBytesPageTest = PageTest;

// Bytes that are broken in the document's charset make an XML document ill-formed where they stand, in a frame as on
// its own; HTML shows a replacement character in their place.
TEST_F(BrokenBytesPageTest, StopAnXmlDocumentAndShowAsAReplacementInHtml) {
  LoadHtml("<root>a \xBF b</root>", "xml");
  EXPECT_THAT(Text(), HasSubstr("XML parsing failed"));
  LoadHtml("<?xml version='1.0' encoding='utf-8'?><root>a \xC2\xBF b</root>", "xml");
  EXPECT_EQ(Text(), "a \xC2\xBF b");
  LoadHtml("<meta charset=utf-8><p>a \xBF b", "html");
  EXPECT_EQ(Text(), "a \xEF\xBF\xBD b");

  AddFile("broken.xml", "<root><a>\xE2\x82</a><b/></root>");
  LoadHtml(
      "<title>-</title><script>function loaded(frame) { var d = frame.contentDocument;"
      " document.title = d.documentElement.nodeName + ',' + d.getElementsByTagName('b').length; }</script>"
      "<iframe src=broken.xml onload=loaded(this)></iframe>");
  // The frame shows the error page in place of the document.
  EXPECT_EQ(Title(), "HTML,0");
}

}  // namespace
}  // namespace torvi
