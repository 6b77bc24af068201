#include <gtest/gtest.h>

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

class DirtyMarksTest : public PageTest {
 protected:
  /// Lays the page out, so that nothing is left marked, and marks `element` dirty with boxes.
  void MarkAfterLayout(HtmlElement& element) {
    WaitUntilLoaded();
    for (HtmlElement* each = &element; each; each = each->parent())
      each->ClearFlag({ElementFlag::NeedsLayout, ElementFlag::BoxDirty});
    element.MarkDirty(&Doc());
  }
};

// What lies inside a drawing, its texts as well as its elements, is left to the drawing to lay out; the page's own
// content, also inside a foreignObject, marks its way up.
TEST_F(DirtyMarksTest, TheTextsOfADrawingMarkNothingAndThePagesOwnMarkTheirAncestors) {
  LoadHtml(
      "<html xmlns='http://www.w3.org/1999/xhtml'><body><p id='p'>words</p>"
      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><text id='t' x='0' y='20'>label</text>"
      "<foreignObject width='50' height='50'><div xmlns='http://www.w3.org/1999/xhtml' id='d'>inside</div>"
      "</foreignObject></svg></body></html>",
      "xhtml");
  struct Case {
    const char* id;
    bool marks;
  };
  for (const Case test : {Case{"p", true}, Case{"t", false}, Case{"d", true}}) {
    SCOPED_TRACE(test.id);
    HtmlElement& text = *ById(test.id).first_child();
    ASSERT_TRUE(text.IsText());
    MarkAfterLayout(text);
    EXPECT_EQ(text.HasFlag(ElementFlag::NeedsLayout), test.marks);
    EXPECT_EQ(ById(test.id).HasFlag(ElementFlag::NeedsLayout), test.marks);
  }
}

}  // namespace
}  // namespace torvi
