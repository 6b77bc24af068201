/*
 * Drives a loaded page through highlighting, activation, pointer input, fragment targets and view
 * resizes, and reads the outcome from the document, the page title or the painted pixels. Input
 * and its effects are handled later than the call that starts them, so the tests call Settle
 * before they read a result that scripts, styling or layout must first produce. Where the order of
 * events matters, inline handlers append to the title, which then serves as a log.
 */
#include <gtest/gtest.h>

#include "browsing/tab.h"
#include "display/views/display_window.h"
#include "document/link_target.h"
#include "forms/values/form_value_radio_check.h"
#include "layout/interaction/html_document.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

class FocusAndHighlightTest : public PageTest {
 protected:
  // The doctype keeps these pages in standards mode, and without a body margin the content starts
  // at the view's corner, which tests with fixed coordinates rely on.
  void Load(const std::string& body) { LoadHtml("<!DOCTYPE html><body style='margin: 0'>" + body); }
  HtmlDocument& Page() { return *Doc().GetHtmlDocument(); }
  // No element gives an empty id, so a wrong result shows up as a failed comparison instead of a
  // crash.
  static std::string IdOf(const HtmlElement* element) { return element ? ToUtf8(element->GetId()) : ""; }
  bool IsChecked(std::string_view id) {
    HtmlElement& element = ById(id);
    // The cast is unchecked, so the id must name a checkbox or a radio button.
    return static_cast<FormValueRadioCheck*>(element.GetFormValue())->IsChecked(element);
  }
};

TEST_F(FocusAndHighlightTest, ALinkThatShowsOnlyAPictureIsFramedByIt) {
  Load(R"(<a id=picture href=a> <img id=img src=x.png width=20 height=20> </a><br>
      <a id=after href=b><img src=x.png width=20 height=20> words</a><br>
      <a id=before href=c>words <img src=x.png width=20 height=20></a><br>
      <a id=object href=d><object id=typed type='IMAGE/PNG' data=x.png width=20 height=20></object></a>)");
  // Spaces around the picture do not count as content, but a word before or after it makes the
  // link its own frame. An object counts as a picture by its declared type, whatever the case of
  // its letters.
  const std::pair<const char*, const char*> cases[] = {
      {"picture", "img"}, {"after", "after"}, {"before", "before"}, {"object", "typed"}};
  for (const auto& [link, framed] : cases) {
    SCOPED_TRACE(link);
    ASSERT_TRUE(Page().HighlightElement(&ById(link)));
    EXPECT_EQ(IdOf(Page().GetHighlightedElement()), link);
    EXPECT_EQ(IdOf(Page().GetHighlightBoxElement()), framed);
  }
}

TEST_F(FocusAndHighlightTest, AnElementsTextCountsWhatItsStyleAddsButNotTheCopyOfItsFirstLetter) {
  Load(R"(<style>.gen::before { content: '[[' } .gen::after { content: ']' } .big::first-letter { color: red }</style>
      <p id=plain>text<p id=gen class=gen>text<p id=big class=big>text<p id=both class='gen big'>text)");
  // For gen, 2 characters before, 4 of text and 1 after make 7. The first-letter style leaves big
  // at 4, and both at 7.
  const std::pair<const char*, size_t> cases[] = {{"plain", 4}, {"gen", 7}, {"big", 4}, {"both", 7}};
  for (const auto& [id, length] : cases) {
    SCOPED_TRACE(id);
    EXPECT_EQ(ById(id).CountTextLength(), length);
  }
}

TEST_F(FocusAndHighlightTest, AWmlTaskIsHighlightedThroughItsAnchorOrSoftKey) {
  LoadHtml(R"(<?xml version="1.0"?><wml><card id="one"><do id="key" type="accept" label="Go"><go id="task" href="#two"/>
      </do><p><anchor id="anchor">next<go id="inner" href="#two"/></anchor></p></card>
      <card id="two"><p>two</p></card></wml>)",
           "wml");
  // Neither go element is highlighted itself: the one in the anchor gives the anchor, and the one
  // in the do element gives that element.
  ASSERT_TRUE(Page().HighlightElement(&ById("inner")));
  EXPECT_EQ(IdOf(Page().GetHighlightedElement()), "anchor");
  ASSERT_TRUE(Page().HighlightElement(&ById("task")));
  EXPECT_EQ(IdOf(Page().GetHighlightedElement()), "key");
}

TEST_F(FocusAndHighlightTest, ActivatingTogglesACheckboxButLeavesARadioButtonCheckedAndClicksBoth) {
  Load(R"(<title>-</title><input id=box type=checkbox checked onclick='document.title += "box "'>
      <input id=radio type=radio name=r checked onclick='document.title += "radio"'>)");
  EXPECT_TRUE(Page().ActivateElement(&ById("box")));
  Settle();
  EXPECT_FALSE(IsChecked("box"));
  EXPECT_TRUE(Page().ActivateElement(&ById("radio")));
  Settle();
  EXPECT_TRUE(IsChecked("radio"));
  // The title is read before the box is activated again, since that click would append to it once
  // more.
  EXPECT_EQ(Title(), "-box radio");
  EXPECT_TRUE(Page().ActivateElement(&ById("box")));
  Settle();
  EXPECT_TRUE(IsChecked("box"));
}

// A link that the pointer presses takes the page's colour for pressed links, and gives it up on release.
TEST_F(FocusAndHighlightTest, APressedLinkTakesThePagesActiveLinkColour) {
  LoadHtml(
      "<body link=#0000ff alink=#ff0000 style='font-size: 40px'><a id=l href=#x "
      "style='text-decoration: none'>XXXXX</a>");
  // The rectangle is taken once, before the press, because only the colour is expected to change.
  // Exact colours are counted, so the large letters matter: they have solid pixels inside their
  // smoothed edges.
  const Rect link = RectOf("l");
  const auto red = [&] { return CountPixels(link, 0xFF0000); };
  EXPECT_EQ(red(), 0);
  EXPECT_GT(CountPixels(link, 0x0000FF), 0);
  PressPointer(link.Center());
  Settle();
  EXPECT_GT(red(), 0);
  ReleasePointer(link.Center());
  Settle();
  EXPECT_EQ(red(), 0);
}

// Hovering restyles what depends on it: from the highest ancestor whose rules ask about hovering, and later siblings
// and their descendants that a sibling combinator reaches.
TEST_F(FocusAndHighlightTest, HoveringRestylesAncestorsRulesAndLaterSiblings) {
  LoadHtml(
      "<style>b { color: #0000ff } div:hover p b.up { color: #ff0000 } #over:hover ~ p b.after { color: #ff0000 }"
      "</style><body style='font-size: 40px'><div><p><b class=up id=up>XX</b></p><i id=over>XX</i><span>.</span>"
      "<p><b class=after id=after>XX</b></p></div><p><b class=after id=outside>XX</b></p>");
  const auto red = [&](std::string_view id) { return CountPixels(RectOf(id), 0xFF0000) > 0; };
  EXPECT_FALSE(red("up") || red("after") || red("outside"));
  MovePointer(RectOf("up").Center());
  Settle();
  EXPECT_TRUE(red("up"));
  EXPECT_FALSE(red("after"));
  MovePointer(RectOf("over").Center());
  Settle();
  // The i element lies inside the div, so the div is still hovered and its rule still holds.
  EXPECT_TRUE(red("up"));
  EXPECT_TRUE(red("after"));
  // This paragraph follows the div, not the hovered element, so it is no sibling of that element
  // and the ~ rule cannot reach it.
  EXPECT_FALSE(red("outside"));
}

TEST_F(FocusAndHighlightTest, AFragmentScrollsToItsTargetOrToWhatFollowsAnEmptyOne) {
  Load(R"(<div style='height: 2000px'></div><a id=empty></a><p id=next>next</p><div style='height: 2000px'></div>
      <p id=unshown style='display: none'>unshown</p>)");
  Page().SetTargetElement(u"empty");
  Settle();
  // The empty anchor comes right after a block of 2000 pixels, so the view must move at least that
  // far, but not past the paragraph that follows. The second tall block leaves enough page below
  // for the target to reach the top of the view.
  EXPECT_GE(Doc().GetScrollY(), 2000);
  EXPECT_LE(Doc().GetScrollY(), RectOf("next").y);
  EXPECT_EQ(Page().GetTargetElement(), &ById("empty"));
  Page().SetTargetElement(u"");
  Settle();
  EXPECT_EQ(Doc().GetScrollY(), 0);
  EXPECT_EQ(Page().GetTargetElement(), nullptr);
  // A target without a box becomes the target, but there is nowhere to scroll to.
  Page().SetTargetElement(u"unshown");
  Settle();
  EXPECT_EQ(Doc().GetScrollY(), 0);
  // The target changes even though the scroll position does not, so the two are checked apart.
  EXPECT_EQ(Page().GetTargetElement(), &ById("unshown"));
}

TEST_F(FocusAndHighlightTest, WideningAViewAtTheRightEdgeShowsNoEmptyArea) {
  OpenNewTab({600, 400});
  Load("<div style='width: 2000px; height: 3000px'></div>");
  // 1400 is the furthest that a page of 2000 pixels scrolls in a view of 600.
  Doc().GetViewPosition().ScrollTo(1400, 0);
  Settle();
  ASSERT_EQ(Doc().GetScrollX(), 1400);
  Tab().Resize({800, 400});
  Settle();
  // A view of 800 leaves 2000 - 800 = 1200 to scroll. Staying at 1400 would show 200 pixels beyond
  // the content.
  EXPECT_EQ(Doc().GetScrollX(), 1200);
}

// What is placed against the view, or takes a share of its height, follows a change of the view's height alone.
TEST_F(FocusAndHighlightTest, AChangeOfTheViewHeightLaysThePageOutAnew) {
  OpenNewTab({600, 400});
  Load(R"(<style>html, body { height: 100%; margin: 0 } div { width: 10px; height: 10px }</style>
      <div id=placed style='position: absolute; bottom: 0'></div><div id=fixed style='position: fixed; bottom: 0'></div>
      <div id=half style='height: 50%'></div>)");
  // The view starts 400 high, so the first round shrinks it and the second enlarges it, while the
  // width stays at 600. At 300 the placed boxes stand at 290 and the half is 150 high.
  for (const int height : {300, 500}) {
    Tab().Resize({600, height});
    Settle();
    EXPECT_EQ(RectOf("placed").y, height - 10);
    EXPECT_EQ(RectOf("fixed").y, height - 10);
    EXPECT_EQ(RectOf("half").height, height / 2);
  }
}

TEST_F(FocusAndHighlightTest, TheLinkUnderAPointAndTheHighlightedLinkWithTheirTargets) {
  // The length of 4 must be given, because the literal starts with a zero byte and would otherwise
  // end there. The pixels take 8 bytes for each of the 32 rows, one bit for each of 64 pixels.
  AddFile("black.wbmp", std::string("\0\0\x40\x20", 4) + std::string(8 * 32, '\0'));
  Load(R"(<base target=side><img id=img src=black.wbmp usemap=#m width=64 height=32><map name=m>
      <area id=left shape=rect coords="0,0,20,32" href=l><area shape=rect coords="40,0,64,32" nohref href=r>
      </map><br><a id=own href=c target=_blank>own</a>)");
  WaitUntilLoaded();
  const LinkTarget left = Page().GetLinkAtPoint({5, 5});
  EXPECT_NE(left.url.UniName().find(u"/l"), WideString::npos);
  EXPECT_EQ(ToUtf8(left.target), "side");
  // The point lies in the second area, where nohref wins over the href beside it, so there is no
  // link.
  EXPECT_TRUE(Page().GetLinkAtPoint({50, 5}).url.IsEmpty());
  // The link's own target takes precedence over the one that the base element sets for the page.
  EXPECT_EQ(ToUtf8(Page().GetLinkAtPoint(CenterOf("own")).target), "_blank");

  // An area is highlighted on the image that uses its map.
  ASSERT_TRUE(Page().HighlightElement(&ById("left")));
  EXPECT_EQ(IdOf(Page().GetHighlightedElement()), "img");
  // Although the image is the highlighted element, the current link is still that of the area,
  // with the target from the base element.
  EXPECT_EQ(Page().GetCurrentLink().url, left.url);
  EXPECT_EQ(ToUtf8(Page().GetCurrentLink().target), "side");
}

// The embedder reads the text of the highlighted link: its words without those of scripts, a picture's alternative
// text when it has no words, and the title of an area of an image map, which is highlighted on its picture.
TEST_F(FocusAndHighlightTest, TheHighlightedLinkIsNamedByItsTextAPicturesAltOrAnAreasTitle) {
  Load(R"(<a href=x>  some <b>bold</b>
      text<script>var x;</script></a><br><a href=y><img alt=picture src=none.png width=20 height=20></a>
      <img usemap=#m src=none.png width=50 height=50><map name=m><area href=z title='an area' coords='0,0,10,10'></map>)");
  std::vector<std::string> texts;
  for (int step = 0; step < 3; ++step) {
    // Each step moves on to the next link in document order, so the three texts come out as the
    // links stand in the markup. The line break and the extra spaces in the first link collapse to
    // single spaces.
    GetTab().CycleLinks(true);
    const std::optional<HighlightedLink> link = Commander().GetHighlightedLink();
    texts.push_back(link ? ToUtf8(link->text) : "none");
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"some bold text", "picture", "an area"}));
}

TEST_F(FocusAndHighlightTest, PointerActionsWaitUntilScriptsHaveHandledTheOnesBefore) {
  Load(R"(<title>-</title><input id=box type=checkbox onmousedown='document.title += "d"'
      onmouseup='document.title += "u"' onclick='document.title += "c"' onmousemove='document.title += "m"'>)");
  const Point at = CenterOf("box");
  // All four arrive before any script runs; the click that the release makes comes before the next move.
  Page().MouseAction(DomEventType::MouseMove, {.position = at});
  Page().MouseAction(DomEventType::MouseDown, {.position = at, .click_count = 1});
  Page().MouseAction(DomEventType::MouseUp, {.position = at, .click_count = 1});
  Page().MouseAction(DomEventType::MouseMove, {.position = at + Point{1, 0}});
  Settle();
  // The letters stand for move, down, up, click and move. If the click were queued only once the
  // scripts had run, the last two would change places.
  EXPECT_EQ(Title(), "-mducm");
  EXPECT_TRUE(IsChecked("box"));
}

TEST_F(FocusAndHighlightTest, APointerOverAFieldTakesTheShapeThatItsWidgetOrThePageAsksFor) {
  Load(R"(<input id=text><input id=styled style='cursor: move'><input id=box type=checkbox>
      <textarea id=area></textarea><p id=plain>words)");
  // The page's own cursor style overrides the text shape that the field would otherwise ask for. A
  // checkbox and a plain paragraph keep the arrow.
  const std::pair<const char*, CursorShape> cases[] = {{"text", CursorShape::Text},
                                                       {"styled", CursorShape::Move},
                                                       {"box", CursorShape::Arrow},
                                                       {"area", CursorShape::Text},
                                                       {"plain", CursorShape::Arrow}};
  for (const auto& [id, shape] : cases) {
    SCOPED_TRACE(id);
    Page().MouseAction(DomEventType::MouseMove, {.position = CenterOf(id)});
    // The shape is read only after the move has been handled; read sooner, it could still be that
    // of the element before.
    Settle();
    EXPECT_EQ(GetTab().GetPlatformView()->GetPointerShape(), shape);
  }
}

}  // namespace
}  // namespace torvi
