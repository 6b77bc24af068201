/*
 * Walks small SVG documents with a visitor that appends the id of what it draws to a string, so
 * that one comparison checks the order, the parts passed over and where a list of children ended.
 * Load parses the markup under a root with id r, so the expected strings start with r. Walk then
 * sets the traversal up or, after a timeout, resumes it. The traversal and the string belong to
 * the fixture, so both outlast a single slice of a walk.
 */
#include "svg/render/svg_traversal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "support/engine/engine_test.h"
#include "support/fake_clock.h"
#include "svg/render/svg_element_context.h"
#include "svg/values/svg_status.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// Notes the ids of the elements it draws, in order, and lets time pass as each is drawn.
class RecordingVisitor final : public SvgVisitor {
 public:
  // The clock may be null, and then drawing an element takes no time.
  RecordingVisitor(std::string& drawn, FakeClock* clock, int ms_per_element)
      : drawn_(drawn), clock_(clock), ms_per_element_(ms_per_element) {}

  /// A text takes tspans alone, as a paint walk's text does a list of its own.
  bool GetChildFilter(SvgVisitInfo& visit, std::span<const SvgElementType>& filter) override {
    // Static, because the span handed back through filter still points at this array after the
    // call returns.
    static constexpr SvgElementType kTextChildren[] = {SvgElementType::Tspan};
    if (visit.element->IsMatchingType(SvgElementType::Text)) filter = kTextChildren;
    return visit.element->IsAnyOf(SvgElementType::Svg, SvgElementType::G, SvgElementType::Switch, SvgElementType::Text);
  }
  Status Test(SvgVisitInfo& visit, bool&) override {
    if (visit.node->IsText()) return SVG_STATUS_NOT_RENDERED;
    SvgElementContext* context = SvgElementContext::GetOrCreate(*visit.node);
    // An excluded child of a switch is only skipped, so that the next sibling gets its chance.
    // NOT_RENDERED would end the switch there.
    if (context->IsExcluded(*visit.element))
      return visit.Has(SvgVisitFlag::SwitchChild) ? SVG_STATUS_SKIP : SVG_STATUS_NOT_RENDERED;
    return STATUS_OK;
  }
  Status Enter(SvgVisitInfo& visit) override {
    return visit.element->GetAttrAsText(SvgAttr::Class) == u"hidden" ? SVG_STATUS_NOT_RENDERED : STATUS_OK;
  }
  Status Draw(SvgVisitInfo& visit) override {
    drawn_ += ToUtf8(visit.element->GetId());
    if (clock_) clock_->Skip(ms_per_element_);
    return STATUS_OK;
  }
  // The first child of a switch that is left without an error stops its siblings. This is why c is
  // never drawn once b has been.
  Status Leave(SvgVisitInfo& visit, Status status) override {
    if (IsOk(status) && visit.Has(SvgVisitFlag::SwitchChild)) return SVG_STATUS_STOP_SIBLINGS;
    return status;
  }

 private:
  std::string& drawn_;
  FakeClock* clock_;
  int ms_per_element_;
};

class SvgTraversalTest : public EngineTest {
 protected:
  // The element returned belongs to document_, so it is valid only until the next Load.
  HtmlElement& Load(const std::string& inside) {
    document_ = std::make_unique<LogicalDocument>(nullptr);
    document_->ForceSyntax(DocumentSyntax::Svg);
    document_->LoadData(UrlApi::GetUrl(u"http://example.test/walk.svg"),
                        FromUtf8("<svg xmlns='http://www.w3.org/2000/svg' id='r'>" + inside + "</svg>"), false);
    return *document_->root()->FindById(u"r");
  }

  // On a resumed walk the root, the clock and ms are ignored: the visitor made by the first call
  // is still in use.
  Status Walk(HtmlElement& root, bool time_sliced, FakeClock* clock = nullptr, int ms = 0) {
    if (!traversal_.IsResuming()) {
      SvgVisitInfo visit;
      traversal_.SetUp(root, std::make_unique<RecordingVisitor>(drawn_, clock, ms), visit);
    }
    return traversal_.Run(time_sliced);
  }

  std::unique_ptr<LogicalDocument> document_;
  SvgTraversal traversal_;
  std::string drawn_;
};

TEST_F(SvgTraversalTest, VisitsInDocumentOrderAndPassesOverForeignElements) {
  // The rect y is itself an SVG element, but it sits inside the foreign z and is passed over with
  // it.
  HtmlElement& root = Load(
      "<g id='a'><rect id='b'/><x:q xmlns:x='urn:other' id='z'><rect id='y'/></x:q><rect id='c'/></g>"
      "<rect id='d'/>");
  EXPECT_EQ(Walk(root, false), STATUS_OK);
  EXPECT_EQ(drawn_, "rabcd");
}

TEST_F(SvgTraversalTest, ASwitchDrawsItsFirstChildThatPasses) {
  HtmlElement& root = Load(
      "<switch id='s'><rect id='a' requiredExtensions='urn:none'/><rect id='b'/><rect id='c'/></switch>"
      "<switch id='t'><rect id='d' class='hidden'/><rect id='e'/></switch><rect id='f'/>");
  EXPECT_EQ(Walk(root, false), STATUS_OK);
  // b passes and ends its switch; d is not rendered, which under a switch also ends it.
  EXPECT_EQ(drawn_, "rsbtf");
}

TEST_F(SvgTraversalTest, AChildThatItsParentDoesNotTakeEndsTheChildrenButNotTheWalk) {
  HtmlElement& root = Load("<text id='t'>x<tspan id='a'/>y<rect id='z'/><tspan id='b'/></text><rect id='c'/>");
  EXPECT_EQ(Walk(root, false), STATUS_OK);
  // Text between the tspans passes; the rect ends the text's children, and the walk goes on after the text.
  EXPECT_EQ(drawn_, "rtac");
}

TEST_F(SvgTraversalTest, ATimeSlicedWalkResumesWithoutDrawingAnythingTwice) {
  FakeClock clock;
  std::string inside;
  for (int i = 0; i < 40; ++i) inside += "<g id='g" + std::to_string(i) + "'><rect id='." + "'/></g>";
  HtmlElement& root = Load(inside);
  int slices = 0;
  Status status;
  // The limit of 100 slices ends the loop if a walk keeps timing out without getting anywhere.
  do {
    status = Walk(root, true, &clock, 10);
    ++slices;
  } while (status == SVG_STATUS_TIMEOUT && slices < 100);
  EXPECT_EQ(status, STATUS_OK);
  // 81 elements at 10 ms each, cut after a little more than 100 ms.
  EXPECT_GE(slices, 7);
  // With 11 elements, or 110 ms, to a slice, 81 elements take 8 slices. Ten to a slice would take
  // 9, and twelve would take 7.
  EXPECT_LE(slices, 9);
  std::string expected = "r";
  // The rects share the id ".", so the string runs "rg0.g1.g2." and so on. An element lost or
  // repeated where two slices meet would break it.
  for (int i = 0; i < 40; ++i) expected += "g" + std::to_string(i) + ".";
  EXPECT_EQ(drawn_, expected);
}

}  // namespace
}  // namespace torvi
