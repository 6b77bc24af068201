/*
 * Parses small SVG documents and checks the values their animations give at chosen times, without
 * painting. SvgApplyAnimationsAt jumps to a time in milliseconds, SvgTickAnimations follows the
 * clock and tells how long until the next frame is needed, and SvgAnimationsOnEvent hands in an
 * event that may begin something. The results are read back through the attribute getters, or as
 * text through the engine. Tests that need computed styles, the viewport or the removal of
 * elements create a layout workplace after parsing and before they apply a time.
 */
#include "svg/animation/svg_document_timeline.h"

#include "document/parsed_document_test.h"
#include "layout/layout_workplace.h"
#include "support/fake_clock.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_value_list.h"

namespace torvi {
namespace {

class SvgDocumentTimelineTest : public ParsedDocumentTest {
 protected:
  // Wraps the body in an svg root, parses it as XML and returns the element with the id "e". The
  // body must contain that id, as the lookup is not checked. Each call replaces document_, so take
  // a new reference after every load.
  HtmlElement& LoadSvg(std::string_view body, std::string_view root_attributes = "") {
    document_ = Parse(FromUtf8("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " +
                               std::string(root_attributes) + ">" + std::string(body) + "</svg>"),
                      WideView::npos, DocumentSyntax::Xml);
    return *document_->GetElementById(u"e");
  }
  // Climbs from "e" for as long as the parent is an SVG element, so it finds the root however
  // deeply a test nests its target.
  HtmlElement& OutermostSvg() const {
    HtmlElement* svg = &ById(u"e");
    while (svg->parent() && svg->parent()->IsSvg()) svg = svg->parent();
    return *svg;
  }
  // Just the parent of "e". That is the svg root only where "e" stands directly below it; with a
  // group in between it is the group.
  HtmlElement& Root() const { return *ById(u"e").parent(); }
  float Width(const HtmlElement& element) const {
    return SvgGetLength(element, SvgAttr::Width).value_or(SvgLength{}).value;
  }
  // The animated text of a presentation attribute. "(base)" means that there is no such attribute
  // or that no animation gives it a value at the moment.
  std::string Presented(const HtmlElement& element, AttrKey key) const {
    const HtmlAttrEntry* entry = element.FindAttr(key);
    const auto text = entry ? SvgEngine::Get().GetAnimatedPresentationText(*entry) : std::nullopt;
    return text ? ToUtf8(*text) : "(base)";
  }
};

TEST_F(SvgDocumentTimelineTest, SeekingShowsTheValueAtThatTime) {
  HtmlElement& rect = LoadSvg(
      "<rect id='e' width='10' fill='red'>"
      "<animate attributeName='width' from='10' to='20' dur='10s' fill='freeze'/>"
      "<set attributeName='fill' to='blue' begin='2s' dur='1s'/></rect>");
  const struct {
    SvgTime t;
    float width;
    // "(base)" marks times outside the set element's interval from 2 s to 3 s.
    std::string fill;
  } cases[] = {{5000, 15, "(base)"}, {2500, 12.5f, "#0000ff"}, {20000, 20, "(base)"}, {0, 10, "(base)"}};
  // The times jump forwards and backwards on purpose: a seek must not depend on the one before. At
  // 5000 ms the width is 10 + 10 * 0.5 = 15, at 2500 ms 12.5, and at 20000 ms the frozen 20.
  for (const auto& c : cases) {
    ASSERT_EQ(SvgApplyAnimationsAt(Root(), c.t), STATUS_OK);
    EXPECT_FLOAT_EQ(Width(rect), c.width) << c.t;
    EXPECT_EQ(Presented(rect, SvgAttr::Fill), c.fill) << c.t;
  }
  // The base value is what markup and scripts still read.
  EXPECT_EQ(ToUtf8(*rect.GetAttrAsText(SvgAttr::Width)), "10");
}

TEST_F(SvgDocumentTimelineTest, ADiscardTakesItsTargetOutOfTheDocumentWhenItBegins) {
  LoadSvg(
      "<g id='e'><rect id='named'/><rect id='kept'/><circle id='parent'><discard begin='3s'/></circle>"
      "<discard id='d' xlink:href='#named' begin='2s'/><discard id='at-zero' xlink:href='#kept' begin='1s; 5s'/></g>");
  // Lists the ids still in the document, in the fixed order of the loop and each followed by a
  // space, so one string comparison covers them all.
  const auto present = [&] {
    std::string ids;
    for (const char16_t* id : {u"named", u"kept", u"parent", u"d", u"at-zero"})
      if (document_->GetElementById(id)) ids += ToUtf8(id) + " ";
    return ids;
  };
  // The removal waits for the document's SVG manager, which a document gets with its layout.
  document_->CreateLayoutWorkplace<LayoutWorkplace>();
  ASSERT_TRUE(document_->svg_manager());
  // Two begin values are not a discard's: it begins at 0.
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 1000), STATUS_OK);
  // Applying a time only asks for the removal; a message carries it out. Without running the due
  // messages the elements would still be found.
  RunDueMessages();
  // The discard named at-zero has gone together with its target, the rectangle with the id "kept".
  EXPECT_EQ(present(), "named parent d ");
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 2500), STATUS_OK);
  RunDueMessages();
  // At 2.5 s the second discard has removed the named rectangle and itself. The circle's own
  // discard waits until 3 s.
  EXPECT_EQ(present(), "parent ");
  // A discard inside its target goes with it.
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 3000), STATUS_OK);
  RunDueMessages();
  EXPECT_EQ(present(), "");
  // The group was nobody's target and stays, although everything in it has gone.
  EXPECT_TRUE(document_->GetElementById(u"e"));
}

TEST_F(SvgDocumentTimelineTest, SyncbasesChainAnimations) {
  HtmlElement& rect = LoadSvg(
      "<rect id='e' width='0'>"
      "<animate id='a' attributeName='width' from='0' to='10' dur='2s' fill='freeze'/>"
      "<animate attributeName='width' from='100' to='200' begin='a.end+1s' dur='2s'/></rect>");
  // The first animation ended at 2 s and is frozen at 10; the second begins a second after that
  // end, at 3 s.
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 2500), STATUS_OK);
  EXPECT_FLOAT_EQ(Width(rect), 10);
  // One second into the second animation's two: half way from 100 to 200.
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 4000), STATUS_OK);
  EXPECT_FLOAT_EQ(Width(rect), 150);
}

TEST_F(SvgDocumentTimelineTest, TransformsAndMotionFoldIntoTheTransform) {
  HtmlElement& group = LoadSvg(
      "<g id='e' transform='scale(2)'>"
      "<animateTransform attributeName='transform' type='translate' from='0' to='10' dur='1s' fill='freeze'"
      " additive='sum'/>"
      "<animateMotion path='M0 0 h100' dur='1s' fill='freeze'/></g>");
  // Both animations end at exactly 1000 ms, and their freeze holds the final values there.
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 1000), STATUS_OK);
  // Motion (100, 0) outside, then the base scale, then the translation by 10 inside it.
  EXPECT_EQ(SvgGetTransformMatrix(group, SvgAttr::Transform).TransformPoint(0, 0), (SvgPoint{120, 0}));
  // Asking for the base value leaves both animations out, so only scale(2) is applied.
  EXPECT_EQ(SvgGetTransformMatrix(group, SvgAttr::Transform, SvgValueRequest::Base).TransformPoint(1, 0),
            (SvgPoint{2, 0}));
}

TEST_F(SvgDocumentTimelineTest, TicksFollowTheClockAndPlayingEqualsSeeking) {
  FakeClock clock;
  HtmlElement& rect =
      LoadSvg("<rect id='e' width='0'><animate attributeName='width' from='0' to='100' dur='4s' begin='1s'/></rect>");
  EXPECT_TRUE(SvgHasAnimations(Root()));
  // Nothing moves before the begin: the next frame is due then, not at every frame on the way.
  EXPECT_EQ(SvgTickAnimations(Root()), 1000);
  clock.Skip(400);
  // 400 ms have gone by, which leaves 600 until the begin.
  EXPECT_EQ(SvgTickAnimations(Root()), 600);
  std::vector<float> played;
  for (int frame = 0; frame < 6; ++frame) {
    // The first skip brings the time to 700 ms, still 300 before the begin; the others add 700
    // each, so the frames fall at 700, 1400, 2100, 2800, 3500 and 4200 ms.
    clock.Skip(frame == 0 ? 300 : 700);
    // While it plays, every frame.
    EXPECT_EQ(SvgTickAnimations(Root()), frame == 0 ? 300 : 0) << frame;
    played.push_back(Width(rect));
  }
  // The same six times reached by seeking must give the same widths as playing did.
  for (size_t i = 0; i < played.size(); ++i) {
    ASSERT_EQ(SvgApplyAnimationsAt(Root(), static_cast<SvgTime>(700 * (i + 1))), STATUS_OK);
    EXPECT_FLOAT_EQ(Width(rect), played[i]) << i;
  }
  // The third frame is at 2100 ms, 1100 into a run of 4000: 100 * 1100 / 4000 = 27.5.
  EXPECT_FLOAT_EQ(played[2], 27.5f);
  // Once the last animation has ended nothing changes any more, and the ticks stop.
  clock.Skip(10000);
  // No value at all, unlike the 0 above, which asks for the next frame at once.
  EXPECT_FALSE(SvgTickAnimations(Root()));
  // Without a freeze the width falls back to its base of 0.
  EXPECT_FLOAT_EQ(Width(rect), 0);
}

TEST_F(SvgDocumentTimelineTest, EventsBeginAnimationsOnTheirElementAndInside) {
  FakeClock clock;
  HtmlElement& rect = LoadSvg(
      "<g id='group'><rect id='e' width='0'>"
      "<animate attributeName='width' from='0' to='100' dur='1s' begin='click+1s' fill='freeze'/>"
      "<animate attributeName='height' to='5' dur='1s' begin='group.mousedown' fill='freeze'/></rect></g>");
  // This tick starts the document's time. Both animations wait for events that may never come, so
  // no frame is due.
  EXPECT_FALSE(SvgTickAnimations(Root()));
  clock.Skip(500);
  // No begin list names this event, so the width is still 0 at 3 s.
  SvgAnimationsOnEvent(rect, DomEventType::MouseOver);
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 3000), STATUS_OK);
  EXPECT_FLOAT_EQ(Width(rect), 0);
  // The event counts from the clock, which stands at 500 ms, and not from the 3000 ms just
  // applied. With the offset of 1 s the animation begins at 1500 ms, so at 1700 ms it has done a
  // fifth of its way.
  SvgAnimationsOnEvent(rect, DomEventType::Click);
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 1700), STATUS_OK);
  EXPECT_FLOAT_EQ(Width(rect), 20);
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 3000), STATUS_OK);
  EXPECT_FLOAT_EQ(Width(rect), 100);
  // The rectangle lies in the group, so a press on it is a press on the group.
  SvgAnimationsOnEvent(rect, DomEventType::MouseDown);
  // The press also came at 500 ms, so the height animation ended at 1500 ms and is frozen at 5.
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 2000), STATUS_OK);
  EXPECT_FLOAT_EQ(SvgGetLength(rect, SvgAttr::Height).value_or(SvgLength{}).value, 5);
}

// Three reasons not to run: an attribute that does not exist, three values with only two key
// times, and an attribute that cannot be animated. Applying a time still succeeds.
TEST_F(SvgDocumentTimelineTest, AnimationsThatCannotRunChangeNothing) {
  HtmlElement& rect = LoadSvg(
      "<rect id='e' width='10'><animate attributeName='nosuch' from='0' to='1' dur='1s'/>"
      "<animate attributeName='width' values='1;2;3' keyTimes='0;1' dur='1s'/>"
      "<animate attributeName='style' to='x' dur='1s'/></rect>");
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 500), STATUS_OK);
  EXPECT_FLOAT_EQ(Width(rect), 10);
}

TEST_F(SvgDocumentTimelineTest, ValuesResolveAgainstTheTargetsOwnStyle) {
  // em builds on the target's font size, currentColor is the target's colour, not the defaults.
  HtmlElement& rect = LoadSvg(
      "<g font-size='20' color='#00ff00'><rect id='e' width='1' fill='red'>"
      "<animate attributeName='width' from='1em' to='3em' dur='10s'/>"
      "<animate attributeName='fill' from='currentColor' to='#0000ff' dur='10s'/></rect></g>");
  // The font size and colour that the target inherits from its group come from computed styles, so
  // the layout workplace must be there before a time is applied.
  document_->CreateLayoutWorkplace<LayoutWorkplace>();
  // "e" lies in a group, so the svg root is two steps up.
  ASSERT_EQ(SvgApplyAnimationsAt(*ById(u"e").parent()->parent(), 0), STATUS_OK);
  EXPECT_FLOAT_EQ(Width(rect), 20);
  EXPECT_EQ(Presented(rect, SvgAttr::Fill), "#00ff00");
  ASSERT_EQ(SvgApplyAnimationsAt(*ById(u"e").parent()->parent(), 5000), STATUS_OK);
  // 1em to 3em is 20 to 60 at this font size, and half way is 40.
  EXPECT_FLOAT_EQ(Width(rect), 40);
}

TEST_F(SvgDocumentTimelineTest, AnInheritedPropertyAnimatesFromItsParentsValue) {
  HtmlElement& rect = LoadSvg(
      "<g fill='#ff0000' fill-opacity='0.2'><rect id='e'>"
      "<animate attributeName='fill' to='#0000ff' dur='10s'/>"
      "<animate attributeName='fill-opacity' to='1' dur='10s'/></rect></g>");
  document_->CreateLayoutWorkplace<LayoutWorkplace>();
  ASSERT_EQ(SvgApplyAnimationsAt(*ById(u"e").parent()->parent(), 0), STATUS_OK);
  // The rectangle has no fill in its markup; the attribute entry found here carries a value that
  // only the animation gives.
  EXPECT_EQ(Presented(rect, SvgAttr::Fill), "#ff0000");
  EXPECT_EQ(Presented(rect, SvgAttr::FillOpacity), "0.2");
  ASSERT_EQ(SvgApplyAnimationsAt(*ById(u"e").parent()->parent(), 5000), STATUS_OK);
  // Half of 255 is 127.5; red comes out as 80 and blue as 7f in hexadecimal.
  EXPECT_EQ(Presented(rect, SvgAttr::Fill), "#80007f");
}

TEST_F(SvgDocumentTimelineTest, AValueThatStandsForInheritAnimatesFromTheParentsComputedValue) {
  // Each animation runs for 10 s from the value the parent gives to the one given, so at 5 s it is half way.
  const struct {
    // Stops inside the animate tag; the loop adds the duration, closes that tag and then closes
    // the elements round it.
    const char* markup;
    SvgAttr attribute;
    const char* halfway;
  } cases[] = {
      {"<g fill='#ff0000'><rect id='e' fill='inherit'><animate attributeName='fill' to='#0000ff'", SvgAttr::Fill,
       "#80007f"},
      {"<g stroke='#ff0000'><rect id='e' stroke='inherit'><animate attributeName='stroke' to='#0000ff'",
       SvgAttr::Stroke, "#80007f"},
      {"<g color='#ff0000'><rect id='e' color='inherit'><animate attributeName='color' to='#0000ff'", SvgAttr::Color,
       "#80007f"},
      {"<linearGradient stop-color='#ff0000'><stop id='e' stop-color='inherit'>"
       "<animate attributeName='stop-color' to='#0000ff'",
       SvgAttr::StopColor, "#80007f"},
      {"<g stroke-width='4'><rect id='e' stroke-width='inherit'><animate attributeName='stroke-width' to='8'",
       SvgAttr::StrokeWidth, "6"},
      {"<g stroke-dashoffset='10'><rect id='e' stroke-dashoffset='inherit'>"
       "<animate attributeName='stroke-dashoffset' to='20'",
       SvgAttr::StrokeDashoffset, "15"},
      {"<g stroke-miterlimit='8'><rect id='e' stroke-miterlimit='inherit'>"
       "<animate attributeName='stroke-miterlimit' to='4'",
       SvgAttr::StrokeMiterlimit, "6"},
      {"<g font-size='20'><text id='e' font-size='inherit'><animate attributeName='font-size' to='40'",
       SvgAttr::FontSize, "30"},
      {"<g letter-spacing='4'><text id='e' letter-spacing='inherit'><animate attributeName='letter-spacing' to='8'",
       SvgAttr::LetterSpacing, "6"},
      {"<g opacity='0.2'><rect id='e' opacity='inherit'><animate attributeName='opacity' to='1'", SvgAttr::Opacity,
       "0.6"},
      {"<filter flood-opacity='0.2'><feFlood id='e' flood-opacity='inherit'>"
       "<animate attributeName='flood-opacity' to='1'",
       SvgAttr::FloodOpacity, "0.6"},
      // Left unset, an inherited property is its parent's too.
      {"<g stroke-width='4'><rect id='e'><animate attributeName='stroke-width' to='8'", SvgAttr::StrokeWidth, "6"},
  };
  for (const auto& c : cases) {
    const std::string markup = c.markup;
    // Picks the closing tags by how the markup begins or by the text element in it. Whatever
    // matches none of these is taken for a rect in a g, so a case with other elements needs a
    // branch of its own.
    const std::string closing = markup.starts_with("<linear")               ? "</stop></linearGradient>"
                                : markup.starts_with("<filter")             ? "</feFlood></filter>"
                                : markup.find("<text") != std::string::npos ? "</text></g>"
                                                                            : "</rect></g>";
    HtmlElement& target = LoadSvg(markup + " dur='10s'/>" + closing);
    document_->CreateLayoutWorkplace<LayoutWorkplace>();
    // The target's parent is a group, a gradient or a filter, so the root is looked up by
    // climbing.
    ASSERT_EQ(SvgApplyAnimationsAt(OutermostSvg(), 5000), STATUS_OK);
    EXPECT_EQ(Presented(target, c.attribute), c.halfway) << markup;
  }
}

TEST_F(SvgDocumentTimelineTest, AFontSizeAnimatesThroughSizesInUserUnits) {
  HtmlElement& text =
      LoadSvg("<text id='e' font-size='20'>A<animate attributeName='font-size' from='20' to='40' dur='10s'/></text>");
  document_->CreateLayoutWorkplace<LayoutWorkplace>();
  ASSERT_EQ(SvgApplyAnimationsAt(OutermostSvg(), 5000), STATUS_OK);
  // The size is given as a plain number in user units, half way from 20 to 40.
  EXPECT_EQ(Presented(text, SvgAttr::FontSize), "30");
}

TEST_F(SvgDocumentTimelineTest, PercentagesReferToTheViewportAlongTheAttributesDirection) {
  // A 300 by 400 viewport: its normalised diagonal is 500 / sqrt(2).
  const float tenth_of_diagonal = 50 / std::sqrt(2.0f);
  // The stroke width inherits 10% from the group, which is about 35.36 here, and runs to 0.
  HtmlElement& rect = LoadSvg(
      "<g stroke-width='10%'><rect id='e' stroke-width='inherit'>"
      "<animate attributeName='stroke-width' to='0' dur='10s'/>"
      "<animateMotion from='0,0' to='10%,20%' dur='10s' fill='freeze'/></rect></g>",
      "width='300' height='400'");
  document_->CreateLayoutWorkplace<LayoutWorkplace>();
  ASSERT_EQ(SvgApplyAnimationsAt(OutermostSvg(), 5000), STATUS_OK);
  // Half way down to 0. The value is read back from text, so a small tolerance is allowed.
  EXPECT_NEAR(std::stof(Presented(rect, SvgAttr::StrokeWidth)), tenth_of_diagonal / 2, 0.01f);
  ASSERT_EQ(SvgApplyAnimationsAt(OutermostSvg(), 10000), STATUS_OK);
  const SvgPoint moved = SvgGetTransformMatrix(rect, SvgAttr::Transform).TransformPoint(0, 0);
  // Both coordinates of the motion refer to the diagonal: 10% and 20% give about 35.36 and 70.71,
  // not the 30 and 80 that width and height would give.
  EXPECT_NEAR(moved.x, tenth_of_diagonal, 0.01f);
  EXPECT_NEAR(moved.y, 2 * tenth_of_diagonal, 0.01f);
}

}  // namespace
}  // namespace torvi
