/*
 * Checks the copies that a use element gets of its target: their structure, what they paint, when
 * they are rebuilt and where copying stops. Load parses the markup, creates the SVG context for
 * the root and takes a render job from it; Paint renders the whole canvas, and At reads single
 * pixels back. Painting also builds the instances, so tests look for copies after a Paint or after
 * calling SvgBuildUseInstance themselves. Document changes are followed by another Paint before
 * the pixels or the copies are looked at.
 */
#include "svg/render/svg_use_instance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/document_context.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/attribute_access.h"
#include "document/tree/tree_hooks.h"
#include "support/engine/engine_test.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_render_job.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_status.h"
#include "url/url_api.h"

namespace torvi {
namespace {

// Alpha is in the top byte, followed by red, green and blue.
constexpr Pixel kBlue = 0xff0000ff, kLime = 0xff00ff00;

class SvgUseInstanceTest : public EngineTest {
 protected:
  // Returns nothing because the ASSERT macros need a void function.
  void Load(const std::string& inside) {
    document_ = std::make_unique<LogicalDocument>(nullptr);
    document_->ForceSyntax(DocumentSyntax::Svg);
    document_->LoadData(UrlApi::GetUrl(u"http://example.test/uses.svg"),
                        FromUtf8("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
                                 " id='root' width='100' height='100'>" +
                                 inside + "</svg>"),
                        false);
    HtmlElement& root = ById(u"root");
    // The context has to be created before Find can return it, and the render job is then taken
    // from that context.
    SvgEngine::Get().CreateDocumentContext(root, document_.get());
    context_ = SvgDocumentContext::Find(root);
    ASSERT_TRUE(context_);
    job_ = SvgEngine::Get().GetRenderJob(*context_, 100, 100, 1);
    ASSERT_TRUE(job_);
  }
  // Sets the whole canvas as the render rectangle each time, so that a repaint also covers places
  // a change has emptied.
  void Paint() {
    ASSERT_EQ(job_->SetRenderRect({0, 0, 100, 100}), STATUS_OK);
    ASSERT_EQ(job_->Render(), STATUS_OK);
  }
  // A wholly transparent pixel is reported as 0 whatever its colour bits, so tests can compare
  // empty places with 0. Both coordinates must be from 0 to 99.
  Pixel At(int x, int y) const {
    const Pixel pixel = job_->canvas()->target()->Row(y)[x];
    return AlphaOf(pixel) == 0 ? 0 : pixel;
  }
  HtmlElement& ById(WideView id) const { return *document_->root()->FindById(id); }
  // Goes through the raw child links, since FirstChildActual does not show the instance. Null
  // means that none has been built.
  static HtmlElement* Instance(const HtmlElement& use) {
    for (HtmlElement* child = use.first_child(); child; child = child->next())
      if (SvgIsUseInstance(*child)) return child;
    return nullptr;
  }
  // The markup writes xlink:href, so href must go into the XLink namespace to replace that
  // attribute and not add a second one.
  void SetAttribute(WideView id, WideView name, WideView value) {
    DomSetAttribute(ById(id), DocumentContext(document_.get()), name,
                    name == u"href" ? NamespaceIndex::Xlink : NamespaceIndex::None, value);
  }

  std::unique_ptr<LogicalDocument> document_;
  // Neither pointer is owned here; Load sets both.
  SvgDocumentContext* context_ = nullptr;
  SvgRenderJob* job_ = nullptr;
};

TEST_F(SvgUseInstanceTest, TheInstanceCopiesTheTargetAndReadsItsAttributes) {
  Load(
      "<defs><g id='t'><rect id='r' width='10' height='10' fill='lime'/><circle id='c' cx='30' cy='5' r='5' "
      "fill='blue'/></g></defs><use id='u' xlink:href='#t' x='50' y='50'/>");
  Paint();
  HtmlElement& use = ById(u"u");
  HtmlElement* root = Instance(use);
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->IsMatchingType(SvgUseInstanceRoot));
  // The instance root stands for the target g itself, and the children below it stand for the rect
  // and the circle.
  EXPECT_EQ(&SvgGetSourceElement(*root), &ById(u"t"));
  ASSERT_TRUE(root->first_child() && root->first_child()->next());
  EXPECT_TRUE(root->first_child()->IsMatchingType(SvgInstanceCopy));
  EXPECT_EQ(&SvgEngine::Get().ResolveInstance(*root->first_child()), &ById(u"r"));
  EXPECT_EQ(&SvgGetSourceElement(*root->first_child()->next()), &ById(u"c"));
  // A copy leads back to the use that made it. The use itself is in no instance, so it has none.
  EXPECT_EQ(SvgGetCorrespondingUseElement(*root->first_child()), &use);
  EXPECT_EQ(SvgGetCorrespondingUseElement(use), nullptr);
  EXPECT_TRUE(SvgGetUseFlag(use, SvgUseFlag::Built));
  // The copy is the page's own: scripts and markup do not see it among the use's children.
  EXPECT_EQ(use.FirstChildActual(), nullptr);
  // The use moves its copy by 50 both ways: the rect covers 50 to 60, and the circle's centre goes
  // from (30, 5) to (80, 55). Nothing at (5, 5) shows that the original in defs is not drawn.
  EXPECT_EQ(At(55, 55), kLime);
  EXPECT_EQ(At(80, 55), kBlue);
  EXPECT_EQ(At(5, 5), 0u);
  // A press on the copy finds the element it copies.
  EXPECT_EQ(SvgEngine::HitTestPoint(*context_, {55, 55}), root->first_child());
}

TEST_F(SvgUseInstanceTest, AUseOfItsOwnAncestorIsACycleAndASiblingIsNot) {
  Load(
      "<g id='a'><rect width='5' height='5'/><use id='self' xlink:href='#a'/></g>"
      "<g id='b'><use id='sibling' xlink:href='#a' x='20'/></g>"
      "<g id='c'><use id='through' xlink:href='#d'/></g><g id='d'><use xlink:href='#c'/></g>");
  // The second argument is the element that receives the copy, and the first is the use whose href
  // is read. They are the same for a use in the document and differ for a copied use, as further
  // down.
  EXPECT_EQ(SvgBuildUseInstance(context_, ById(u"self"), ById(u"self")), SVG_STATUS_REFERENCE_CYCLE);
  EXPECT_EQ(Instance(ById(u"self")), nullptr);
  ASSERT_EQ(SvgBuildUseInstance(context_, ById(u"sibling"), ById(u"sibling")), STATUS_OK);
  HtmlElement* copy = Instance(ById(u"sibling"));
  ASSERT_TRUE(copy);
  // The copy of the cyclic use inside the sibling's copy refuses to copy again.
  HtmlElement* inner = copy->first_child()->next();
  // The copied group holds the rect first, so the rect's next sibling is the copy of the use self.
  ASSERT_TRUE(inner && SvgGetSourceElement(*inner).IsMatchingType(SvgElementType::Use));
  EXPECT_EQ(SvgBuildUseInstance(context_, SvgGetSourceElement(*inner), *inner), SVG_STATUS_REFERENCE_CYCLE);
  // Uses that name each other through groups draw what they can and stop.
  Paint();
  // The use through is built although its copy of d contains a use of c, which is an ancestor of
  // through. Only that inner step closes the cycle.
  EXPECT_TRUE(SvgGetUseFlag(ById(u"through"), SvgUseFlag::Built));
}

TEST_F(SvgUseInstanceTest, ChangesToTheTargetRebuildTheInstance) {
  Load(
      "<defs><g id='t'><rect id='r' width='10' height='10' fill='lime'/></g>"
      "<rect id='other' width='10' height='10' fill='blue'/></defs><use id='u' xlink:href='#t' x='20' y='20'/>");
  Paint();
  EXPECT_EQ(At(25, 25), kLime);
  const DocumentContext context(document_.get());

  // A child added to the target appears in the copy.
  std::unique_ptr<HtmlElement> added = HtmlElement::Construct(&document_->profile(), NamespaceIndex::Svg,
                                                              static_cast<ElementType>(SvgElementType::Rect));
  HtmlElement& rect = ById(u"t").AppendChild(std::move(added));
  DomSetAttribute(rect, context, u"x", NamespaceIndex::None, u"40");
  DomSetAttribute(rect, context, u"width", NamespaceIndex::None, u"10");
  DomSetAttribute(rect, context, u"height", NamespaceIndex::None, u"10");
  // AppendChild is called directly on the tree, so the hook is called by hand, once the rect is in
  // place and has its attributes.
  InsertedHook(context, rect, true);
  Paint();
  // The new rect starts at 40 and the use adds 20, so it covers 60 to 70. It has no fill attribute
  // and is painted in the default opaque black.
  EXPECT_EQ(At(65, 25), 0xff000000);
  EXPECT_EQ(Instance(ById(u"u"))->first_child()->next()->IsMatchingType(SvgInstanceCopy), true);

  // A child removed from it leaves the copy.
  HtmlElement& first = ById(u"r");
  // The parent is read before Unlink because the hook needs the one the element had.
  HtmlElement* parent = first.parent();
  first.Unlink();
  // Once unlinked, the element is no longer owned by the tree. This pointer takes it over and
  // keeps it alive through the hook.
  std::unique_ptr<HtmlElement> removed(&first);
  RemovedHook(context, first, *parent);
  Paint();
  EXPECT_EQ(At(25, 25), 0u);

  // Another element taking the id is copied in its place, and so is the element that the href names.
  SetAttribute(u"t", u"id", u"gone");
  // The old holder gave up the id first, so the two elements never share it.
  SetAttribute(u"other", u"id", u"t");
  Paint();
  EXPECT_EQ(At(25, 25), kBlue);
  EXPECT_EQ(At(65, 25), 0u);
  SetAttribute(u"u", u"href", u"#gone");
  Paint();
  EXPECT_EQ(At(25, 25), 0u);
  // The group now named gone has lost its lime rect and kept the black one, so only the place at
  // 65 is painted.
  EXPECT_EQ(At(65, 25), 0xff000000);
}

TEST_F(SvgUseInstanceTest, UsesOfUsesStopAtTheNestingLimit) {
  // Each level uses the one below twice: without a limit the copies would double at every level.
  std::string markup = "<defs><rect id='l0' width='1' height='1' fill='lime'/>";
  // Level 1 holds 2 rects, level 2 holds 4, and level 40 would hold 2 to the power of 40, over a
  // million million.
  for (int level = 1; level <= 40; ++level)
    markup += "<g id='l" + std::to_string(level) + "'><use xlink:href='#l" + std::to_string(level - 1) +
              "'/><use xlink:href='#l" + std::to_string(level - 1) + "'/></g>";
  Load(markup + "</defs><use xlink:href='#l40'/><rect x='50' y='50' width='10' height='10' fill='blue'/>");
  Paint();
  // The blue rect comes after the use in the document, so its pixel shows that the render went on
  // past the nested uses.
  EXPECT_EQ(At(55, 55), kBlue);
}

}  // namespace
}  // namespace torvi
