/*
 * Loads pages with an SVG drawing and checks how the drawing answers pointer events, navigation
 * keys, input actions, scripts and the passing of time. A test typically loads markup, acts on it,
 * lets the page settle and then reads pixels, the drawing's context or the page's focus state.
 * What scripts saw is written into the text of an element and read back from there, because
 * loading a javascript: address hands no value to the test. Tests that depend on time move the
 * fixture's fake clock forward before they settle, as new frames and animation times follow from
 * it.
 */
#include <string>

#include "browsing/tabs/spatial_navigation_handler.h"
#include "display/paint_device.h"
#include "display/views/content_view.h"
#include "document/document_selection.h"
#include "document/logical_document.h"
#include "dom/dom_environment.h"
#include "layout/interaction/html_document.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/input/input_action.h"
#include "prefs/input/input_manager.h"
#include "support/engine/page_test.h"
#include "support/fake_clock.h"
#include "svg/render/svg_document_context.h"
#include "svg/svg_document_manager.h"
#include "svg/svg_dom.h"
#include "svg/svg_engine.h"
#include "svg/text/svg_focus.h"

namespace torvi {
namespace {

// The helpers find the drawing by the id 'root', so a test that loads its own page with LoadHtml
// has to give its svg element that id before it uses them.
class SvgEventsTest : public PageTest {
 protected:
  /// An inline svg of 200 x 200 at the page's top left corner.
  void LoadInline(std::string_view content, std::string_view attributes = "") {
    // With no body margin and a block svg, the drawing starts at the page's origin, so coordinates
    // in the markup are also the ones to pass to Click and PixelAt. The attributes go unescaped
    // into the start tag, and the page is parsed as XHTML: repeating id, width, height or style
    // there would make it ill-formed.
    LoadHtml(
        "<html xmlns='http://www.w3.org/1999/xhtml'><body style='margin: 0'><svg id='root' "
        "xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' height='200' " +
            std::string(attributes) + " style='display: block'>" + std::string(content) + "</svg></body></html>",
        "xhtml");
  }
  // Looks the context up on each call, so a test that loads another page does not keep a reference
  // into the former one. The loaded page must have a 'root' element with a context, since the
  // result is dereferenced at once.
  SvgDocumentContext& Context() { return *SvgDocumentContext::Find(ById("root")); }
  void Send(DomEventType type, Point point, KeyModifiers modifiers = {}) {
    // The event goes straight to the SVG engine with the root as its target, whatever shape lies
    // at the point. Click, by contrast, is used where the element under the pointer matters.
    SvgEngine::HandleEvent(
        Doc(), DomEventData{.type = type, .target = &ById("root"), .modifiers = modifiers, .client = point});
    Settle();
  }
  double Seconds() {
    // EXPECT_TRUE records a failure but does not leave the function, so a value is needed for the
    // case that the call writes none.
    double seconds = -1;
    EXPECT_TRUE(IsOk(SvgDom::GetCurrentTime(ById("root"), seconds)));
    return seconds;
  }

  // As a member it is in place before a test body loads its page, and it is destroyed before the
  // PageTest base is.
  FakeClock clock_;
};

TEST_F(SvgEventsTest, LinksOpenWhereTheirAttributesSay) {
  LoadInline(
      "<a id='new' xlink:href='x.html' xlink:show='new' target='side'/><a id='replace' xlink:href='x.html' "
      "target='_replace'/><a id='empty' xlink:href='x.html' target=''/><a id='none' xlink:href='x.html'/>"
      "<a id='named' xlink:href='x.html' target='side'/>");
  // xlink:show='new' wins over the target attribute of the same link: 'side' is not used.
  EXPECT_EQ(ToUtf8(SvgEngine::Get().GetLinkTarget(ById("new"))), "_blank");
  // The SVG name _replace comes back as its HTML counterpart _self.
  EXPECT_EQ(ToUtf8(SvgEngine::Get().GetLinkTarget(ById("replace"))), "_self");
  // An empty target counts as none, so it gives the same answer as the link without the attribute.
  EXPECT_EQ(ToUtf8(SvgEngine::Get().GetLinkTarget(ById("empty"))), "_self");
  EXPECT_EQ(ToUtf8(SvgEngine::Get().GetLinkTarget(ById("none"))), "_self");
  EXPECT_EQ(ToUtf8(SvgEngine::Get().GetLinkTarget(ById("named"))), "side");
}

TEST_F(SvgEventsTest, ATapOnALinkToAnAnimationBeginsIt) {
  LoadInline(
      "<rect id='shape' width='50' height='50' fill='red'>"
      "<set id='turn' attributeName='fill' to='blue' begin='indefinite'/></rect>"
      "<a xlink:href='#turn'><rect x='100' width='50' height='50'/></a>");
  // With begin='indefinite' the animation waits for a link or a script, so the shape must still be
  // red before the click.
  EXPECT_EQ(PixelAt({25, 25}), 0xff0000u);
  // Hits the rect inside the link, which spans 100 to 150 across, and not the shape that is
  // animated.
  Click({125, 25});
  clock_.Advance(100);
  Settle();
  EXPECT_EQ(PixelAt({25, 25}), 0x0000ffu);
  // Following the link began the animation in place of navigating, so the fragment must not show
  // up in the address.
  EXPECT_EQ(Address().find('#'), std::string::npos);
}

TEST_F(SvgEventsTest, ATapOnAPictureOfADrawingInALinkFollowsIt) {
  AddFile("next.html", "<p id=arrived>here");
  AddFile("picture.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><rect width='100' height='100' "
          "fill='blue'/></svg>");
  LoadInline("<a xlink:href='next.html'><image width='100' height='100' xlink:href='picture.svg'/></a>");
  WaitUntilLoaded();
  clock_.Advance(100);
  Settle();
  // Makes sure that the picture has arrived and is drawn, so that the click below tests the link
  // and not an empty area.
  EXPECT_EQ(PixelAt({50, 50}), 0x0000ffu);
  // The drawing in picture.svg has no link of its own; the one to follow surrounds the image
  // element in the outer document.
  Click({50, 50});
  WaitUntilLoaded();
  EXPECT_TRUE(HasElement("arrived"));
}

TEST_F(SvgEventsTest, APressOnAUsesCopyReachesScriptsAsAnElementInstance) {
  LoadInline(
      "<defs><g id='target'><rect id='shape' width='50' height='50' fill='blue' "
      "onclick=\"document.getElementById('log').textContent += 'handler '\"/>"
      "<a xlink:href='#turn'><rect x='60' width='20' height='20'/></a></g></defs>"
      "<rect id='flag' x='150' width='20' height='20' fill='red'>"
      "<set id='turn' attributeName='fill' to='lime' begin='indefinite'/></rect>"
      "<use id='u' xlink:href='#target' x='0' y='100'/>"
      "<text id='log' y='190'> </text>"
      "<script>var seen = [];"
      "document.getElementById('shape').addEventListener('click', function(e) {"
      "  var t = e.target; window.held = t; seen.push(t.correspondingElement.id + '/' + t.correspondingUseElement.id + "
      "'/' +"
      "  (e.currentTarget == t) + '/' + String(t) + '/' + (t.parentNode === undefined)); }, false);"
      "document.getElementById('u').addEventListener('click', function(e) { seen.push('use'); }, false);"
      "</script>");
  // Appends to the text, so what the onclick attribute wrote there earlier is kept in front. The
  // void in the address keeps the script's result from replacing the page.
  const auto log = [this] {
    LoadUrl("javascript:void(document.getElementById('log').textContent += seen.join(' '))");
    return ToUtf8(ById("log").GetTextContent());
  };
  // The use element shifts its copy down by 100, so this is the point (25, 25) of the copied 50 x
  // 50 rect.
  Click({25, 125});
  // The leading space is the text's initial content. 'handler' stands first because the attribute
  // writes to the text directly, while the listeners' entries are added later by log(); its place
  // says nothing about which ran first. The order within the list does count: the copied shape
  // hears the click before the use element it bubbles to.
  EXPECT_EQ(log(), " handler shape/u/true/[object SVGElementInstance]/true use");
  // A link inside the copy is followed as the link it copies.
  Click({65, 105});
  clock_.Advance(100);
  Settle();
  EXPECT_EQ(PixelAt({155, 5}), 0x00ff00u);
  // Listening at the instance is listening at the element it copies.
  LoadUrl(
      "javascript:void(function(){seen = []; document.getElementById('log').textContent = '';"
      "document.getElementById('shape').addEventListener('mousedown', function(e) { "
      "e.target.addEventListener('mouseup', function(f) { seen.push('up ' + f.target.correspondingElement.id); }, "
      "false); }, false)}())");
  // The press runs the mousedown listener, which adds a mouseup listener to the instance it was
  // given; the release of the same click must then reach it.
  Click({25, 125});
  const std::string last = log();
  // Searches for the entry in place of comparing the whole text, because the click listeners from
  // the first script are still there and add their own entries.
  EXPECT_NE(last.find("up shape"), std::string::npos) << last;
  // An instance that a script keeps outlives its copy and the element it copied, standing for nothing.
  LoadUrl(
      "javascript:void(function(){var u = document.getElementById('u'); "
      "u.setAttributeNS('http://www.w3.org/1999/xlink', 'xlink:href', '#flag'); var g = "
      "document.getElementById('target'); g.parentNode.removeChild(g); g = null; "
      "document.getElementById('log').textContent = String(held.correspondingUseElement)}())");
  Settle();
  // The variable 'held' was filled by the click listener with the instance that was hit. The use
  // now points at '#flag' and the copied group is out of the document, so the instance has no use
  // element to report.
  EXPECT_EQ(ToUtf8(ById("log").GetTextContent()), "null");
}

TEST_F(SvgEventsTest, ADrawingShownAtAnotherSizeTellsItsScriptsOfTheResize) {
  LoadInline(
      "<rect width='200' height='200' fill='blue'/><script>var heard = 0; document.getElementById('root')"
      ".addEventListener('SVGResize', function () { heard++; }, false);</script><text id='out'/>");
  Settle();
  const auto heard = [&] {
    LoadUrl("javascript:void(document.getElementById('out').textContent = String(heard))");
    Settle();
    return ToUtf8(ById("out").GetTextContent());
  };
  // The first layout is not a resize; the count starts from zero even after the drawing has been
  // shown.
  EXPECT_EQ(heard(), "0");
  LoadUrl("javascript:void(document.getElementById('root').setAttribute('width', '300'))");
  Settle();
  EXPECT_EQ(heard(), "1");
  // Painted again at the same size, it hears nothing.
  EXPECT_EQ(PixelAt({100, 100}), 0x0000ffu);
  EXPECT_EQ(heard(), "1");
}

TEST_F(SvgEventsTest, CtrlPressesZoomAroundThePointAndAltDragsPanWhileTheContentCovers) {
  LoadInline(
      "<rect width='200' height='200' fill='blue'/><rect x='150' y='150' width='50' height='50' fill='red'/>"
      "<script>var heard = []; var svg = document.getElementById('root');"
      "svg.addEventListener('SVGZoom', function () { heard.push('zoom ' + svg.currentScale); }, false);"
      "svg.addEventListener('SVGScroll', function () { heard.push('scroll ' + svg.currentTranslate.x); }, false);"
      "</script><text id='out'/>");
  // Shows where the red corner is at scale 1, as the reference for the check after zooming.
  EXPECT_EQ(PixelAt({175, 175}), 0xff0000u);
  // Without zoom the content does not go beyond the view: there is nothing to pan to.
  Send(DomEventType::MouseDown, {100, 100}, KeyModifier::Alt);
  // The moves and the release carry no modifier: Alt matters at the press, which decides whether a
  // drag pans.
  Send(DomEventType::MouseMove, {90, 90});
  Send(DomEventType::MouseUp, {90, 90});
  EXPECT_EQ(Context().pan(), (SvgPoint{0, 0}));

  Send(DomEventType::MouseDown, {100, 100}, KeyModifier::Ctrl);
  EXPECT_FLOAT_EQ(Context().scale(), 1.25f);
  Send(DomEventType::MouseDown, {100, 100}, KeyModifier::Ctrl);
  // The step is added, not multiplied: two presses give 1 + 0.25 + 0.25 = 1.5, where multiplying
  // would give 1.5625. With Shift the same step is taken away again.
  EXPECT_FLOAT_EQ(Context().scale(), 1.5f);
  // The red corner went beyond the view's edge.
  EXPECT_EQ(PixelAt({175, 175}), 0x0000ffu);
  Send(DomEventType::MouseDown, {100, 100}, {KeyModifier::Ctrl, KeyModifier::Shift});
  EXPECT_FLOAT_EQ(Context().scale(), 1.25f);

  Send(DomEventType::MouseDown, {100, 100}, KeyModifier::Alt);
  // The flag is set by the press and cleared by the release, so it spans the whole drag, including
  // moves that are refused.
  EXPECT_TRUE(Context().HasFlag(SvgDocumentFlag::Panning));
  Send(DomEventType::MouseMove, {90, 95});
  EXPECT_EQ(Context().pan(), (SvgPoint{-10, -5}));
  // Further left the content would leave the view's right edge bare; the vertical move still goes.
  Send(DomEventType::MouseMove, {20, 90});
  // At scale 1.25 the 200 wide drawing is 250 wide, 50 more than the view. The pointer is now 80
  // left of the press, which is too far, and the horizontal part is dropped as a whole, not cut
  // down to the limit: x stays at -10 while y follows to -10.
  EXPECT_EQ(Context().pan(), (SvgPoint{-10, -10}));
  Send(DomEventType::MouseUp, {20, 90});
  EXPECT_FALSE(Context().HasFlag(SvgDocumentFlag::Panning));
  LoadUrl("javascript:void(document.getElementById('out').textContent = heard.join())");
  // The second scroll entry comes from the move that changed only y, which is why it repeats -10.
  // The first drag, at scale 1, left no entry, as it did not pan.
  EXPECT_EQ(ToUtf8(ById("out").GetTextContent()), "zoom 1.25,zoom 1.5,zoom 1.25,scroll -10,scroll -10");
}

TEST_F(SvgEventsTest, ZoomAndPanDisabledLeavesTheViewAlone) {
  LoadInline("<rect width='200' height='200'/>", "zoomAndPan='disable'");
  Send(DomEventType::MouseDown, {100, 100}, KeyModifier::Ctrl);
  EXPECT_FLOAT_EQ(Context().scale(), 1.0f);
}

TEST_F(SvgEventsTest, TheCursorPropertyChoosesThePointer) {
  LoadInline(
      "<g cursor='move'><rect id='inner' width='5' height='5'/><rect id='own' cursor='text' width='5' "
      "height='5'/></g><rect id='plain' width='5' height='5'/><rect id='auto' cursor='auto' width='5' "
      "height='5'/>");
  // The cursor is inherited from the group, and an element's own value takes precedence over it,
  // as the next check shows.
  EXPECT_EQ(SvgEngine::Get().GetCursor(ById("inner")), CursorShape::Move);
  EXPECT_EQ(SvgEngine::Get().GetCursor(ById("own")), CursorShape::Text);
  // No value and 'auto' both give nullopt, so a caller cannot tell them apart.
  EXPECT_EQ(SvgEngine::Get().GetCursor(ById("plain")), std::nullopt);
  EXPECT_EQ(SvgEngine::Get().GetCursor(ById("auto")), std::nullopt);
}

TEST_F(SvgEventsTest, AnimationsStandStillWhileTheirDocumentIsNotShown) {
  LoadInline("<rect width='10' height='10'><animate attributeName='width' to='100' dur='100s'/></rect>");
  clock_.Advance(1000);
  const double shown = Seconds();
  EXPECT_GT(shown, 0.5);
  SvgEngine::OnDocumentCurrentChanged(Doc(), false);
  clock_.Advance(2000);
  // The two seconds that pass while the document is hidden must not count at all, hence the exact
  // comparison.
  EXPECT_DOUBLE_EQ(Seconds(), shown);
  SvgEngine::OnDocumentCurrentChanged(Doc(), true);
  clock_.Advance(500);
  // Time goes on from where it stood: shown + 0.5, not shown + 2.5.
  EXPECT_NEAR(Seconds(), shown + 0.5, 0.05);

  // A pause that a script asked for outlasts hiding and showing the document.
  ASSERT_TRUE(IsOk(SvgDom::PauseElement(ById("root"))));
  const double paused = Seconds();
  SvgEngine::OnDocumentCurrentChanged(Doc(), false);
  SvgEngine::OnDocumentCurrentChanged(Doc(), true);
  clock_.Advance(1000);
  // Showing the document again ends the standstill that hiding caused, but must not end the
  // script's pause.
  EXPECT_DOUBLE_EQ(Seconds(), paused);
}

TEST_F(SvgEventsTest, TheFocusWalkSkipsWhatCannotTakeTheFocusAndWhatLiesOutsideTheFilter) {
  LoadInline(
      "<a id='one'><rect width='20' height='20'/></a><defs><a id='hidden'/></defs>"
      "<rect id='plain' width='5' height='5'/><g focusable='true' id='group'><a id='inner'/></g>"
      "<switch><a id='excluded' requiredFeatures='http://example.test/none'/><a id='chosen'/></switch>"
      "<a id='away' transform='translate(150 150)'><rect width='20' height='20'/></a>"
      // Style, not only the attribute, can take an element out of the picture.
      "<style>.gone { display: none }</style><a id='styled' class='gone'><a id='under'/></a>"
      "<g style='display: none'><a id='inline'/></g><a id='attribute' display='none'/>");
  // Walks from the given element to the end with a new iterator and returns the ids it met, each
  // followed by a space. The start is where the walk begins and is not part of the result. An
  // element without an id would show as '?'.
  const auto walk = [&](std::optional<Rect> filter, bool forward, std::string_view from = "root") {
    SvgFocusIterator iterator;
    EXPECT_TRUE(IsOk(iterator.Init(&Doc(), ById(from), filter)));
    std::string seen;
    for (HtmlElement* found = forward ? iterator.Next() : iterator.Prev(); found;
         found = forward ? iterator.Next() : iterator.Prev())
      seen += ToUtf8(found->GetAttrAsText(SvgAttr::Id).value_or(u"?")) + " ";
    return seen;
  };
  // Left out are 'hidden' inside defs, 'plain' which is no link and does not ask for focus, and
  // 'excluded', whose required feature is not supported, so that the switch takes 'chosen'. Below
  // the class 'gone', the inline style and the display attribute nothing is displayed, and that
  // covers descendants such as 'under'.
  EXPECT_EQ(walk(std::nullopt, true), "one group inner chosen away ");
  EXPECT_EQ(walk(std::nullopt, false, "away"), "chosen inner group one ");
  // Only what was drawn within the rectangle: the group's child lies outside it with the group.
  EXPECT_EQ(walk(Rect{0, 0, 40, 40}, true), "one ");
}

TEST_F(SvgEventsTest, NavigationKeysAndScriptsMoveTheFramedFocusOverThePicture) {
  LoadInline(
      "<rect width='200' height='200' fill='white'/>"
      "<a id='top' xlink:href='#x'><rect x='40' y='10' width='40' height='30' fill='blue'/></a>"
      "<a id='bottom' xlink:href='#x'><rect x='40' y='120' width='40' height='30' fill='blue'/></a>"
      "<rect id='plain' x='150' y='120' width='20' height='20' focusable='true'/><text id='out' y='190'> </text>");
  HtmlDocument& page = *Doc().GetHtmlDocument();
  SpatialNavigationHandler& navigation = *GetTab().GetSpatialNavigationHandler();
  // Two pixels left of the lower link's rect, taken before anything is highlighted. The background
  // is white at both links, so this one sample serves for both comparisons below.
  const uint32_t outside = PixelAt({38, 122});
  ASSERT_TRUE(navigation.Navigate({NavigationDirection::Down}));
  EXPECT_EQ(page.GetHighlightedElement(), &ById("top"));
  ASSERT_TRUE(navigation.Navigate({NavigationDirection::Down}));
  EXPECT_EQ(page.GetHighlightedElement(), &ById("bottom"));
  // The highlight frames where the link is drawn, and leaves where the one before it is.
  Settle();
  EXPECT_NE(PixelAt({38, 122}), outside);
  EXPECT_EQ(PixelAt({38, 12}), outside);
  // The tab key goes on to what can take the focus without being a link.
  ASSERT_TRUE(page.NextTabElement(true));
  EXPECT_EQ(page.GetHighlightedElement(), &ById("plain"));

  // Scripts move the focus through the picture's root as through its document.
  LoadUrl(
      "javascript:void(function(){var root = document.getElementById('root'); "
      "root.setFocus(document.getElementById('top')); var now = root.getCurrentFocusedObject(); "
      "var refused = 'no'; try { root.setFocus(document.getElementById('out').firstChild); } catch (e) { "
      "refused = e.code; } document.getElementById('out').textContent = now.id + ' ' + refused}())");
  // The second call passes a text node, which cannot take the focus; 9 is the DOM's
  // NOT_SUPPORTED_ERR.
  EXPECT_EQ(ToUtf8(ById("out").GetTextContent()), "top 9");
  // The refused call came after the successful one and must leave the focus where that put it.
  EXPECT_EQ(page.GetCurrentElement(), &ById("top"));
}

TEST_F(SvgEventsTest, NavigationAttributesNameWhereTheFocusGoes) {
  LoadInline(
      "<a id='a' nav-right='url(#b)' nav-up='self' nav-left='url(other.svg#b)' nav-next='url(#c)'>"
      "<rect width='20' height='20'/></a><a id='b' nav-down='url(#missing)'><rect x='40' width='20' "
      "height='20'/></a><a id='c'/>");
  HtmlElement& a = ById("a");
  // The angle is in degrees with 0 to the right and 90 up. The second number says how many
  // directions the device tells apart, which decides the attribute that the angle falls to.
  struct Case {
    int angle, directions;
    HtmlElement* expected;
  };
  // With 4 directions, 44 and -44 still count as right and give 'b', and 90 gives 'a' itself
  // through 'self'. 180 finds a reference into another file and 270 no attribute, so both give
  // null, as does 135, which therefore does not count as up. With 2 directions, 200 means nav-next
  // and gives 'c'; with 8, 225 is a diagonal that 'a' does not name.
  const Case cases[] = {
      {0, 4, &ById("b")}, {44, 4, &ById("b")}, {-44, 4, &ById("b")}, {90, 4, &a},       {135, 4, nullptr},
      {180, 4, nullptr},  {270, 4, nullptr},   {200, 2, &ById("c")}, {225, 8, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SvgNavDirectionTarget(a, c.angle, c.directions), c.expected) << c.angle << " of " << c.directions;
  // An attribute that names an id the document lacks gives null, just like a missing attribute.
  EXPECT_EQ(SvgNavDirectionTarget(ById("b"), 270, 4), nullptr);

  // The device's navigation keys follow them.
  Doc().GetHtmlDocument()->SetHighlightedElement(&a);
  ASSERT_TRUE(GetTab().GetSpatialNavigationHandler()->Navigate({.direction = NavigationDirection::Right}));
  EXPECT_EQ(Doc().GetHtmlDocument()->GetHighlightedElement(), &ById("b"));
}

TEST_F(SvgEventsTest, SvgLoadReachesThePictureAndTheElementsThatListen) {
  LoadHtml(
      "<html xmlns='http://www.w3.org/1999/xhtml'><body><p id='out'>-</p><svg id='root' "
      "xmlns='http://www.w3.org/2000/svg' onload=\"document.getElementById('out').textContent += ' svg'\">"
      "<rect width='5' height='5' onload=\"document.getElementById('out').textContent += ' rect'\"/>"
      "<rect width='5' height='5'/></svg></body></html>",
      "xhtml");
  // The root's handler runs before the one inside it, and the rect without a handler adds nothing.
  EXPECT_EQ(ToUtf8(ById("out").GetTextContent()), "- svg rect");
  EXPECT_GE(Context().start_time(), 0);
}

TEST_F(SvgEventsTest, AnImageThatFailsToLoadRunsItsOnerrorHandler) {
  LoadHtml(
      "<html xmlns='http://www.w3.org/1999/xhtml'><body><p id='out'>-</p><svg id='root' "
      "xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
      "<image width='5' height='5' xlink:href='no-such-picture.png' "
      "onerror=\"document.getElementById('out').textContent += ' missing'\"/>"
      "<image width='5' height='5' "
      "xlink:href='data:image/"
      "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==' "
      "onerror=\"document.getElementById('out').textContent += ' good'\"/>"
      "</svg></body></html>",
      "xhtml");
  Settle();
  // The second image loads from its data address, so its handler must stay silent; ' good' in the
  // text would mean onerror ran for a picture that arrived.
  EXPECT_EQ(ToUtf8(ById("out").GetTextContent()), "- missing");
}

TEST_F(SvgEventsTest, WhatCanTakeTheFocus) {
  LoadInline(
      "<a id='link'/><a id='refused' focusable='false'/><rect id='asked' focusable='true'/>"
      "<rect id='plain'/><rect id='listens' onfocusin='1'/><text id='edited' editable='simple'>a</text>"
      "<text id='still'>b</text><animate id='anim' focusable='true'/><defs id='defs' focusable='true'/>");
  // A link can take the focus by default, but focusable='false' overrides that. A shape gets it by
  // asking or by listening for focusin, a text by being editable. For animate and defs, which are
  // not drawn themselves, focusable='true' changes nothing.
  const std::pair<const char*, bool> cases[] = {
      {"link", true},   {"refused", false}, {"asked", true}, {"plain", false}, {"listens", true},
      {"edited", true}, {"still", false},   {"anim", false}, {"defs", false},
  };
  for (const auto& [id, focusable] : cases) EXPECT_EQ(SvgEngine::Get().IsFocusable(&Doc(), ById(id)), focusable) << id;
}

TEST_F(SvgEventsTest, FramesStopOnceTheAnimationsEnd) {
  LoadInline("<rect width='10' height='10'><animate attributeName='width' to='100' dur='1s' fill='freeze'/></rect>");
  SvgDocumentManager& manager = *Doc().GetLogicalDocument()->svg_manager();
  clock_.Advance(200);
  Settle();
  // 200 ms into a one second animation another frame must still be scheduled.
  EXPECT_TRUE(manager.IsRepaintPending());
  // 60 steps of 50 ms make three seconds, well past the animation's end. The value is frozen after
  // that, so there is nothing left to redraw.
  for (int frame = 0; frame < 60; ++frame) {
    clock_.Advance(50);
    Settle();
  }
  EXPECT_FALSE(manager.IsRepaintPending());
}

TEST_F(SvgEventsTest, KeyBindingActionsZoomPanAndControlTheAnimations) {
  LoadInline("<rect width='10' height='10'><animate attributeName='width' to='100' dur='100s'/></rect>");
  // Returns whether the document handled the action. The number is the action's argument, such as
  // a percentage for the zoom.
  const auto act = [&](Action id, int data = 0) { return Doc().HandleInputAction(InputAction(id, data)); };
  EXPECT_TRUE(act(Action::SvgZoomIn, 25));
  // Zooming in and out moves the scale by the given percentage points, 1 + 0.25 and back; SvgZoom
  // below sets it outright, so 50 means 0.5.
  EXPECT_FLOAT_EQ(Context().scale(), 1.25f);
  EXPECT_TRUE(act(Action::SvgZoomOut, 25));
  EXPECT_FLOAT_EQ(Context().scale(), 1.0f);
  EXPECT_TRUE(act(Action::SvgZoom, 50));
  EXPECT_FLOAT_EQ(Context().scale(), 0.5f);
  Context().SetPan({-4, -6});
  EXPECT_TRUE(act(Action::SvgResetPan));
  EXPECT_EQ(Context().pan(), (SvgPoint{0, 0}));

  clock_.Advance(1000);
  EXPECT_TRUE(act(Action::SvgPauseAnimation));
  const double paused = Seconds();
  clock_.Advance(1000);
  EXPECT_DOUBLE_EQ(Seconds(), paused);
  // While paused, pausing again is not offered.
  InputAction state(Action::SvgPauseAnimation);
  // The query does not perform the wrapped action. The answer is written into 'state' itself, so
  // that object has to live until it has been read.
  InputAction query = InputAction::Wrapping(Action::GetState, state);
  EXPECT_TRUE(Doc().HandleInputAction(query));
  EXPECT_TRUE(state.state.Has(ActionState::Disabled));
  EXPECT_TRUE(act(Action::SvgStartAnimation));
  clock_.Advance(500);
  EXPECT_NEAR(Seconds(), paused + 0.5, 0.05);
  EXPECT_TRUE(act(Action::SvgStopAnimation));
  // Stopping goes back to time zero, unlike pausing, which keeps the time reached.
  EXPECT_DOUBLE_EQ(Seconds(), 0);

  EXPECT_TRUE(act(Action::SvgSetQuality, 60));
  EXPECT_EQ(Context().tolerance(), 60);
  // The action changes the open drawing and also stores the value as the preference.
  EXPECT_EQ(DisplayPrefs::Get().Integer(DisplayPref::SvgRenderingQuality), 60);
  InputAction chosen(Action::SvgSetQuality, 60);
  InputAction asked = InputAction::Wrapping(Action::GetState, chosen);
  EXPECT_TRUE(Doc().HandleInputAction(asked));
  // The choice counts as selected because its argument equals the quality now in use.
  EXPECT_TRUE(chosen.state.Has(ActionState::Selected));
}

TEST_F(SvgEventsTest, AnimationActionsAreOfferedOnlyWhileAnimationsAreSwitchedOn) {
  LoadInline("<rect width='10' height='10'><animate attributeName='width' to='100' dur='100s'/></rect>");
  const auto enabled = [&](Action id) {
    InputAction state(id);
    InputAction query = InputAction::Wrapping(Action::GetState, state);
    EXPECT_TRUE(Doc().HandleInputAction(query));
    return !state.state.Has(ActionState::Disabled);
  };
  // Running: stopping and pausing are offered, starting is not.
  EXPECT_FALSE(enabled(Action::SvgStartAnimation));
  EXPECT_TRUE(enabled(Action::SvgStopAnimation));
  EXPECT_TRUE(enabled(Action::SvgPauseAnimation));
  {
    // Ties the preference to the block: the destructor switches animations on again before the
    // last check and before later tests run.
    struct SwitchedOff {
      SwitchedOff() { EXPECT_EQ(DocPrefs::Get().Write(DocPref::ShowAnimation, 0), STATUS_OK); }
      ~SwitchedOff() { IgnoreStatus(DocPrefs::Get().Write(DocPref::ShowAnimation, 1)); }
    } switched_off;
    for (const Action id : {Action::SvgStartAnimation, Action::SvgStopAnimation, Action::SvgPauseAnimation})
      EXPECT_FALSE(enabled(id)) << static_cast<int>(id);
    // The action is handled even though it is reported as disabled, and that does not make
    // starting available while the preference is off.
    EXPECT_TRUE(Doc().HandleInputAction(InputAction(Action::SvgPauseAnimation)));
    EXPECT_FALSE(enabled(Action::SvgStartAnimation));
  }
  // Starting was not offered at first, while the animation ran; it is now, so the document comes
  // out of the block no longer running.
  EXPECT_TRUE(enabled(Action::SvgStartAnimation));
}

TEST_F(SvgEventsTest, ZoomActionsLeaveAPictureThatRefusesZoomAlone) {
  LoadInline("<rect width='10' height='10'/>", "zoomAndPan='disable'");
  // False tells the caller that the document did not handle the action; the picture is not zoomed
  // silently.
  EXPECT_FALSE(Doc().HandleInputAction(InputAction(Action::SvgZoomIn, 25)));
  EXPECT_FLOAT_EQ(Context().scale(), 1.0f);
}

TEST_F(SvgEventsTest, AZoomFromThePointerBringsItsPointToTheMiddleFirst) {
  LoadInline("<rect width='200' height='200' fill='blue'/>");
  InputManager& input = InputManager::Get();
  const auto zoom_from_pointer = [&](std::u16string_view actions, Point page_point) {
    // The input manager works with screen coordinates, so the page point is converted before the
    // pointer is placed there.
    input.OnMouseMove(Doc().GetVisualDevice()->GetViews().GetView()->ToScreen(page_point));
    InputActionChain chain = ParseInputActions(actions);
    // Parsed actions do not say where they came from. Marking them as coming from the mouse is
    // what makes the zoom use the pointer's position.
    for (InputAction& action : chain) action.source = InputSource::Mouse;
    EXPECT_TRUE(input.InvokeActions(std::move(chain)));
    Settle();
  };
  zoom_from_pointer(u"SVG zoom in, 25", {150, 140});
  EXPECT_FLOAT_EQ(Context().scale(), 1.25f);
  // The middle of the 200 x 200 view is (100, 100), so bringing (150, 140) there takes a pan of
  // 100 - 150 = -50 and 100 - 140 = -40.
  EXPECT_EQ(Context().pan(), (SvgPoint{-50, -40}));
  // Resetting the pan with it, the zoom leaves the pan alone.
  zoom_from_pointer(u"SVG zoom, 100 & SVG reset pan", {20, 30});
  EXPECT_FLOAT_EQ(Context().scale(), 1.0f);
  EXPECT_EQ(Context().pan(), (SvgPoint{0, 0}));
  // From the keys there is no point to move.
  EXPECT_TRUE(input.InvokeActions(ParseInputActions(u"SVG zoom in, 25")));
  // The pointer still stands at (20, 30), but these actions are not marked as coming from the
  // mouse, so its position is not used.
  EXPECT_EQ(Context().pan(), (SvgPoint{0, 0}));
}

TEST_F(SvgEventsTest, ZoomActionsPassOverADrawingThatIsNotLaidOut) {
  LoadHtml(
      "<html xmlns='http://www.w3.org/1999/xhtml'><body><svg id='root' xmlns='http://www.w3.org/2000/svg' "
      "width='200' height='200' style='display: none'><rect width='10' height='10'/></svg></body></html>",
      "xhtml");
  EXPECT_FALSE(Doc().HandleInputAction(InputAction(Action::SvgZoomIn, 25)));
  // The context exists even though the svg has no layout, which is why its scale can be read here.
  EXPECT_FLOAT_EQ(Context().scale(), 1.0f);
}

TEST_F(SvgEventsTest, TheQualityComesFromTheFollowingActionOnlyWhenJoinedByPlus) {
  LoadInline("<rect width='10' height='10'/>");
  // With '+' the argument of the following action replaces the action's own, 40 in place of 30.
  // With '|' the action keeps its own, and 0 is a real value there, not a sign that one is
  // missing.
  const struct {
    std::u16string_view actions;
    int quality;
  } cases[] = {
      {u"SVG set quality, 30 + Zoom to, 40", 40},
      {u"SVG set quality, 0 | Zoom to, 40", 0},
  };
  for (const auto& [actions, quality] : cases) {
    EXPECT_TRUE(InputManager::Get().InvokeActions(ParseInputActions(actions)));
    EXPECT_EQ(Context().tolerance(), quality) << ToUtf8(actions);
  }
}

TEST_F(SvgEventsTest, APressInTheDrawingGivesItTheKeysThatZoomItAndTakingTheFocusAwayEndsItsSelection) {
  LoadHtml(
      "<html xmlns='http://www.w3.org/1999/xhtml'><body style='margin: 0'><svg id='root' "
      "xmlns='http://www.w3.org/2000/svg' width='200' height='200' style='display: block'>"
      "<text x='10' y='50' font-size='20'>Hello world</text></svg><input id='field'/></body></html>",
      "xhtml");
  // Before the drawing has the focus, the keys zoom the page.
  PressKey(Key('+'), KeyModifier::Ctrl);
  EXPECT_FLOAT_EQ(Context().scale(), 1.0f);
  EXPECT_EQ(GetTab().GetScale(), 110);
  // Puts the page back to its normal size, so that the coordinates of the clicks and drags below
  // match the markup again.
  GetTab().SetScale(100);
  // Ctrl is let go, or the press would zoom.
  const auto let_go_of_ctrl = [] { static_cast<void>(InputManager::Get().OnKeyUp(Key::Control, {})); };
  let_go_of_ctrl();
  // Inside the drawing but away from the text; the press is what gives the drawing the focus.
  Click({150, 150});
  PressKey(Key('+'), KeyModifier::Ctrl);
  EXPECT_FLOAT_EQ(Context().scale(), 1.1f);
  // Gives Ctrl+0 a pan to clear, so the checks show that it resets the pan as well as the scale.
  Context().SetPan({-5, -5});
  PressKey(Key('0'), KeyModifier::Ctrl);
  EXPECT_FLOAT_EQ(Context().scale(), 1.0f);
  EXPECT_EQ(Context().pan(), (SvgPoint{0, 0}));

  let_go_of_ctrl();
  // The text starts at x = 10 on a baseline at y = 50, so a drag along y = 45 runs through its
  // letters and selects some of them.
  PressPointer({12, 45});
  MovePointer({40, 45});
  MovePointer({70, 45});
  ReleasePointer({70, 45});
  ASSERT_TRUE(Doc().GetSelection().HasSelection());
  // The field is an HTML input outside the drawing, so focusing it takes the focus away from the
  // svg.
  LoadUrl("javascript:void(document.getElementById('field').focus())");
  EXPECT_FALSE(Doc().GetSelection().HasSelection());
}

}  // namespace
}  // namespace torvi
