#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/document_context.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/attribute_access.h"
#include "document/tree/tree_hooks.h"
#include "foundation/core/message_loop.h"
#include "foundation/time/clock.h"
#include "images/bitmap.h"
#include "style/cascade.h"
#include "support/engine/engine_test.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_conditions.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_filters.h"
#include "svg/render/svg_gradient.h"
#include "svg/render/svg_render_job.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_status.h"
#include "svg/values/svg_viewport.h"
#include "url/url_api.h"

namespace torvi {
namespace {

constexpr Pixel kRed = 0xffff0000, kBlue = 0xff0000ff, kLime = 0xff00ff00;

/// Renders SVG markup of 100 x 100 user units into 100 x 100 pixels, or at a scale.
class SvgPaintingTest : public EngineTest {
 protected:
  void Render(const std::string& inside, float scale = 1, const std::string& root_attributes = "") {
    document_ = std::make_unique<LogicalDocument>(nullptr);
    document_->ForceSyntax(DocumentSyntax::Svg);
    document_->LoadData(UrlApi::GetUrl(u"http://example.test/picture.svg"),
                        FromUtf8("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
                                 " id='root' width='100' height='100' " +
                                 root_attributes + ">" + inside + "</svg>"),
                        false);
    HtmlElement& root = *document_->root()->FindById(u"root");
    SvgEngine::Get().CreateDocumentContext(root, document_.get());
    context_ = SvgDocumentContext::Find(root);
    ASSERT_TRUE(context_);
    const int size = static_cast<int>(100 * scale);
    job_ = SvgEngine::Get().GetRenderJob(*context_, size, size, scale);
    ASSERT_TRUE(job_);
    ASSERT_EQ(job_->SetRenderRect({0, 0, size, size}), STATUS_OK);
    ASSERT_EQ(job_->Render(), STATUS_OK);
  }
  /// Opaque pixels as 0xAARRGGBB; what nothing covers is 0.
  Pixel At(int x, int y) const {
    const Pixel pixel = job_->canvas()->target()->Row(y)[x];
    return AlphaOf(pixel) == 0 ? 0 : pixel;
  }
  HtmlElement& ById(WideView id) const { return *document_->root()->FindById(id); }

  std::unique_ptr<LogicalDocument> document_;
  SvgDocumentContext* context_ = nullptr;
  SvgRenderJob* job_ = nullptr;
};

TEST_F(SvgPaintingTest, DrawsBasicShapesWithTheirPaint) {
  Render(
      "<rect x='0' y='0' width='20' height='20' fill='red'/>"
      "<circle cx='50' cy='10' r='8' fill='#00f'/>"
      "<ellipse cx='90' cy='10' rx='8' ry='4' style='fill: lime'/>"
      "<line x1='0' y1='40' x2='100' y2='40' stroke='red' stroke-width='4'/>"
      "<polygon points='0,60 20,60 20,80' fill='blue'/>"
      "<polyline points='40,60 60,60 60,80' fill='none' stroke='lime' stroke-width='2'/>"
      "<rect x='70' y='60' width='20' height='20'/>");
  EXPECT_EQ(At(10, 10), kRed);
  EXPECT_EQ(At(21, 10), 0u);
  EXPECT_EQ(At(50, 10), kBlue);
  EXPECT_EQ(At(50, 19), 0u);
  EXPECT_EQ(At(90, 10), kLime);
  EXPECT_EQ(At(90, 16), 0u);
  EXPECT_EQ(At(50, 40), kRed);
  EXPECT_EQ(At(50, 44), 0u);
  EXPECT_EQ(At(17, 65), kBlue);
  EXPECT_EQ(At(3, 75), 0u);
  EXPECT_EQ(At(50, 60), kLime);
  EXPECT_EQ(At(45, 70), 0u);
  EXPECT_EQ(At(80, 70), kOpaqueBlack);
}

TEST_F(SvgPaintingTest, ViewportFillCoversTheViewportUnderTheContent) {
  // A nested svg fills its own viewport, the outermost one the whole box; none and no property fill nothing.
  Render(
      "<svg x='10' y='10' width='20' height='20' viewBox='0 0 2 2' viewport-fill='blue'>"
      "<rect width='1' height='1' fill='lime'/></svg>"
      "<svg x='60' y='60' width='20' height='20' viewport-fill='none'/><svg x='60' y='10' width='20' height='20'/>",
      1, "viewport-fill='red' viewport-fill-opacity='1'");
  EXPECT_EQ(At(5, 5), kRed);
  EXPECT_EQ(At(95, 95), kRed);
  EXPECT_EQ(At(15, 15), kLime);
  EXPECT_EQ(At(25, 25), kBlue);
  EXPECT_EQ(At(70, 70), kRed);
  EXPECT_EQ(At(70, 20), kRed);
}

TEST_F(SvgPaintingTest, ViewportFillStaysWhereTheBoxIsWhenTheDrawingIsPanned) {
  Render("<rect width='10' height='10' fill='lime'/>", 1, "viewport-fill='blue'");
  context_->SetPan({50, 50});
  context_->InvalidateAll();
  ASSERT_EQ(job_->SetRenderRect({0, 0, 100, 100}), STATUS_OK);
  ASSERT_EQ(job_->Render(), STATUS_OK);
  EXPECT_EQ(At(5, 5), kBlue);
  EXPECT_EQ(At(55, 55), kLime);
}

TEST_F(SvgPaintingTest, PathArcsAreDrawnAsArcs) {
  // A half disc: the arc bulges below the chord from (10, 50) to (90, 50).
  Render("<path d='M10 50 A40 40 0 0 0 90 50 Z' fill='red'/>");
  EXPECT_EQ(At(50, 85), kRed);
  EXPECT_EQ(At(50, 45), 0u);
  EXPECT_EQ(At(15, 85), 0u);
}

TEST_F(SvgPaintingTest, ViewBoxGroupTransformsAndUseOffsets) {
  Render(
      "<g transform='translate(10 0)'><rect id='r' width='5' height='5' fill='red'/></g>"
      "<use xlink:href='#r' x='0' y='20'/>",
      2, "viewBox='0 0 50 50'");
  // The view box doubles user units; the scale doubles them again. The use draws the rectangle without the group.
  EXPECT_EQ(At(45, 5), kRed);
  EXPECT_EQ(At(35, 5), 0u);
  EXPECT_EQ(At(5, 85), kRed);
  EXPECT_EQ(At(5, 75), 0u);
  EXPECT_EQ(At(45, 85), 0u);
}

TEST_F(SvgPaintingTest, UseInheritsFromTheUseElementAndRefusesCycles) {
  Render(
      "<defs><rect id='r' width='10' height='10'/><g id='loop'><use xlink:href='#loop'/><rect width='5' "
      "height='5' x='50' fill='blue'/></g></defs>"
      "<use xlink:href='#r' fill='lime'/><use xlink:href='#loop'/>");
  EXPECT_EQ(At(5, 5), kLime);
  EXPECT_EQ(At(52, 2), kBlue);
}

TEST_F(SvgPaintingTest, UsesThatReferToEachOtherInACycleDrawNothingAndStopNothing) {
  Render(
      "<use id='a1' xlink:href='#a2' x='1'/><use id='a2' xlink:href='#a1' x='1'/>"
      "<use id='b1' xlink:href='#b3'/><use id='b2' xlink:href='#b1'/><use id='b3' xlink:href='#b2'/>"
      "<g id='g'><use xlink:href='#g' x='5'/><rect width='10' height='10' fill='blue'/></g>"
      "<g id='h'><g><use xlink:href='#i'/></g></g><g id='i'><use xlink:href='#h'/></g>"
      "<use xlink:href='#g' x='50'/><rect x='20' y='20' width='10' height='10' fill='lime'/>");
  EXPECT_EQ(At(5, 5), kBlue);
  EXPECT_EQ(At(55, 5), kBlue);
  EXPECT_EQ(At(25, 25), kLime);
}

TEST_F(SvgPaintingTest, AFilteredUseIsFilteredWithTheBoxOfWhatItDraws) {
  Render(
      "<defs><rect id='r' width='20' height='20' fill='red'/></defs>"
      "<filter id='f' x='0' y='0' width='1' height='1' color-interpolation-filters='sRGB'>"
      "<feFlood flood-color='blue'/></filter>"
      "<use xlink:href='#r' x='10' y='10' filter='url(#f)'/>");
  EXPECT_EQ(At(20, 20), kBlue);
  EXPECT_EQ(At(5, 5), 0u);
  EXPECT_EQ(At(35, 35), 0u);
}

TEST_F(SvgPaintingTest, HiddenAndConditionalContentIsNotDrawn) {
  Render(
      "<rect width='10' height='10' fill='red' display='none'/>"
      "<g display='none'><rect x='20' width='10' height='10' fill='red'/></g>"
      "<switch><rect x='40' width='10' height='10' fill='red' systemLanguage='xx-none'/>"
      "<rect x='40' width='10' height='10' fill='lime'/><rect x='40' width='10' height='10' fill='red'/></switch>"
      "<rect x='60' width='10' height='10' fill='red' visibility='hidden'/>");
  EXPECT_EQ(At(5, 5), 0u);
  EXPECT_EQ(At(25, 5), 0u);
  EXPECT_EQ(At(45, 5), kLime);
  EXPECT_EQ(At(65, 5), 0u);
}

// A switch draws the first child whose formats the browser shows itself and whose fonts it knows; an empty list
// fails, as does a type that would only be offered for download.
TEST_F(SvgPaintingTest, ASwitchChoosesByRequiredFormatsAndFonts) {
  const struct {
    const char* conditions;
    bool drawn;
  } kCases[] = {
      {"requiredFormats='image/png'", true},
      {"requiredFormats='image/png image/gif'", true},
      {"requiredFormats='image/png application/x-no-such-type'", false},
      {"requiredFormats='application/zip'", false},
      {"requiredFormats=''", false},
      {"requiredFonts='serif'", true},
      {"requiredFonts='sans-serif, monospace'", true},
      {"requiredFonts='serif, No Such Face At All'", false},
      {"requiredFonts=''", false},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.conditions);
    Render(std::string("<switch><rect width='10' height='10' fill='lime' ") + test.conditions +
           "/><rect width='10' height='10' fill='red'/></switch>");
    EXPECT_EQ(At(5, 5), test.drawn ? kLime : kRed);
  }
}

// The user's languages are the Accept-Language text: parts between commas, each cut at its quality and taken
// without the blanks around it, which must equal an item of systemLanguage exactly.
TEST(SvgConditionsTest, SystemLanguageMatchesWholeLanguagesOfTheUser) {
  const struct {
    const char16_t* system_language;
    const char16_t* accepted;
    bool passes;
  } kCases[] = {
      {u"fr", u"en, fr;q=0.5", true},
      {u"en-US", u"en-US,en;q=0.8", true},
      {u"en", u"en-US", false},
      {u"EN", u"en", false},
      {u"de, fr", u"fr", true},
      {u"", u"en", false},
      {u"en", u"", true},
      {u"fr", u"", false},
      {u"x", u" x ;q=1", true},
  };
  for (const auto& test : kCases)
    EXPECT_EQ(SvgSystemLanguagePasses(test.system_language, test.accepted), test.passes)
        << ToUtf8(test.system_language) << " / " << ToUtf8(test.accepted);
}

TEST_F(SvgPaintingTest, LinearGradientsInheritThroughReferences) {
  Render(
      "<defs><linearGradient id='base'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>"
      "</linearGradient><linearGradient id='g' xlink:href='#base'/></defs>"
      "<rect width='100' height='20' fill='url(#g)'/>");
  EXPECT_GE(RedOf(At(0, 10)), 250u);
  EXPECT_LT(BlueOf(At(0, 10)), 5u);
  EXPECT_GE(BlueOf(At(99, 10)), 250u);
  EXPECT_LT(RedOf(At(99, 10)), 5u);
  EXPECT_NEAR(static_cast<int>(RedOf(At(50, 10))), 128, 10);
}

TEST_F(SvgPaintingTest, GradientColourLinesFollowTheBoundingBoxAndTheTransform) {
  // Corner to corner of a wide box: in the box's own units the colour lines run from its lower left to its upper
  // right, whatever its proportions.
  Render(
      "<linearGradient id='g' x2='1' y2='1'><stop stop-color='red'/><stop offset='1' stop-color='blue'/>"
      "</linearGradient><rect width='100' height='20' fill='url(#g)'/>");
  const Pixel lower_left = At(2, 18), upper_right = At(97, 1), centre = At(50, 10);
  EXPECT_NEAR(static_cast<int>(RedOf(lower_left)), static_cast<int>(RedOf(centre)), 12);
  EXPECT_NEAR(static_cast<int>(RedOf(upper_right)), static_cast<int>(RedOf(centre)), 12);
  EXPECT_GT(RedOf(At(2, 2)), RedOf(centre) + 60);
}

TEST_F(SvgPaintingTest, AGradientWithOneStopPaintsItsColourAndAMissingServerItsFallback) {
  Render(
      "<linearGradient id='one'><stop stop-color='lime'/></linearGradient>"
      "<rect width='10' height='10' fill='url(#one)'/>"
      "<rect x='20' width='10' height='10' fill='url(#missing) blue'/>"
      "<rect x='40' width='10' height='10' fill='url(#missing)'/>"
      "<rect x='60' width='10' height='10' fill='none' stroke='url(#missing)'/>");
  EXPECT_EQ(At(5, 5), kLime);
  EXPECT_EQ(At(25, 5), kBlue);
  EXPECT_EQ(At(45, 5), kOpaqueBlack);
  EXPECT_EQ(At(60, 5), 0u);
}

// The style takes a presentation attribute as SVG's grammar reads it: colour components as it rounds and clamps
// them, the words and forms it refuses (which leave the group's blue or the default), keywords in their own case,
// exponents, and a number with nothing after it.
TEST_F(SvgPaintingTest, PresentationAttributesReadAsSvgReadsThem) {
  const struct {
    const char* attributes;
    Pixel pixel;
    int y = 50;
  } cases[] = {
      {"fill='rgb(100%,50%,0%)'", 0xffff7f00},
      {"fill='rgb(300,-5,1.9)'", 0xffff0001},
      {"fill='url(#missing) rgb(100%,50%,0%)'", 0xffff7f00},
      {"color='rgb(100%,50%,0%)' fill='currentColor'", 0xffff7f00},
      {"fill=' rgb( 0 , 128 , 0 ) '", 0xff008000},
      {"fill='url( #missing) red'", kBlue},
      {"fill='currentcolor'", kBlue},
      {"fill='RGB(255,0,0)'", kBlue},
      {"fill='red' visibility='HIDDEN'", kRed},
      {"fill='red' fill-opacity='0e0'", 0},
      {"fill='red' fill-opacity='0px'", kRed},
      // A stroke of 10 reaches 4 units outside the square; one of 1 does not.
      {"fill='none' stroke='red' stroke-width='1e1'", kRed, 16},
      {"fill='none' stroke='red' stroke-width='10PX'", 0, 16},
  };
  for (const auto& [attributes, pixel, y] : cases) {
    Render("<g fill='blue'><rect x='20' y='20' width='60' height='60' " + std::string(attributes) + "/></g>");
    EXPECT_EQ(At(50, y), pixel) << attributes;
  }
}

TEST_F(SvgPaintingTest, GradientReferenceCyclesEndWhereTheyComeBack) {
  // a -> b -> c -> b: the reference back to b is ignored, and b's stops reach a.
  Render(
      "<linearGradient id='a' xlink:href='#b'/>"
      "<linearGradient id='b' xlink:href='#c'><stop offset='0' stop-color='red'/><stop offset='1' "
      "stop-color='red'/></linearGradient>"
      "<linearGradient id='c' xlink:href='#b'/>"
      "<rect width='10' height='10' fill='url(#a)'/>");
  EXPECT_EQ(At(5, 5), kRed);
  std::unique_ptr<SvgGradient> gradient;
  ASSERT_EQ(SvgBuildGradient(ById(u"c"), context_, {}, gradient), STATUS_OK);
  EXPECT_EQ(gradient->stops.size(), 2u);
}

TEST_F(SvgPaintingTest, RadialFocusOutsideTheCircleMovesOntoIt) {
  Render(
      "<radialGradient id='g' cx='0.5' r='0.5' fx='1.2'><stop stop-color='red'/><stop offset='1'/>"
      "</radialGradient>");
  std::unique_ptr<SvgGradient> gradient;
  ASSERT_EQ(SvgBuildGradient(ById(u"g"), context_, {}, gradient), STATUS_OK);
  EXPECT_FLOAT_EQ(gradient->fx, 1.0f);
  EXPECT_FLOAT_EQ(gradient->fy, 0.5f);
}

TEST_F(SvgPaintingTest, StopOffsetsClampAndNeverDecrease) {
  Render(
      "<linearGradient id='g'><stop offset='0.5'/><stop offset='0.2'/><stop offset='0.8'/>"
      "<stop offset='2'/></linearGradient>");
  std::unique_ptr<SvgGradient> gradient;
  ASSERT_EQ(SvgBuildGradient(ById(u"g"), context_, {}, gradient), STATUS_OK);
  ASSERT_EQ(gradient->stops.size(), 4u);
  EXPECT_FLOAT_EQ(gradient->stops[0].offset, 0.5f);
  EXPECT_FLOAT_EQ(gradient->stops[1].offset, 0.5f);
  EXPECT_FLOAT_EQ(gradient->stops[2].offset, 0.8f);
  EXPECT_FLOAT_EQ(gradient->stops[3].offset, 1.0f);
}

TEST_F(SvgPaintingTest, ChangingAnElementRepaintsOnlyItsArea) {
  Render("<rect id='a' width='10' height='10' fill='red'/><rect id='b' x='50' width='10' height='10' fill='red'/>");
  EXPECT_TRUE(job_->invalid_area().invalid().empty());
  ById(u"a").SetAttr(SvgAttr::Fill, SvgEngine::Get().ParseAttribute(ById(u"a"), nullptr, SvgAttr::Fill, u"blue"));
  SvgEngine::Get().OnAttributeChanged(nullptr, ById(u"a"), SvgAttr::Fill);
  ASSERT_FALSE(job_->invalid_area().invalid().empty());
  EXPECT_EQ(job_->invalid_area().invalid().Bounds(), (Rect{0, 0, 10, 10}));
  ASSERT_EQ(job_->SetRenderRect({0, 0, 100, 100}), STATUS_OK);
  ASSERT_EQ(job_->Render(), STATUS_OK);
  EXPECT_EQ(At(5, 5), kBlue);
  EXPECT_EQ(At(55, 5), kRed);
}

TEST_F(SvgPaintingTest, RepaintingAChangedElementRedrawsWhatLiesUnderIt) {
  Render("<rect width='100' height='100' fill='blue'/><circle id='c' cx='50' cy='50' r='20' fill='red'/>");
  ById(u"c").SetAttr(SvgAttr::Fill, SvgEngine::Get().ParseAttribute(ById(u"c"), nullptr, SvgAttr::Fill, u"lime"));
  SvgEngine::Get().OnAttributeChanged(nullptr, ById(u"c"), SvgAttr::Fill);
  ASSERT_EQ(job_->SetRenderRect({0, 0, 100, 100}), STATUS_OK);
  ASSERT_EQ(job_->Render(), STATUS_OK);
  EXPECT_EQ(At(50, 50), kLime);
  // The corner of the circle's box, which was cleared with it, shows the rectangle again.
  EXPECT_EQ(At(32, 32), kBlue);
}

TEST_F(SvgPaintingTest, MarkersStandAtTheVerticesTurnedWithTheShape) {
  Render(
      "<marker id='m' markerWidth='10' markerHeight='10' refX='5' refY='5' orient='auto' markerUnits='userSpaceOnUse'>"
      "<rect width='10' height='5' fill='red'/></marker>"
      "<polyline points='20,20 80,20 80,80' fill='none' stroke='blue' marker-start='url(#m)' marker-mid='url(#m)'"
      " marker-end='url(#m)'/>");
  // Each marker's upper half lies on the side that the shape's left faces.
  EXPECT_EQ(At(20, 17), kRed);
  EXPECT_EQ(At(20, 23), 0u);
  EXPECT_EQ(At(82, 80), kRed);  // At the end the line runs down: the upper half turns to the right.
  EXPECT_EQ(At(77, 80), 0u);
  EXPECT_EQ(At(81, 18), kRed);  // The middle vertex bisects right and down.
}

TEST_F(SvgPaintingTest, PatternsRepeatTheirTile) {
  Render(
      "<pattern id='base' patternUnits='userSpaceOnUse' width='10' height='10'>"
      "<rect width='5' height='5' fill='red'/></pattern>"
      "<pattern id='p' xlink:href='#base' x='2'/>"
      "<rect width='40' height='40' fill='url(#base)'/>"
      "<rect x='50' width='40' height='40' fill='url(#p)'/>"
      "<rect y='50' width='40' height='40' fill='url(#empty)'/><pattern id='empty' width='1' height='1'/>");
  EXPECT_EQ(At(2, 2), kRed);
  EXPECT_EQ(At(7, 2), 0u);
  EXPECT_EQ(At(32, 22), kRed);
  EXPECT_EQ(At(27, 22), 0u);
  // The inheriting pattern takes the tile and its content, shifted by its own x.
  EXPECT_EQ(At(53, 2), kRed);
  EXPECT_EQ(At(51, 2), 0u);
  EXPECT_EQ(At(10, 60), 0u);
}

TEST_F(SvgPaintingTest, NestedViewportsAndMarkersClipWhatOverflows) {
  Render(
      "<svg x='10' y='10' width='20' height='20'><rect width='100' height='100' fill='red'/></svg>"
      "<symbol id='s'><rect width='100' height='100' fill='blue'/></symbol>"
      "<use xlink:href='#s' x='50' y='10' width='20' height='20'/>"
      "<svg x='10' y='50' width='20' height='20' overflow='visible'><rect width='30' height='5' fill='lime'/></svg>"
      "<marker id='m' markerWidth='4' markerHeight='4' refX='2' refY='2' markerUnits='userSpaceOnUse'>"
      "<rect x='-20' y='-20' width='40' height='40' fill='red'/></marker>"
      "<path d='M60 60 L90 60' stroke='none' marker-start='url(#m)'/>");
  EXPECT_EQ(At(20, 20), kRed);
  EXPECT_EQ(At(35, 20), 0u);
  EXPECT_EQ(At(60, 20), kBlue);
  EXPECT_EQ(At(75, 20), 0u);
  EXPECT_EQ(At(35, 52), kLime);
  EXPECT_EQ(At(60, 60), kRed);
  EXPECT_EQ(At(60, 65), 0u);
}

TEST_F(SvgPaintingTest, OutlinesRunClockwiseFromTheirStartSoDashesFallInPlace) {
  // One dash of a quarter of the outline: from 3 o'clock down to 6 o'clock on a circle, along the top of a rectangle.
  Render(
      "<circle cx='25' cy='25' r='20' fill='none' stroke='red' stroke-width='4' stroke-dasharray='31.4 200'/>"
      "<rect x='55' y='5' width='40' height='40' rx='5' fill='none' stroke='blue' stroke-width='4'"
      " stroke-dasharray='25 200'/>");
  EXPECT_EQ(At(39, 39), kRed);
  EXPECT_EQ(At(39, 11), 0u);
  EXPECT_EQ(At(75, 5), kBlue);
  EXPECT_EQ(At(55, 30), 0u);
}

TEST_F(SvgPaintingTest, FiltersWorkOnALayerOfTheElement) {
  Render(
      "<filter id='shift' color-interpolation-filters='sRGB' width='2'><feOffset dx='10' dy='0'/></filter>"
      "<filter id='flood' color-interpolation-filters='sRGB' x='0' y='0' width='1' height='1'>"
      "<feFlood flood-color='blue'/><feComposite in2='SourceAlpha' operator='in'/></filter>"
      "<filter id='blur'><feGaussianBlur stdDeviation='3'/></filter>"
      "<rect width='20' height='20' fill='red' filter='url(#shift)'/>"
      "<circle cx='60' cy='10' r='10' fill='red' filter='url(#flood)'/>"
      "<rect x='20' y='50' width='20' height='20' fill='red' filter='url(#blur)'/>"
      "<rect x='60' y='50' width='20' height='20' fill='red' filter='url(#missing)'/>");
  EXPECT_EQ(At(5, 10), 0u);
  EXPECT_EQ(At(25, 10), kRed);
  EXPECT_EQ(At(60, 10), kBlue);
  EXPECT_EQ(At(51, 1), 0u);                                       // Outside the circle, inside its box.
  EXPECT_GT(AlphaOf(job_->canvas()->target()->Row(60)[18]), 0u);  // The blur reaches past the edge.
  EXPECT_LT(AlphaOf(job_->canvas()->target()->Row(60)[18]), 255u);
  EXPECT_EQ(At(70, 60), 0u);  // A filter that is not there leaves the element out.
}

// The convolutions of a drawing share one allowance of work: one that would take the drawing past it leaves its
// result transparent, as a kernel that cannot be used does, and the next drawing has all of the allowance again.
TEST_F(SvgPaintingTest, ConvolutionsShareOneAllowanceOfWorkPerDrawing) {
  std::string ones;
  for (int i = 0; i < 64 * 64; ++i) ones += "1 ";
  const auto drawing = [&](int convolutions) {
    std::string markup = "<filter id='f' color-interpolation-filters='sRGB' x='0' y='0' width='1' height='1'>";
    for (int i = 0; i < convolutions; ++i) markup += "<feConvolveMatrix order='64' kernelMatrix='" + ones + "'/>";
    return markup + "</filter><rect width='100' height='100' fill='blue' filter='url(#f)'/>";
  };
  // Over 100 x 100 pixels one kernel of the largest order fits the allowance, and two do not.
  static_assert(64 * 64 * 101 * 101 <= kSvgMaxConvolveWork && 2 * 64 * 64 * 100 * 100 > kSvgMaxConvolveWork);
  Render(drawing(1));
  EXPECT_EQ(At(50, 50), kBlue);
  Render(drawing(2));
  EXPECT_EQ(At(50, 50), 0u);
  Render(drawing(1));
  EXPECT_EQ(At(50, 50), kBlue);
  // Five over a screen's worth of pixels would each take many seconds.
  const auto started = std::chrono::steady_clock::now();
  Render(drawing(5), 8);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(At(400, 400), 0u);
}

TEST_F(SvgPaintingTest, AFilterRegionBeyondTheViewIsCutToWhatCanBeSeen) {
  // Each region holds the square; all but the first reach past the view, some far past it.
  for (const char* region :
       {"x='0' y='0' width='1' height='1'", "filterUnits='userSpaceOnUse' x='0' y='0' width='150' height='150'",
        "filterUnits='userSpaceOnUse' x='-950' y='-950' width='2000' height='2000'", "filterUnits='userSpaceOnUse'",
        "x='-5' y='-5' width='11' height='11'"}) {
    Render(std::string("<filter id='f' color-interpolation-filters='sRGB' ") + region +
           "><feOffset dx='0' dy='0'/></filter><rect x='20' y='20' width='60' height='60' fill='blue' "
           "filter='url(#f)'/>");
    EXPECT_EQ(At(50, 50), kBlue) << region;
    EXPECT_EQ(At(79, 79), kBlue) << region;
    EXPECT_EQ(At(10, 10), 0u) << region;
  }
}

TEST_F(SvgPaintingTest, AFilterOnATurnedOrSlantedElementWorksInTheElementsOwnAxes) {
  // Turned a quarter about (50, 50), the element's x runs down the view: its offset moves it down, not sideways.
  Render(
      "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='100' height='100'"
      " color-interpolation-filters='sRGB'><feOffset dx='20'/></filter>"
      "<rect x='20' y='20' width='40' height='10' fill='blue' filter='url(#f)' transform='rotate(90 50 50)'/>");
  EXPECT_EQ(At(75, 70), kBlue);
  EXPECT_EQ(At(75, 30), 0u);
  EXPECT_EQ(At(95, 30), 0u);
  // Slanted down by 30 degrees, the element's x runs down the slope: at x = 45 the moved square spans rows 46 to 76,
  // where one moved straight across would span 40 to 70.
  Render(
      "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='100' height='100'"
      " color-interpolation-filters='sRGB'><feOffset dx='10'/></filter>"
      "<rect x='20' y='20' width='30' height='30' fill='blue' filter='url(#f)' transform='skewY(30)'/>");
  EXPECT_EQ(At(45, 48), kBlue);
  EXPECT_EQ(At(45, 74), kBlue);
  EXPECT_EQ(At(45, 43), 0u);
}

TEST_F(SvgPaintingTest, AMorphologyRadiusThatIsNotPositiveLeavesTheInputAsItIs) {
  const struct {
    const char* radius;
    bool passes;
  } cases[] = {{"-5", true}, {"0", true}, {"0 3", true}, {"3 -1", true}, {"3", false}};
  for (const auto& [radius, passes] : cases) {
    Render(std::string("<filter id='m' color-interpolation-filters='sRGB'>"
                       "<feMorphology radius='") +
           radius + "'/></filter><rect x='20' y='20' width='40' height='40' fill='red' filter='url(#m)'/>");
    EXPECT_EQ(At(40, 40), kRed) << radius;
    EXPECT_EQ(At(21, 21), passes ? kRed : 0u) << radius;  // Eroding takes the rim away.
  }
}

TEST_F(SvgPaintingTest, AGroupIsFadedAsAWholeAndNestedOpacitiesMultiply) {
  Render(
      "<g opacity='0.5'><rect x='10' y='10' width='30' height='30' fill='blue'/>"
      "<rect x='30' y='30' width='30' height='30' fill='blue'/>"
      "<rect x='70' y='10' width='20' height='20' fill='blue' opacity='0.5'/></g>");
  // Where the two squares overlap the group is no darker: it is laid down once, at half strength.
  EXPECT_EQ(At(35, 35), At(15, 15));
  EXPECT_NEAR(static_cast<int>(AlphaOf(At(15, 15))), 128, 2);
  EXPECT_EQ(At(15, 15) & 0xffffff, kBlue & 0xffffff);
  EXPECT_NEAR(static_cast<int>(AlphaOf(At(80, 20))), 64, 2);
  EXPECT_EQ(At(5, 5), 0u);
}

TEST_F(SvgPaintingTest, ASolidColorsOpacityScalesThePaintsOpacityAsEveryOtherOpacityDoes) {
  // Half of 0.6 is 76.8 of 255: the solid colour's paint rounds it as the fill's own opacity does, to 77.
  Render(
      "<solidColor id='c' solid-color='red' solid-opacity='0.5'/>"
      "<rect width='50' height='50' fill='url(#c)' fill-opacity='0.6'/>"
      "<rect x='50' width='50' height='50' fill='red' fill-opacity='0.302'/>");
  EXPECT_NE(At(25, 25), 0u);
  EXPECT_EQ(At(25, 25), At(75, 25));
}

TEST_F(SvgPaintingTest, ADisplacementMapMovesPixelsByItsStraightColours) {
  // Red at full strength, whatever the map's alpha, takes every pixel from ten to its right; blue 128 moves none.
  Render(
      "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='100' height='100'"
      " color-interpolation-filters='sRGB'><feFlood flood-color='rgb(255,0,128)' flood-opacity='0.5' result='map'/>"
      "<feDisplacementMap in='SourceGraphic' in2='map' scale='20' xChannelSelector='R' yChannelSelector='B'/>"
      "</filter><rect x='20' y='20' width='20' height='40' fill='red' filter='url(#f)'/>");
  EXPECT_EQ(At(12, 30), kRed);
  EXPECT_EQ(At(28, 58), kRed);
  EXPECT_EQ(At(35, 30), 0u);
  EXPECT_EQ(At(20, 15), 0u);
}

TEST_F(SvgPaintingTest, APrimitiveLiesWithinItsInputsUnlessItSaysOtherwise) {
  // The offset's result keeps to the flood's subregion, so the tile is a 10 x 10 cell with the moved flood in its
  // lower right quarter.
  Render(
      "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='100' height='100'"
      " color-interpolation-filters='sRGB'>"
      "<feFlood flood-color='blue' x='0' y='0' width='10' height='10'/><feOffset dx='5' dy='5'/><feTile/></filter>"
      "<rect width='100' height='100' filter='url(#f)'/>");
  for (const int cell : {0, 10, 50, 90}) {
    EXPECT_EQ(At(cell + 7, cell + 7), kBlue) << cell;
    EXPECT_EQ(At(cell + 2, cell + 2), 0u) << cell;
    EXPECT_EQ(At(cell + 7, cell + 2), 0u) << cell;
  }
}

TEST_F(SvgPaintingTest, AFilterLayerTakesInWhatLiesJustOutsideTheView) {
  // The rectangle lies mostly right of the view; moved left by its own width it fills the view's right half.
  Render(
      "<filter id='f' primitiveUnits='objectBoundingBox' x='-100%' y='0' width='200%' height='100%'"
      " color-interpolation-filters='sRGB'><feOffset dx='-1'/></filter>"
      "<rect x='90' y='10' width='50' height='50' fill='blue' filter='url(#f)'/>");
  EXPECT_EQ(At(41, 30), kBlue);
  EXPECT_EQ(At(85, 30), kBlue);
  EXPECT_EQ(At(38, 30), 0u);
  EXPECT_EQ(At(95, 30), 0u);
}

TEST_F(SvgPaintingTest, LightsInBoundingBoxUnitsStandOverTheBox) {
  // A spot light over three quarters of the box's width, pointing straight down, without a cone.
  Render(
      "<filter id='f' primitiveUnits='objectBoundingBox' x='0' y='0' width='1' height='1'"
      " color-interpolation-filters='sRGB'><feDiffuseLighting surfaceScale='0'>"
      "<feSpotLight x='0.75' y='0.5' z='0.5' pointsAtX='0.75' pointsAtY='0.5' pointsAtZ='0'/>"
      "</feDiffuseLighting></filter>"
      "<rect x='50' y='0' width='40' height='40' filter='url(#f)'/>");
  const auto brightness = [&](int x) { return RedOf(At(x, 20)); };
  EXPECT_EQ(brightness(80), 255u);
  EXPECT_GT(brightness(80), brightness(55) + 20);
  EXPECT_GT(brightness(55), 0u);
}

TEST_F(SvgPaintingTest, PatternEdgesAreSmoothedOnceAtAnyPixelPhase) {
  const auto alpha = [&](int x, int y) { return static_cast<int>(AlphaOf(job_->canvas()->target()->Row(y)[x])); };
  // Tiles half a pixel off the grid; a tile of 2.5 pixels repeats on whole pixels every two tiles.
  Render(
      "<pattern id='half' patternUnits='userSpaceOnUse' x='0.5' width='10' height='10'>"
      "<rect width='2.25' height='10' fill='red'/></pattern>"
      "<pattern id='narrow' patternUnits='userSpaceOnUse' width='2.5' height='10'>"
      "<rect width='1.25' height='10' fill='red'/></pattern>"
      "<pattern id='spill' patternUnits='userSpaceOnUse' x='0.5' width='10' height='10'>"
      "<rect x='-5' width='20' height='10' fill='red' fill-opacity='0.5'/></pattern>"
      "<rect width='100' height='10' fill='url(#half)'/>"
      "<rect y='20' width='100' height='10' fill='url(#narrow)'/>"
      "<rect y='40' width='100' height='10' fill='url(#spill)'/>");
  const struct {
    int x, y, alpha;
  } cases[] = {{0, 5, 128},  {1, 5, 255}, {2, 5, 191},  {3, 5, 0},    {10, 5, 128}, {12, 5, 191}, {13, 5, 0},
               {0, 25, 255}, {1, 25, 64}, {2, 25, 128}, {3, 25, 191}, {4, 25, 0},   {51, 25, 64}, {54, 25, 0}};
  for (const auto& [x, y, wanted] : cases) EXPECT_NEAR(alpha(x, y), wanted, 4) << x << "," << y;
  // Content that spills out of its tile is cut there, and no seam shows where tiles meet.
  for (int x = 0; x < 30; ++x) EXPECT_NEAR(alpha(x, 45), 128, 2) << x;
}

/// The document as it stands drawn into a fresh job, to compare with what repainting only the changes gave.
class SvgIncrementalTest : public SvgPaintingTest {
 protected:
  struct Change {
    std::u16string id;
    std::u16string name;   ///< The attribute, "href" in the XLink namespace.
    std::u16string value;  ///< Empty: remove the element.
  };

  /// Changes the document as a script would, so that the document and SVG hear of it.
  static void Apply(LogicalDocument& document, const Change& change) {
    HtmlElement* element = document.root()->FindById(change.id);
    if (!element) return;
    const DocumentContext context(&document);
    if (change.value.empty()) {
      HtmlElement* parent = element->parent();
      element->Unlink();
      std::unique_ptr<HtmlElement> removed(element);
      RemovedHook(context, *element, *parent);
      return;
    }
    DomSetAttribute(*element, context, change.name,
                    change.name == u"href" ? NamespaceIndex::Xlink : NamespaceIndex::None, change.value);
    // What the style system does on a change where a document has its layout: the element's cascade is redone.
    static_cast<void>(CascadeElement(*element, document.profile(), MediaType::Screen));
  }

  /// Renders `markup` with every change so far applied before the first paint, panned by `pan`.
  std::vector<Pixel> Fresh(const std::string& markup, const std::vector<Change>& changes, SvgPoint pan = {}) {
    LogicalDocument document(nullptr);
    document.ForceSyntax(DocumentSyntax::Svg);
    document.LoadData(UrlApi::GetUrl(u"http://example.test/fresh.svg"), FromUtf8(markup), false);
    for (const Change& change : changes) Apply(document, change);
    HtmlElement& root = *document.root()->FindById(u"root");
    SvgEngine::Get().CreateDocumentContext(root, &document);
    SvgDocumentContext::Find(root)->SetPan(pan);
    SvgRenderJob* job = SvgEngine::Get().GetRenderJob(*SvgDocumentContext::Find(root), 100, 100, 1);
    EXPECT_EQ(job->SetRenderRect({0, 0, 100, 100}), STATUS_OK);
    EXPECT_EQ(job->Render(), STATUS_OK);
    return Pixels(*job);
  }

  static std::vector<Pixel> Pixels(SvgRenderJob& job) {
    std::vector<Pixel> pixels;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        const Pixel pixel = job.canvas()->target()->Row(y)[x];
        pixels.push_back(AlphaOf(pixel) ? pixel : 0);
      }
    return pixels;
  }
};

TEST_F(SvgIncrementalTest, RepaintingWhatChangedGivesTheFreshPicture) {
  const std::string inside =
      "<defs><linearGradient id='g'><stop id='s1' offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>"
      "</linearGradient><rect id='target' width='10' height='10' fill='lime'/>"
      "<g id='tg'><rect id='tr' width='8' height='8' fill='blue'/><circle cx='12' cy='4' r='3'/></g></defs>"
      "<rect id='a' x='5' y='5' width='30' height='30' fill='url(#g)'/>"
      "<use id='u' xlink:href='#target' x='50' y='5'/><use id='u2' xlink:href='#tg' x='80' y='80'/>"
      "<circle id='c' cx='70' cy='70' r='15' fill='blue'/>"
      "<g id='grp'><rect id='b' x='5' y='60' width='20' height='20' fill='red'/></g>";
  const std::string markup =
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
      " id='root' width='100' height='100' >" +
      inside + "</svg>";
  const Change table[] = {
      {u"s1", u"stop-color", u"lime"},
      {u"s1", u"stop-color", u"yellow"},
      {u"u", u"href", u"#b"},
      {u"u", u"href", u"#target"},
      {u"target", u"fill", u"black"},
      {u"c", u"cx", u"40"},
      {u"c", u"cx", u"80"},
      {u"b", u"y", u"40"},
      {u"b", u"id", u"b2"},
      {u"grp", u"transform", u"translate(10 5)"},
      {u"c", u"", u""},
      {u"grp", u"", u""},
      {u"tr", u"fill", u"lime"},
      {u"tr", u"", u""},
      {u"u2", u"href", u"#target"},
      {u"target", u"id", u"tg"},
  };
  Render(inside);
  std::mt19937 random(23);
  std::vector<Change> applied;
  for (int step = 0; step < 16; ++step) {
    const Change& change = table[random() % std::size(table)];
    applied.push_back(change);
    Apply(*document_, change);
    ASSERT_EQ(job_->SetRenderRect({0, 0, 100, 100}), STATUS_OK);
    ASSERT_EQ(job_->Render(), STATUS_OK);
    ASSERT_EQ(Pixels(*job_), Fresh(markup, applied))
        << "after step " << step << " on " << ToUtf8(change.id) << " = " << ToUtf8(change.value);
  }
}

TEST_F(SvgIncrementalTest, PanningMovesWhatIsDrawnAndDrawsOnlyWhatComesIntoView) {
  const std::string inside =
      "<linearGradient id='g'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>"
      "</linearGradient><rect x='5' y='5' width='60' height='30' fill='url(#g)'/>"
      "<circle cx='70' cy='70' r='25' fill='blue' stroke='lime' stroke-width='3'/>"
      "<rect x='-20' y='90' width='50' height='30' fill='red'/><rect x='95' y='-10' width='30' height='40'/>";
  const std::string markup =
      "<svg xmlns='http://www.w3.org/2000/svg' id='root' width='100' height='100' >" + inside + "</svg>";
  Render(inside);
  const VectorBufferTarget* pixels = job_->canvas()->target();
  context_->SetPanAnchor({});
  // The pointer's way; the strips that come into view, when there is one.
  const struct {
    SvgPoint pointer;
    Rect strip;
  } steps[] = {{{0, 10}, {0, 0, 100, 10}}, {{-7, 10}, {93, 0, 7, 100}}, {{-4, 4}, {}}, {{-30, -20}, {}}};
  for (const auto& step : steps) {
    context_->PanTo(step.pointer, {.x = true, .y = true});
    if (!step.strip.IsEmpty()) {
      EXPECT_EQ(job_->invalid_area().invalid().Bounds(), step.strip);
    }
    ASSERT_EQ(job_->SetRenderRect({0, 0, 100, 100}), STATUS_OK);
    ASSERT_EQ(job_->Render(), STATUS_OK);
    EXPECT_EQ(job_->canvas()->target(), pixels) << "the pixels move inside the same bitmap";
    ASSERT_EQ(Pixels(*job_), Fresh(markup, {}, context_->pan())) << step.pointer.x << "," << step.pointer.y;
  }
}

TEST_F(SvgPaintingTest, CoordinatesBeyondAnyPixelAreCutNotOverflowed) {
  // The filter region and viewport lie far outside what a pixel position holds.
  Render(
      "<filter id='f'><feOffset dx='1e30'/></filter><rect x='-4e17' width='8e17' height='10' filter='url(#f)'/>"
      "<svg x='-1e38' width='1e38' height='1e38'><rect width='10' height='10'/></svg>"
      "<marker id='m' markerWidth='1e30' markerHeight='1e30'><rect width='1' height='1'/></marker>"
      "<path d='M1e20 0 L 0 0' marker-start='url(#m)'/>"
      "<pattern id='p' width='1e-30' height='1e30' patternUnits='userSpaceOnUse'><rect width='1' height='1'/>"
      "</pattern><rect y='50' width='10' height='10' fill='url(#p)'/>"
      "<rect x='90' y='90' width='10' height='10' fill='lime'/>");
  EXPECT_EQ(At(95, 95), kLime);
}

/// Hears a time-sliced job.
class SliceListener final : public SvgRenderJobListener {
 public:
  void OnAreaRendered(SvgCanvas&, const Rect&) override { ++rendered; }
  void OnInvalidate(SvgCanvas&, const Rect&) override { ++progress; }
  void OnFinished() override {}
  void OnAborted(Status) override { ++aborted; }
  int rendered = 0, progress = 0, aborted = 0;
};

TEST_F(SvgPaintingTest, AHeavyDocumentRendersInSlicesAndShowsItsProgress) {
  // Blurs of large circles take long enough to pass the 100 ms of a slice many times over; under the sanitizers,
  // which make each blur many times slower, a fifth as many do.
#ifdef TORVI_SANITIZE
  constexpr int kCircles = 30;
#else
  constexpr int kCircles = 150;
#endif
  std::string inside = "<filter id='f'><feGaussianBlur stdDeviation='8'/></filter>";
  for (int i = 0; i < kCircles; ++i)
    inside += "<circle cx='" + std::to_string(50 + i % 7) + "' cy='50' r='45' fill='#" +
              (i % 2 ? std::string("f00") : std::string("00f")) + "' filter='url(#f)'/>";
  Render(inside, 4);  // Drawn at once first: the picture to compare with.
  const std::vector<Pixel> whole(job_->canvas()->target()->Row(0), job_->canvas()->target()->Row(0) + 400 * 400);

  context_->InvalidateAll();
  SliceListener listener;
  job_->SetListener(&listener);
  job_->SetMode(SvgRenderMode::TimeSliced);
  job_->SetTimeBudget(true);
  job_->SetProgressReports(true);
  context_->SetRenderingStarted(GetRuntimeMS() - 2 * SvgRenderJob::kProgressAfterMs);
  ASSERT_EQ(job_->SetRenderRect({0, 0, 400, 400}), STATUS_OK);
  ASSERT_EQ(job_->Render(), SVG_STATUS_TIMEOUT);
  EXPECT_EQ(listener.rendered, 0);
  // While the canvas is drawn again the view is shown the last complete picture, and for an area partly outside
  // the render rectangle the part inside.
  const std::vector<Pixel> redrawing(job_->canvas()->target()->Row(0), job_->canvas()->target()->Row(0) + 400 * 400);
  EXPECT_NE(redrawing, whole);
  const auto shown = [&](const Rect& area) {
    const std::unique_ptr<Bitmap> bitmap = Bitmap::Create(area.GetSize());
    EXPECT_TRUE(job_->GetBitmap(area, *bitmap));
    return std::vector<Pixel>(bitmap->Row(0).begin(), bitmap->Row(0).begin() + area.width * area.height);
  };
  EXPECT_EQ(shown({0, 0, 400, 400}), whole);
  EXPECT_EQ(shown({200, 0, 400, 1})[0], whole[200]);
  ASSERT_TRUE(RunMessagesUntil([&] { return listener.rendered > 0; }, 60'000));
  EXPECT_GT(listener.progress, 0);
  EXPECT_EQ(listener.aborted, 0);
  const std::vector<Pixel> sliced(job_->canvas()->target()->Row(0), job_->canvas()->target()->Row(0) + 400 * 400);
  EXPECT_EQ(sliced, whole);
  EXPECT_EQ(shown({0, 0, 400, 400}), whole);
  // A second run in slices draws what became invalid since.
  context_->InvalidateAll();
  listener.rendered = 0;
  ASSERT_EQ(job_->SetRenderRect({0, 0, 400, 400}), STATUS_OK);
  ASSERT_EQ(job_->Render(), SVG_STATUS_TIMEOUT);
  ASSERT_TRUE(RunMessagesUntil([&] { return listener.rendered > 0; }, 60'000));
  job_->SetListener(nullptr);
}

TEST_F(SvgPaintingTest, HitTestingFindsTheTopmostShapeThatTakesPointerEvents) {
  Render(
      "<rect id='under' width='50' height='50' fill='red'/>"
      "<rect id='over' x='20' y='20' width='50' height='50' fill='blue'/>"
      "<rect id='outline' x='60' y='60' width='30' height='30' fill='none' stroke='lime' stroke-width='4'/>"
      "<rect id='ghost' x='0' y='60' width='30' height='30' fill='red' pointer-events='none'/>");
  const auto hit = [&](float x, float y) {
    HtmlElement* element = SvgEngine::HitTestPoint(*context_, {x, y});
    return element ? ToUtf8(element->GetId()) : std::string();
  };
  EXPECT_EQ(hit(10, 10), "under");
  EXPECT_EQ(hit(30, 30), "over");
  EXPECT_EQ(hit(75, 75), "");  // Inside the outline, whose fill is none.
  EXPECT_EQ(hit(60, 75), "outline");
  EXPECT_EQ(hit(10, 75), "");
  EXPECT_EQ(hit(95, 5), "");
}

// A shape that takes pointer events by its bounding box answers for the area inside it, not for its stroke.
TEST_F(SvgPaintingTest, ABoundingBoxTakesPointerEventsInsideTheShapeButNotOnTheStrokeBeyondIt) {
  Render(
      "<rect id='box' x='20' y='20' width='40' height='40' fill='none' stroke='lime' stroke-width='16'"
      " pointer-events='boundingBox'/>");
  const auto hit = [&](float x, float y) {
    HtmlElement* element = SvgEngine::HitTestPoint(*context_, {x, y});
    return element ? ToUtf8(element->GetId()) : std::string();
  };
  EXPECT_EQ(hit(40, 40), "box");
  EXPECT_EQ(hit(14, 40), "");
}

}  // namespace
}  // namespace torvi
