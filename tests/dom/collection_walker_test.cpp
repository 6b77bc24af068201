/*
 * Loads small documents and compares what a CollectionWalker gives for rows, class names, image
 * names and tag names with ids written out by hand. Each test pairs a walker, built around one
 * filter, with a scope that names the start element, and the walker takes that scope anew at each
 * call. The Ids helper asks by index from either end, because the walker keeps a position between
 * calls and must give the same elements whichever way it moves.
 */
#include "dom/nodes/collection_walker.h"

#include <gtest/gtest.h>

#include "document/parsed_document_test.h"

namespace torvi {
namespace {

class CollectionWalkerTest : public ParsedDocumentTest {
 protected:
  // Lists the ids by index. Going downward it asks for the last index first: with three elements
  // the indexes are 2, 1, 0. An index without an element shows as "?", so a Length that is too
  // large fails the comparison instead of crashing.
  std::vector<WideString> Ids(CollectionWalker& walker, const CollectionScope& scope, bool downward) {
    std::vector<WideString> ids;
    const size_t length = walker.Length(scope);
    for (size_t i = 0; i < length; ++i) {
      HtmlElement* element = walker.Item(scope, downward ? length - 1 - i : i);
      ids.emplace_back(element ? element->GetId() : u"?");
    }
    // Back in document order, so that one expected list serves both directions.
    if (downward) std::ranges::reverse(ids);
    return ids;
  }
};

TEST_F(CollectionWalkerTest, RowsOfNestedTablesComeInTheSameOrderBothWays) {
  Load(
      "<table id=t><tr id=r1><td><table><tr id=inner><td>x</table></td></tr>"
      "<tr id=r2><td></td></tr><tbody><tr id=r3><td><table><tr id=inner2></table></td></tr></table>");
  CollectionWalker walker(std::make_unique<DomTypeFilter>(CollectionKind::Rows));
  const CollectionScope scope{.start = &ById(u"t")};
  const std::vector<WideString> expected{u"r1", u"r2", u"r3"};
  EXPECT_EQ(Ids(walker, scope, false), expected);
  // Without this the downward pass would start from what the upward pass left cached.
  walker.ResetCaches();
  EXPECT_EQ(Ids(walker, scope, true), expected);
  // With the position cached at the end, a walk back to the start still skips the nested rows.
  EXPECT_EQ(walker.Item(scope, 2)->GetId(), u"r3");
  EXPECT_EQ(walker.Item(scope, 0)->GetId(), u"r1");
  EXPECT_EQ(walker.Item(scope, 3), nullptr);
}

TEST_F(CollectionWalkerTest, ClassNamesAreWholeTokensBetweenWhiteSpaceAndSeparators) {
  Load(
      "<div id=root><p id=a class='x\ty'></p><p id=b class='y\fx z'></p><p id=c class='xy'></p>"
      "<p id=d class='x\xE2\x80\xA8y'></p><p id=e class='x\xC2\xA0y'></p><p id=f class='x\xE2\x80\x83y'></p>"
      "<p id=g class='x\xC2\x85y'></p></div>");
  // The wanted names are x and y whatever their order and padding. Element b matches although it
  // also has z, while c has the single name xy and fails.
  CollectionWalker walker(std::make_unique<DomClassNameFilter>(SplitClassNames(u" y\nx ")));
  const CollectionScope scope{.start = &ById(u"root")};
  // The line separator, the no-break space and the em space part names; a next-line control does not.
  EXPECT_EQ(Ids(walker, scope, false), (std::vector<WideString>{u"a", u"b", u"d", u"e", u"f"}));
  EXPECT_TRUE(SplitClassNames(u" \t\f").empty());
}

TEST_F(CollectionWalkerTest, NamedItemTellsOfASecondMatchAndRemembersMisses) {
  Load("<div id=root><img id=x><img name=x><img id=y></div>");
  CollectionWalker walker(std::make_unique<DomTypeFilter>(CollectionKind::Images));
  const CollectionScope scope{.start = &ById(u"root")};
  bool several = false;
  EXPECT_EQ(walker.NamedItem(scope, u"x", true, true, &several), &ById(u"x"));
  EXPECT_TRUE(several);
  // The flag is still true from the search for x, so this also shows that a call clears it.
  EXPECT_EQ(walker.NamedItem(scope, u"y", true, true, &several), &ById(u"y"));
  EXPECT_FALSE(several);
  EXPECT_EQ(walker.NamedItem(scope, u"z", true, true), nullptr);
}

TEST_F(CollectionWalkerTest, TagNamesMatchByCaseAndNamespace) {
  Load("<div id=root><P id=a></P><span id=b></span><p id=c></p></div>");
  const CollectionScope scope{.start = &ById(u"root")};
  CollectionWalker any_case(std::make_unique<DomTagNameFilter>(nullptr, u"*", u"p", false));
  EXPECT_EQ(Ids(any_case, scope, false), (std::vector<WideString>{u"a", u"c"}));
  // With no namespace given and any name allowed, the three children count and the start element
  // does not.
  CollectionWalker none_namespace(std::make_unique<DomTagNameFilter>(nullptr, std::nullopt, u"*", false));
  EXPECT_EQ(none_namespace.Length(scope), 3u);
  CollectionWalker xhtml(std::make_unique<DomTagNameFilter>(nullptr, u"http://www.w3.org/1999/xhtml", u"*", false));
  EXPECT_EQ(xhtml.Length(scope), 0u);
}

}  // namespace
}  // namespace torvi
