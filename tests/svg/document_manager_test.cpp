/*
 * Tests the manager that batches repaints and element removals, and the table of references
 * between elements with the closure that walks it. Manager tests load markup, register
 * CountingImage objects for its elements, and then advance the fake clock or run due messages,
 * because a request does its work later than the call. Table tests build elements by hand and need
 * no document.
 */
#include <algorithm>
#include <memory>
#include <string>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_image.h"
#include "images/bitmap.h"
#include "support/engine/engine_test.h"
#include "support/fake_clock.h"
#include "svg/render/svg_element_context.h"
#include "svg/svg_dependency_table.h"
#include "svg/svg_document_manager.h"
#include "url/url_api.h"

namespace torvi {
namespace {

// Without a profile the element belongs to no document, which is enough for the table tests.
std::unique_ptr<HtmlElement> MakeSvgElement(SvgElementType type, DocumentProfile* profile = nullptr) {
  return HtmlElement::Construct(profile, NamespaceIndex::Svg, static_cast<ElementType>(type));
}

/// A picture that counts how often it is asked to repaint.
class CountingImage final : public SvgImage {
 public:
  // Keeps a reference to the root, so the element must outlive the image.
  explicit CountingImage(HtmlElement& root) : root_(root) {}
  HtmlElement& GetRootElement() override { return root_; }
  Dimensions GetDimensions() override { return {}; }
  void OnViewportChanged() override {}
  void OnZoomChanged() override {}
  void Paint(PaintDevice&, const Rect&, const Rect&) override {}
  void Repaint() override { ++repaints; }
  std::unique_ptr<Bitmap> RenderToBitmap(Size) override { return nullptr; }
  bool IsOriginClean() override { return true; }

  int repaints = 0;

 private:
  HtmlElement& root_;
};

class SvgDocumentManagerTest : public EngineTest {
 protected:
  // Wraps the markup in an svg with the id "root", which ChildIds looks up. The syntax is forced
  // before the data is loaded.
  void LoadSvg(std::string_view inside) {
    document_ = std::make_unique<LogicalDocument>(nullptr);
    document_->ForceSyntax(DocumentSyntax::Svg);
    document_->LoadData(UrlApi::GetUrl(u"http://example.test/picture.svg"),
                        FromUtf8("<svg xmlns='http://www.w3.org/2000/svg' id='root'>" + std::string(inside) + "</svg>"),
                        false);
  }
  HtmlElement* Find(WideView id) { return document_->root()->FindById(id); }

  /// The ids of the children of the root svg, in order.
  std::string ChildIds() {
    // The ids are joined without a separator, so single letters keep the result readable: "abcd"
    // is four children. Nested elements do not appear.
    std::string ids;
    for (HtmlElement* child = Find(u"root")->first_child(); child; child = child->next())
      if (child->IsElement()) ids += ToUtf8(child->GetId());
    return ids;
  }

  // Members are destroyed in reverse order, so the manager goes while the document and the clock
  // still exist.
  FakeClock clock_;
  std::unique_ptr<LogicalDocument> document_;
  SvgDocumentManager manager_{nullptr};
};

TEST_F(SvgDocumentManagerTest, RepaintsOnceWhenTheEarliestRequestIsDue) {
  LoadSvg("");
  CountingImage image(*Find(u"root"));
  manager_.AddImage(image);
  // Both orders matter: a later deadline must not postpone the pending one, and an earlier one
  // must pull it forward. Either way the repaint is due at 10.
  for (const auto& [first, second] : {std::pair{30, 10}, std::pair{10, 30}}) {
    image.repaints = 0;
    manager_.ScheduleRepaint(first);
    manager_.ScheduleRepaint(second);
    clock_.Advance(9);
    EXPECT_EQ(image.repaints, 0) << first << " then " << second;
    clock_.Advance(1);
    EXPECT_EQ(image.repaints, 1) << first << " then " << second;
    // This moves the clock to 50, past the deadline of 30, to show that the later request was
    // merged and does not fire again.
    clock_.Advance(40);
    EXPECT_EQ(image.repaints, 1) << first << " then " << second;
  }
  // The image is local and is destroyed before the fixture's manager, so it has to be taken out
  // here.
  manager_.RemoveImage(image);
}

TEST_F(SvgDocumentManagerTest, LeavesOutPicturesInsideAnotherAndDetachedOnes) {
  LoadSvg("<svg id='inner'/>");
  CountingImage outer(*Find(u"root")), inner(*Find(u"inner"));
  manager_.AddImage(outer);
  manager_.AddImage(inner);
  EXPECT_EQ(manager_.GetOutermostImages(), std::vector<SvgImage*>{&outer});

  // The element uses the document's profile but is never put into its tree.
  std::unique_ptr<HtmlElement> detached = MakeSvgElement(SvgElementType::Svg, &document_->profile());
  CountingImage lost(*detached);
  manager_.AddImage(lost);
  // One request serves all registered images, yet only the outermost attached one repaints. The
  // inner picture lies below the root of the outer one.
  manager_.ScheduleRepaint(1);
  clock_.Advance(1);
  EXPECT_EQ(outer.repaints, 1);
  EXPECT_EQ(inner.repaints, 0);
  EXPECT_EQ(lost.repaints, 0);
  for (CountingImage* image : {&outer, &inner, &lost}) manager_.RemoveImage(*image);
}

TEST_F(SvgDocumentManagerTest, RemovesQueuedElementsInOneDeliveryInTheirOrder) {
  LoadSvg("<g id='a'><rect id='in-a'/></g><rect id='b'/><rect id='c'/><rect id='d'/>");
  ASSERT_EQ(ChildIds(), "abcd");
  SvgElementContext* waiting = SvgElementContext::GetOrCreate(*Find(u"c"));
  ASSERT_TRUE(waiting);
  EXPECT_FALSE(waiting->IsExcluded(*Find(u"c")));
  // Queuing works in two stages: the element counts as excluded at once, but stays in the tree
  // until the message is delivered.
  ASSERT_EQ(manager_.AddPendingRemoval(*Find(u"c")), STATUS_OK);
  EXPECT_TRUE(waiting->IsExcluded(*Find(u"c")));
  ASSERT_EQ(manager_.AddPendingRemoval(*Find(u"a")), STATUS_OK);
  // This element sits inside one that is already queued, so the delivery has to cope with a parent
  // and its descendant in the same batch.
  ASSERT_EQ(manager_.AddPendingRemoval(*Find(u"in-a")), STATUS_OK);
  ASSERT_EQ(manager_.AddPendingRemoval(*Find(u"d")), STATUS_OK);
  // Takes d back out of the queue, which is why it survives next to b, which was never queued.
  manager_.ForgetSubtree(*Find(u"d"));
  EXPECT_EQ(ChildIds(), "abcd");
  RunDueMessages();
  EXPECT_EQ(ChildIds(), "bd");
}

using SvgDependencyTableTest = EngineTest;

TEST_F(SvgDependencyTableTest, KeepsEachPairOnceFromBothEnds) {
  std::unique_ptr<HtmlElement> a = MakeSvgElement(SvgElementType::Use);
  std::unique_ptr<HtmlElement> b = MakeSvgElement(SvgElementType::Rect);
  std::unique_ptr<HtmlElement> c = MakeSvgElement(SvgElementType::Use);
  SvgDependencyTable table;
  // The first argument depends on the second. The repeated pair is stored once, so b ends up with
  // two dependents, a and c, and not three.
  table.AddReference(*a, *b);
  table.AddReference(*a, *b);
  table.AddReference(*c, *b);
  EXPECT_EQ(table.GetDependents(*b).size(), 2u);
  EXPECT_EQ(table.GetReferences(*a).size(), 1u);

  table.RemoveNode(*a);
  ASSERT_EQ(table.GetDependents(*b).size(), 1u);
  EXPECT_EQ(table.GetDependents(*b)[0], c.get());
  EXPECT_TRUE(table.GetReferences(*a).empty());
  // Removing a node that has no entries left is allowed.
  table.RemoveNode(*a);

  // Clears the pairs from the target's side, so c loses its reference too.
  table.ForgetTarget(*b);
  EXPECT_TRUE(table.GetDependents(*b).empty());
  EXPECT_TRUE(table.GetReferences(*c).empty());
}

TEST_F(SvgDependencyTableTest, TheClosureVisitsACycleOnceAndFollowsAncestorsWhenAsked) {
  std::unique_ptr<HtmlElement> group = MakeSvgElement(SvgElementType::G);
  HtmlElement& a = group->AppendChild(MakeSvgElement(SvgElementType::Use));
  std::unique_ptr<HtmlElement> b = MakeSvgElement(SvgElementType::Use);
  std::unique_ptr<HtmlElement> on_group = MakeSvgElement(SvgElementType::Use);
  SvgDependencyTable table;
  // a and b refer to each other, and on_group refers to the parent of a. Starting at b, the walk
  // reaches a and must stop when a leads back to b. With ancestors it also looks at the group
  // above a and so finds on_group, while the group itself is not reported.
  table.AddReference(a, *b);
  table.AddReference(*b, a);
  table.AddReference(*on_group, *group);

  for (const bool with_ancestors : {false, true}) {
    std::vector<HtmlElement*> visited;
    SvgDependencyClosure closure(
        table, [&](HtmlElement& element) { visited.push_back(&element); }, with_ancestors);
    closure.Add(*b);
    closure.Run();
    // Sorting both sides by address leaves the order of the visits out of the check.
    std::ranges::sort(visited);
    std::vector<HtmlElement*> expected =
        with_ancestors ? std::vector{&a, b.get(), on_group.get()} : std::vector{&a, b.get()};
    std::ranges::sort(expected);
    EXPECT_EQ(visited, expected) << with_ancestors;
  }
}

}  // namespace
}  // namespace torvi
