/*
 * Checks how a URL fragment picks the view box, aspect and transform of an outermost SVG, both by
 * parsing svgView(...) text directly and by resolving fragments against a loaded document. LoadSvg
 * builds a small document that the fixture owns, and Resolve hands its root to the resolver with
 * fragments switched on. The reference to the root is good only until the next LoadSvg call, which
 * replaces the document.
 */
#include "document/logical_document.h"
#include "support/engine/engine_test.h"
#include "svg/render/svg_view_fragment.h"
#include "url/url_api.h"

namespace torvi {
namespace {

class SvgViewFragmentTest : public EngineTest {
 protected:
  HtmlElement& LoadSvg(std::string_view attributes, std::string_view inside = {}) {
    document_ = std::make_unique<LogicalDocument>(nullptr);
    document_->ForceSyntax(DocumentSyntax::Svg);
    document_->LoadData(UrlApi::GetUrl(u"http://example.test/picture.svg"),
                        FromUtf8("<svg xmlns='http://www.w3.org/2000/svg' " + std::string(attributes) + ">" +
                                 std::string(inside) + "</svg>"),
                        false);
    return *document_->document_element();
  }
  SvgOutermostView Resolve(HtmlElement& svg, WideView fragment, bool picture = false) {
    return SvgResolveOutermostView(svg, fragment, true, picture, {});
  }

  std::unique_ptr<LogicalDocument> document_;
};

TEST_F(SvgViewFragmentTest, ReadsSvgViewSpecifications) {
  SvgOutermostView view;
  ASSERT_EQ(
      ParseSvgView(u"svgView(viewBox(0,0,100,50);preserveAspectRatio(none);transform(translate(5) scale(2)))", view),
      STATUS_OK);
  EXPECT_EQ(view.view_box, (SvgRect{0, 0, 100, 50}));
  ASSERT_TRUE(view.aspect);
  EXPECT_EQ(view.aspect->align, SvgAlign::None);
  // Transforms apply from right to left: scale(2) takes (1, 1) to (2, 2), then translate(5) moves
  // it to (7, 2).
  EXPECT_EQ(view.fragment_transform.TransformPoint(1, 1), (SvgPoint{7, 2}));

  SvgOutermostView partial;
  EXPECT_EQ(ParseSvgView(u"svgView(viewBox(1 2 3 4);zoomAndPan(magnify);preserveAspectRatio(sideways))", partial),
            SVG_STATUS_SYNTAX_ERROR);
  // The view is filled in as the items are read, so what came before the bad item stays set
  // although the call fails.
  EXPECT_EQ(partial.view_box, (SvgRect{1, 2, 3, 4}));
  EXPECT_FALSE(partial.aspect);
  // A missing closing parenthesis, a name in the wrong case and an empty item are all syntax
  // errors.
  for (const WideView bad : {u"svgView(viewBox(0,0,1,1)", u"svgview(viewBox(0,0,1,1))", u"svgView(;)"}) {
    SvgOutermostView ignored;
    EXPECT_EQ(ParseSvgView(bad, ignored), SVG_STATUS_SYNTAX_ERROR) << ToUtf8(bad);
  }
}

TEST_F(SvgViewFragmentTest, AFragmentChoosesTheView) {
  HtmlElement& svg = LoadSvg("viewBox='0 0 10 10'",
                             "<view id='v' viewBox='5 5 20 20' preserveAspectRatio='xMinYMin slice'/>"
                             "<circle id='c' r='3'/><svg id='inner' viewBox='0 0 7 7'><rect id='r'/></svg>");
  EXPECT_EQ(Resolve(svg, u"").view_box, (SvgRect{0, 0, 10, 10}));
  const SvgOutermostView view = Resolve(svg, u"v");
  EXPECT_EQ(view.view_box, (SvgRect{5, 5, 20, 20}));
  ASSERT_TRUE(view.aspect);
  EXPECT_EQ(view.aspect->meet_or_slice, SvgMeetOrSlice::Slice);
  // A circle is not a view, so the svg around it, here the root, supplies its own viewBox. The
  // rect in the next check lies in the nested svg and gets that one's.
  EXPECT_EQ(Resolve(svg, u"c").view_box, (SvgRect{0, 0, 10, 10}));
  EXPECT_EQ(Resolve(svg, u"r").view_box, (SvgRect{0, 0, 7, 7}));
  EXPECT_EQ(Resolve(svg, u"svgView(viewBox(0,0,100,100))").view_box, (SvgRect{0, 0, 100, 100}));
  // With the third argument false, even the id of an existing view is ignored.
  EXPECT_EQ(SvgResolveOutermostView(svg, u"v", false, false, {}).view_box, (SvgRect{0, 0, 10, 10}));
}

TEST_F(SvgViewFragmentTest, APictureWithoutViewBoxScalesItsOwnSize) {
  EXPECT_EQ(Resolve(LoadSvg("width='200' height='100'"), u"", true).view_box, (SvgRect{0, 0, 200, 100}));
  EXPECT_EQ(Resolve(LoadSvg("width='200' height='100'"), u"", false).view_box, std::nullopt);
  // A percentage gives no size of its own to build a view box from.
  EXPECT_EQ(Resolve(LoadSvg("width='50%' height='100'"), u"", true).view_box, std::nullopt);
  EXPECT_EQ(Resolve(LoadSvg("width='200' height='100' viewBox='0 0 4 2'"), u"", true).view_box, (SvgRect{0, 0, 4, 2}));
}

}  // namespace
}  // namespace torvi
