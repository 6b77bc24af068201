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
  HtmlElement& LoadSvg(std::string_view body) {
    document_ = Parse(FromUtf8("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>" +
                               std::string(body) + "</svg>"),
                      WideView::npos, DocumentSyntax::Xml);
    return *document_->GetElementById(u"e");
  }
  HtmlElement& Root() const { return *ById(u"e").parent(); }
  float Width(const HtmlElement& element) const {
    return SvgGetLength(element, SvgAttr::Width).value_or(SvgLength{}).value;
  }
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
    std::string fill;
  } cases[] = {{5000, 15, "(base)"}, {2500, 12.5f, "#0000ff"}, {20000, 20, "(base)"}, {0, 10, "(base)"}};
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
  RunDueMessages();
  EXPECT_EQ(present(), "named parent d ");
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 2500), STATUS_OK);
  RunDueMessages();
  EXPECT_EQ(present(), "parent ");
  // A discard inside its target goes with it.
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 3000), STATUS_OK);
  RunDueMessages();
  EXPECT_EQ(present(), "");
  EXPECT_TRUE(document_->GetElementById(u"e"));
}

TEST_F(SvgDocumentTimelineTest, SyncbasesChainAnimations) {
  HtmlElement& rect = LoadSvg(
      "<rect id='e' width='0'>"
      "<animate id='a' attributeName='width' from='0' to='10' dur='2s' fill='freeze'/>"
      "<animate attributeName='width' from='100' to='200' begin='a.end+1s' dur='2s'/></rect>");
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 2500), STATUS_OK);
  EXPECT_FLOAT_EQ(Width(rect), 10);
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 4000), STATUS_OK);
  EXPECT_FLOAT_EQ(Width(rect), 150);
}

TEST_F(SvgDocumentTimelineTest, TransformsAndMotionFoldIntoTheTransform) {
  HtmlElement& group = LoadSvg(
      "<g id='e' transform='scale(2)'>"
      "<animateTransform attributeName='transform' type='translate' from='0' to='10' dur='1s' fill='freeze'"
      " additive='sum'/>"
      "<animateMotion path='M0 0 h100' dur='1s' fill='freeze'/></g>");
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 1000), STATUS_OK);
  // Motion (100, 0) outside, then the base scale, then the translation by 10 inside it.
  EXPECT_EQ(SvgGetTransformMatrix(group, SvgAttr::Transform).TransformPoint(0, 0), (SvgPoint{120, 0}));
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
  EXPECT_EQ(SvgTickAnimations(Root()), 600);
  std::vector<float> played;
  for (int frame = 0; frame < 6; ++frame) {
    clock.Skip(frame == 0 ? 300 : 700);
    // While it plays, every frame.
    EXPECT_EQ(SvgTickAnimations(Root()), frame == 0 ? 300 : 0) << frame;
    played.push_back(Width(rect));
  }
  for (size_t i = 0; i < played.size(); ++i) {
    ASSERT_EQ(SvgApplyAnimationsAt(Root(), static_cast<SvgTime>(700 * (i + 1))), STATUS_OK);
    EXPECT_FLOAT_EQ(Width(rect), played[i]) << i;
  }
  EXPECT_FLOAT_EQ(played[2], 27.5f);
  // Once the last animation has ended nothing changes any more, and the ticks stop.
  clock.Skip(10000);
  EXPECT_FALSE(SvgTickAnimations(Root()));
  EXPECT_FLOAT_EQ(Width(rect), 0);
}

TEST_F(SvgDocumentTimelineTest, EventsBeginAnimationsOnTheirElementAndInside) {
  FakeClock clock;
  HtmlElement& rect = LoadSvg(
      "<g id='group'><rect id='e' width='0'>"
      "<animate attributeName='width' from='0' to='100' dur='1s' begin='click+1s' fill='freeze'/>"
      "<animate attributeName='height' to='5' dur='1s' begin='group.mousedown' fill='freeze'/></rect></g>");
  EXPECT_FALSE(SvgTickAnimations(Root()));
  clock.Skip(500);
  SvgAnimationsOnEvent(rect, DomEventType::MouseOver);
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 3000), STATUS_OK);
  EXPECT_FLOAT_EQ(Width(rect), 0);
  SvgAnimationsOnEvent(rect, DomEventType::Click);
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 1700), STATUS_OK);
  EXPECT_FLOAT_EQ(Width(rect), 20);
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 3000), STATUS_OK);
  EXPECT_FLOAT_EQ(Width(rect), 100);
  // The rectangle lies in the group, so a press on it is a press on the group.
  SvgAnimationsOnEvent(rect, DomEventType::MouseDown);
  ASSERT_EQ(SvgApplyAnimationsAt(Root(), 2000), STATUS_OK);
  EXPECT_FLOAT_EQ(SvgGetLength(rect, SvgAttr::Height).value_or(SvgLength{}).value, 5);
}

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
  document_->CreateLayoutWorkplace<LayoutWorkplace>();
  ASSERT_EQ(SvgApplyAnimationsAt(*ById(u"e").parent()->parent(), 0), STATUS_OK);
  EXPECT_FLOAT_EQ(Width(rect), 20);
  EXPECT_EQ(Presented(rect, SvgAttr::Fill), "#00ff00");
  ASSERT_EQ(SvgApplyAnimationsAt(*ById(u"e").parent()->parent(), 5000), STATUS_OK);
  EXPECT_FLOAT_EQ(Width(rect), 40);
}

TEST_F(SvgDocumentTimelineTest, AnInheritedPropertyAnimatesFromItsParentsValue) {
  HtmlElement& rect = LoadSvg(
      "<g fill='#ff0000' fill-opacity='0.2'><rect id='e'>"
      "<animate attributeName='fill' to='#0000ff' dur='10s'/>"
      "<animate attributeName='fill-opacity' to='1' dur='10s'/></rect></g>");
  document_->CreateLayoutWorkplace<LayoutWorkplace>();
  ASSERT_EQ(SvgApplyAnimationsAt(*ById(u"e").parent()->parent(), 0), STATUS_OK);
  EXPECT_EQ(Presented(rect, SvgAttr::Fill), "#ff0000");
  EXPECT_EQ(Presented(rect, SvgAttr::FillOpacity), "0.2");
  ASSERT_EQ(SvgApplyAnimationsAt(*ById(u"e").parent()->parent(), 5000), STATUS_OK);
  EXPECT_EQ(Presented(rect, SvgAttr::Fill), "#80007f");
}

}  // namespace
}  // namespace torvi
