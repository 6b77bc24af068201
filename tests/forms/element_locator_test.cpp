/*
 * Checks that a place in a document, an element or an offset in a text, can be noted and then
 * found again, even in a tree built later from the same markup.
 */
#include "forms/history/element_locator.h"

#include <gmock/gmock.h>

#include "document/html_element.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

class ElementLocatorTest : public PageTest {};

TEST_F(ElementLocatorTest, TextIsFoundByItsRunAndTheOffsetIntoIt) {
  LoadHtml("<p id=p>ab</p>");
  HtmlElement& paragraph = ById("p");
  HtmlElement& second = paragraph.AppendChild(HtmlElement::ConstructText(u"cd"));

  // The two texts form one run "abcd", so offset 1 in "cd" is position 3 of the run and has to
  // lead back to the second text.
  const ElementLocator locator(second, 1);
  const auto found = locator.Resolve(*Doc().GetDocRoot());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->element, &second);
  EXPECT_EQ(found->offset, 1);

  // The end of the run stays in its last text.
  const auto end = ElementLocator(second, 2).Resolve(*Doc().GetDocRoot());
  ASSERT_TRUE(end);
  EXPECT_EQ(end->element, &second);
  EXPECT_EQ(end->offset, 2);
}

TEST_F(ElementLocatorTest, AnElementIsFoundAgainInATreeParsedAnew) {
  const std::string markup = "<div><p>one</p><p>two</p><foo>x</foo><foo id=t>y</foo></div><p id=after>";
  LoadHtml(markup);
  const ElementLocator target(ById("t"));
  const ElementLocator after(ById("after"));
  EXPECT_TRUE(target.Matches(ById("t")));
  EXPECT_FALSE(target.Matches(ById("after")));

  LoadHtml(markup);
  const auto found = target.Resolve(*Doc().GetDocRoot());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->element, &ById("t"));
  EXPECT_TRUE(after.Matches(ById("after")));

  // With no matching element in the tree, the result is empty instead of a near miss.
  LoadHtml("<div><p>one</p></div>");
  EXPECT_FALSE(target.Resolve(*Doc().GetDocRoot()));
}

}  // namespace
}  // namespace torvi
