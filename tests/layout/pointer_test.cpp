#include <gtest/gtest.h>

#include "browsing/tabs/tab_manager.h"
#include "display/paint_device.h"
#include "document/logical_document.h"
#include "forms/form_object.h"
#include "layout/boxes/layout_box.h"
#include "layout/content/scrollable_container.h"
#include "layout/interaction/html_document.h"
#include "layout/interaction/link_records.h"
#include "layout/selection/search_matches.h"
#include "layout/selection/text_search_record.h"
#include "layout/traversal/visible_rect.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/input/input_action.h"
#include "prefs/input/input_manager.h"
#include "support/engine/page_test.h"
#include "support/fake_clock.h"
#include "widgets/widget.h"

namespace torvi {
namespace {

class PointerTest : public PageTest {
 protected:
  void Load(const std::string& body) { LoadHtml("<!DOCTYPE html><body style='margin: 0'>" + body); }
  HtmlDocument& Page() { return *Doc().GetHtmlDocument(); }
  std::string IdAt(Point point) {
    const HtmlElement* element = Page().ElementFromPoint(point);
    return ToUtf8((element->IsText() ? element->parent() : element)->GetId());
  }
  Rect RectOfKind(std::string_view id, RectKind kind) {
    Rect rect;
    EXPECT_TRUE(ById(id).layout_box()->GetRect(Doc(), kind, rect));
    return rect;
  }
};

TEST_F(PointerTest, HitsWhatIsPaintedOnTop) {
  Load(R"(<style>div { position: absolute; top: 0; width: 100px; height: 100px; background: red }</style>
      <div id=high style='left: 0; z-index: 2'></div><div id=low style='left: 50px; z-index: 1'></div>
      <div id=hidden style='left: 100px; z-index: 3; visibility: hidden'></div>
      <div id=clipped style='left: 200px; clip: rect(0, 50px, 50px, 0)'></div>
      <div id=behind style='left: 300px; z-index: -1'></div><p id=flow style='margin: 0; height: 50px'>)");
  EXPECT_EQ(IdAt({75, 10}), "high");
  EXPECT_EQ(IdAt({125, 10}), "low");
  EXPECT_EQ(IdAt({225, 10}), "clipped");
  EXPECT_EQ(IdAt({275, 10}), "flow");
  EXPECT_EQ(IdAt({350, 10}), "flow");
  EXPECT_EQ(IdAt({350, 75}), "behind");
  EXPECT_EQ(GetUncoveredRect(Doc(), ById("high")), (Rect{0, 0, 100, 100}));
  EXPECT_EQ(GetUncoveredRect(Doc(), ById("low")), std::nullopt);
}

// A form control reports where it can be seen, in the view's coordinates: not at all while something painted after it
// lies on it, and only the part in view once the page has scrolled.
TEST_F(PointerTest, AFormControlIsVisibleOnlyWhereNothingCoversIt) {
  Load(R"(<style>input { position: absolute; left: 0; width: 100px; height: 20px; border: 0; padding: 0 }</style>
      <input id=open style='top: 0'><input id=under style='top: 40px'><input id=over style='top: 80px; z-index: 2'>
      <div style='position: absolute; left: 60px; top: 30px; width: 100px; height: 80px; background: red'></div>
      <input id=low style='top: 1000px'><div style='height: 3000px'></div>)");
  const auto visible = [this](std::string_view id) { return ById(id).GetFormObject()->GetWidget().GetVisibleRect(); };
  EXPECT_EQ(visible("open"), (Rect{0, 0, 100, 20}));
  EXPECT_EQ(visible("under"), std::nullopt);
  EXPECT_EQ(visible("over"), (Rect{0, 80, 100, 20}));
  EXPECT_EQ(visible("low"), std::nullopt);

  Doc().GetViewPosition().ScrollTo(0, 1010);
  EXPECT_EQ(visible("low"), (Rect{0, 0, 100, 10}));
  EXPECT_EQ(visible("open"), std::nullopt);
}

TEST_F(PointerTest, HoverAndActiveStylesFollowThePointer) {
  Load(
      R"(<style>#a { height: 50px; background: #000 } #a:hover { background: #f00 } #a:active { background: #00f }</style>
      <div id=a><span>text</span></div><p style='height: 200px'>)");
  MovePointer({5, 8});
  EXPECT_EQ(PixelAt({400, 40}), 0xFF0000u);
  PressPointer({5, 8});
  EXPECT_EQ(PixelAt({400, 40}), 0x0000FFu);
  ReleasePointer({5, 8});
  MovePointer({5, 150});
  EXPECT_EQ(PixelAt({400, 40}), 0x000000u);
}

TEST_F(PointerTest, AHoverRestylesOnlyTheElementsItAffects) {
  std::string page = "<style>li:hover b { background: #f00 } li:hover + li i { background: #00f }</style><ul>";
  for (int index = 0; index < 100; ++index) {
    const std::string number = std::to_string(index);
    page +=
        "<li id=l" + number + "><b id=b" + number + ">&nbsp;&nbsp;</b> <i id=i" + number + ">&nbsp;&nbsp;</i> <u>u</u>";
  }
  Load(page + "</ul><p><span>more</span> text</p>");
  // An element is cascaded again when it lost its style, or when it lies below one whose whole subtree did.
  const auto is_stale = [](const HtmlElement& element) {
    for (const HtmlElement* node = &element; node; node = node->parent())
      if (node->HasFlag(ElementFlag::SubtreeNeedsStyle)) return true;
    return !element.HasFlag(ElementFlag::StyleValid);
  };
  const auto count_restyled = [&] {
    int count = 0;
    for (HtmlElement* node = Doc().GetLogicalDocument()->root(); node; node = node->Next())
      count += node->IsElement() && is_stale(*node);
    return count;
  };
  ASSERT_EQ(count_restyled(), 0);

  // The hovered item and its next sibling, each with its three children.
  Page().SetHoverElement(&ById("b5"));
  EXPECT_EQ(count_restyled(), 8);
  Settle();
  EXPECT_EQ(PixelAt(CenterOf("b5")), 0xFF0000u);
  EXPECT_EQ(PixelAt(CenterOf("i6")), 0x0000FFu);

  // Both the item left and the one entered, with what follows each.
  Page().SetHoverElement(&ById("i6"));
  EXPECT_EQ(count_restyled(), 12);
  Settle();
  EXPECT_NE(PixelAt(CenterOf("b5")), 0xFF0000u);
  EXPECT_EQ(PixelAt(CenterOf("b6")), 0xFF0000u);
  EXPECT_EQ(PixelAt(CenterOf("i7")), 0x0000FFu);
}

// The events that a moving pointer sends, as a page's handlers log them: moving within one element sends nothing,
// entering a child leaves its parent, and an area of an image map is entered and left like an element of its own.
TEST_F(PointerTest, MovesSendMouseoverAndMouseoutAsThePointerCrossesElements) {
  Load(
      "<title>-</title><script>var log = []; function note(e) { if (e.target.id) log.push(e.type.substring(5) + ':' + "
      "e.target.id) }"
      "document.addEventListener('mouseover', note, false); document.addEventListener('mouseout', note, false);"
      "</script>"
      "<a id=link href=x style='display: block; width: 200px; padding: 20px'><span id=words>words</span></a>"
      "<img id=pic src='data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7' usemap=#m "
      "style='display: block; width: 100px; height: 50px'>"
      "<map name=m><area id=left shape=rect coords=0,0,50,50 href=y></map>");
  const Rect link = RectOf("link");
  const Rect words = RectOf("words");
  const Rect pic = RectOf("pic");
  MovePointer({link.x + 2, link.y + 2});
  MovePointer({link.x + 4, link.y + 3});
  MovePointer({words.x + 2, words.y + 2});
  MovePointer({link.x + 2, link.y + 2});
  MovePointer({pic.x + 10, pic.y + 10});
  MovePointer({pic.x + 80, pic.y + 10});
  Settle();
  ASSERT_TRUE(Commander().OpenURL(u"javascript:void(document.title = log.join())"));
  Settle();
  EXPECT_EQ(Title(), "over:link,out:link,over:words,out:words,over:link,out:link,over:left,out:left,over:pic");
}

// Actions that come while the page's handlers still have a press are held back and run in order once it is done,
// so that the move after it finds what the handler left under the pointer.
TEST_F(PointerTest, ActionsWaitForThePressBeforeThemAndRunInOrder) {
  Load(
      "<title>-</title><script>var log = [];"
      "function note(e) { if (e.target.id) log.push(e.type.substring(5) + ':' + e.target.id) }"
      "var kinds = ['mousedown', 'mouseup', 'mouseover'];"
      "for (var i = 0; i < kinds.length; ++i) document.addEventListener(kinds[i], note, false);"
      "</script><div id=top style='height: 40px' "
      "onmousedown=\"this.style.display = 'none'\"></div><div id=under style='height: 40px'></div>");
  MovePointer({5, 5});
  Tab().Screen().RoutePointerDown({5, 5}, PointerButton::Left, 1);
  Tab().Screen().RoutePointerMove({5, 6});
  Tab().Screen().RoutePointerMove({5, 7});
  Tab().Screen().RoutePointerUp({5, 7}, PointerButton::Left);
  Settle();
  ASSERT_TRUE(Commander().OpenURL(u"javascript:void(document.title = log.join())"));
  Settle();
  EXPECT_EQ(Title(), "over:top,down:top,over:under,up:under");
}

// A press that comes from outside the view first leaves what the pointer was over, and goes to nothing.
TEST_F(PointerTest, APressOutsideTheViewLeavesTheHoveredElementFirst) {
  Load(
      "<title>-</title><script>var log = [];"
      "function note(e) { if (e.target.id) log.push(e.type.substring(5) + ':' + e.target.id) }"
      "var kinds = ['mousedown', 'mouseout', 'mouseover'];"
      "for (var i = 0; i < kinds.length; ++i) document.addEventListener(kinds[i], note, false);"
      "</script><div id=a style='height: 40px'></div>");
  MovePointer({5, 5});
  ASSERT_EQ(Page().GetHoverElement(), &ById("a"));
  Page().MouseAction(DomEventType::MouseDown, {.position = {5, 5}, .click_count = 1, .outside = true});
  Settle();
  EXPECT_EQ(Page().GetHoverElement(), nullptr);
  ASSERT_TRUE(Commander().OpenURL(u"javascript:void(document.title = log.join())"));
  Settle();
  EXPECT_EQ(Title(), "over:a,out:a");
}

// While it is held down, a button shows its content a pixel right and down, unless it is disabled, by itself or by
// the field set around it.
TEST_F(PointerTest, APressedButtonMovesItsContentUnlessItIsDisabled) {
  struct Case {
    const char* markup;
    Point moved;
  };
  const Case cases[] = {
      {"<button id=b>", {1, 1}},
      {"<button id=b disabled>", {0, 0}},
      {"<fieldset disabled style='margin: 0; padding: 0; border: 0'><button id=b>", {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    Load(std::string(c.markup) + "<span style='display: inline-block; width: 10px; height: 10px; background: red'>");
    const Rect button = RectOf("b");
    const auto red = [&] {
      for (int y = button.y; y < button.Bottom(); ++y)
        for (int x = button.x; x < button.Right(); ++x)
          if (PixelAt({x, y}) == 0xFF0000u) return Point{x, y};
      return Point{-1, -1};
    };
    const Point before = red();
    ASSERT_NE(before.x, -1);
    PressPointer({button.x + 2, button.y + 2});
    Settle();
    EXPECT_EQ(red() - before, c.moved);
    ReleasePointer({button.x + 2, button.y + 2});
  }
}

TEST_F(PointerTest, AClickFollowsALinkButADragOverItDoesNot) {
  AddFile("next.html", "<title>Next</title>");
  Load("<title>First</title><link rel=next href=next.html><a id=a href=next.html>a <b>rather</b> long link</a>");
  const std::vector<LinkRecord> links = CollectLinks(*Doc().GetLogicalDocument());
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[1].text, u"a rather long link");
  PressPointer({2, 8});
  MovePointer({60, 8});
  ReleasePointer({60, 8});
  EXPECT_EQ(Title(), "First");
  EXPECT_TRUE(Page().HasSelection());
  Click("a");
  WaitUntilLoaded();
  EXPECT_EQ(Title(), "Next");
}

TEST_F(PointerTest, TheContextMenuKnowsTheLinkAndForgetsItOverPlainText) {
  Load("<a id=a href='mailto:me@example.org'>mail</a><p id=p style='float: left'>plain");
  for (const std::string id : {"a", "p"}) {
    PressPointer(CenterOf(id), 1, PointerButton::Right);
    ReleasePointer(CenterOf(id), PointerButton::Right);
    EXPECT_EQ(TabManager::Get().GetContextMenuTarget().link.IsEmpty(), id == "p");
  }
}

// A right press makes its frame the active one, unless the page's scripts take right clicks: then the press is
// theirs, and a press they keep from its default action leaves the active frame where it was.
TEST_F(PointerTest, ARightPressActivatesItsFrameOnlyWhileScriptsDoNotTakeRightClicks) {
  AddFile("a.html", "<p id=a>left");
  AddFile(
      "b.html",
      "<p id=b>right<script>onmousedown = function (e) { status = 'down ' + e.button; e.preventDefault() }</script>");
  for (const bool scripts_take_them : {false, true}) {
    SCOPED_TRACE(scripts_take_them);
    ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::AllowScriptToReceiveRightClicks, scripts_take_them), STATUS_OK);
    LoadHtml("<frameset cols='50%,*'><frame src=a.html><frame src=b.html></frameset>");
    WaitUntilLoaded();
    PressPointer(CenterOf("b"), 1, PointerButton::Right);
    ReleasePointer(CenterOf("b"), PointerButton::Right);
    const FrameElement* active = Doc().GetActiveFrames().GetActiveFrame();
    EXPECT_EQ(active && active->GetCurrentDocument() == &DocOf("b"), !scripts_take_them);
    EXPECT_EQ(ScriptStatus(), scripts_take_them ? "down 2" : "-");
  }
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::AllowScriptToReceiveRightClicks, false), STATUS_OK);

  // An inline frame of a page that is no frameset is not made active by it.
  LoadHtml("<iframe src=b.html></iframe>");
  WaitUntilLoaded();
  PressPointer(CenterOf("b"), 1, PointerButton::Right);
  ReleasePointer(CenterOf("b"), PointerButton::Right);
  EXPECT_EQ(Doc().GetActiveFrames().GetActiveFrame(), nullptr);
}

TEST_F(PointerTest, TheWheelWithCtrlZoomsInStepsAndCtrlWithTheMiddleButtonGoesBackToFullSize) {
  Load("<p>text");
  const Point point{50, 50};
  InputManager::Get().OnKeyDown(Key::Control, KeyModifier::Ctrl);
  const auto turn = [&](int delta) {
    Tab().Screen().RouteWheel(point, delta, true);
    Settle();
    return GetTab().GetScale();
  };
  EXPECT_EQ(turn(-1), 110);
  EXPECT_EQ(turn(-1), 120);
  EXPECT_EQ(turn(1), 110);
  InputManager::Get().OnKeyDown(Key::Shift, {KeyModifier::Ctrl, KeyModifier::Shift});
  EXPECT_EQ(turn(-1), 120);
  InputManager::Get().OnKeyUp(Key::Shift, KeyModifier::Ctrl);
  PressPointer(point, 1, PointerButton::Middle);
  ReleasePointer(point, PointerButton::Middle);
  EXPECT_EQ(GetTab().GetScale(), 100);
  InputManager::Get().OnKeyUp(Key::Control, {});
}

TEST_F(PointerTest, RemovedElementsLeaveNoReferences) {
  Load("<div id=box><a id=a href='#x'>link</a></div><p id=first>a word</p><p>another word</p>");
  MovePointer(CenterOf("a"));
  PressPointer(CenterOf("a"));
  Page().FocusElement(&ById("a"));
  Page().SetSelectionFormElement(&ById("a"));
  ById("a").RemoveAndFree(&Doc());
  ById("box").MarkDirty(&Doc());
  Settle();
  EXPECT_EQ(Page().GetHoverElement(), &ById("box"));
  EXPECT_EQ(Page().GetActiveElement(), &ById("box"));
  EXPECT_EQ(Page().GetSelectionFormElement(), nullptr);
  EXPECT_EQ(Page().GetHighlightBoxElement(), nullptr);
  ReleasePointer(CenterOf("box"));

  ASSERT_TRUE(GetTab().SearchText(u"word", {}));
  ASSERT_EQ(Page().GetSearchMatches()->size(), 2u);
  ById("first").RemoveAndFree(&Doc());
  Settle();
  ASSERT_NE(Page().GetSearchMatches(), nullptr);
  EXPECT_EQ(Page().GetSearchMatches()->size(), 1u);
}

TEST_F(PointerTest, RectanglesOfEachKind) {
  Load(R"(<div id=a style='margin: 10px; border: 2px solid; padding: 3px; width: 100px; height: 40px; overflow: hidden'>
      <p id=tall style='margin: 0; height: 200px'></div>
      <p style='width: 1px; font: 10px/20px serif'><i id=lines>one two three</i>)");
  EXPECT_EQ(RectOfKind("a", RectKind::Border), (Rect{10, 10, 110, 50}));
  EXPECT_EQ(RectOfKind("a", RectKind::Client), (Rect{12, 12, 106, 46}));
  EXPECT_EQ(RectOfKind("a", RectKind::Content), (Rect{15, 15, 100, 40}));
  ById("a").layout_box()->GetScrollableContainer()->ScrollTo({0, 30});
  EXPECT_EQ(RectOfKind("a", RectKind::Scroll), (Rect{0, 30, 106, 206}));
  EXPECT_EQ(RectOfKind("tall", RectKind::Border).y, -15);
  std::vector<Rect> lines;
  ASSERT_TRUE(ById("lines").layout_box()->GetRectList(Doc(), RectKind::Border, lines));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(RectOf("lines"), lines[0].Union(lines[2]));
}

TEST_F(PointerTest, ABlockWithOverflowReachesOverThePositionedBoxesThatNothingClips) {
  Load(R"(<style>div { position: relative; width: 100px; height: 50px }
      span { position: absolute; left: 300px; top: 200px; width: 10px; height: 10px }</style>
      <div id=open><span></span></div><div id=clipping style='overflow: hidden'><span></span></div>
      <p id=inflow style='margin: 0; height: 20px'><span style='position: static'></span></p>)");
  const Rect open = RectOfKind("open", RectKind::Bounding);
  EXPECT_EQ(open, (Rect{0, 0, 310, 210}));
  EXPECT_EQ(RectOfKind("open", RectKind::Border), (Rect{0, 0, 100, 50}));
  EXPECT_EQ(RectOfKind("clipping", RectKind::Bounding), (Rect{0, 50, 100, 50}));
  EXPECT_EQ(RectOfKind("inflow", RectKind::Bounding), (Rect{0, 100, 800, 20}));
}

TEST_F(PointerTest, TheContextMenuForgetsAPictureThatLeavesAndLeavesTextFieldsTheirOwnMenu) {
  AddFile("black.wbmp", std::string("\0\0\x40\x20", 4) + std::string(8 * 32, '\0'));
  Load("<a href=x><img id=img src=black.wbmp width=64 height=32></a><br><input id=field value=text>");
  WaitUntilLoaded();
  const ContextMenuTarget& target = TabManager::Get().GetContextMenuTarget();
  const auto right_click = [&](std::string_view id) {
    PressPointer(CenterOf(id), 1, PointerButton::Right);
    ReleasePointer(CenterOf(id), PointerButton::Right);
  };
  right_click("img");
  EXPECT_EQ(target.image_element, &ById("img"));
  EXPECT_FALSE(target.link.IsEmpty());
  ById("img").RemoveAndFree(&Doc());
  EXPECT_EQ(target.image_element, nullptr);
  EXPECT_TRUE(target.link.IsEmpty());

  TabManager::Get().GetContextMenuTarget() = {.link = Doc().GetUrl()};
  right_click("field");
  EXPECT_EQ(target.link, Doc().GetUrl());
}

// The menu asked for from the keys names a picture only when the highlight is on the picture itself, as it is for an
// area of an image map; a link that holds a picture is offered as a link.
TEST_F(PointerTest, TheKeysMenuOfAHighlightedLinkNamesAPictureOnlyWhenThePictureIsHighlighted) {
  AddFile("black.wbmp", std::string("\0\0\x40\x20", 4) + std::string(8 * 32, '\0'));
  Load(R"(<a id=link href=x><img id=inside src=black.wbmp width=64 height=32></a><br>
      <img id=mapped src=black.wbmp usemap=#m width=64 height=32><map name=m>
      <area id=area shape=rect coords="0,0,64,32" href=y></map>)");
  WaitUntilLoaded();
  const ContextMenuTarget& target = TabManager::Get().GetContextMenuTarget();
  const std::pair<const char*, const char*> cases[] = {{"link", "none"}, {"area", "mapped"}};
  for (const auto& [highlighted, picture] : cases) {
    SCOPED_TRACE(highlighted);
    ASSERT_TRUE(Page().HighlightElement(&ById(highlighted)));
    EXPECT_TRUE(Doc().HandleInputAction(InputAction(Action::ShowLinkPopupMenu)));
    EXPECT_FALSE(target.link.IsEmpty());
    EXPECT_EQ(target.image_element ? ToUtf8(target.image_element->GetId()) : "none", picture);
  }
}

// A release with Ctrl alone over a picture does not reach the page: neither the link around it nor its handlers.
TEST_F(PointerTest, AReleaseWithCtrlOverAPictureIsNotThePages) {
  AddFile("black.wbmp", std::string("\0\0\x40\x20", 4) + std::string(8 * 32, '\0'));
  AddFile("next.html", "<title>Next</title>");
  Load(
      "<title>First</title><a href=next.html><img id=img src=black.wbmp width=64 height=32 "
      "onmouseup='document.title = \"up\"'></a><br><a id=text href=next.html>text</a>");
  WaitUntilLoaded();
  const auto click = [&](std::string_view id) {
    PressPointer(CenterOf(id));
    ReleasePointer(CenterOf(id));
    Settle();
  };
  InputManager::Get().OnKeyDown(Key::Control, KeyModifier::Ctrl);
  click("img");
  EXPECT_EQ(Title(), "First");
  InputManager::Get().OnKeyDown(Key::Shift, {KeyModifier::Ctrl, KeyModifier::Shift});
  click("img");
  EXPECT_EQ(Title(), "up");
  InputManager::Get().OnKeyUp(Key::Shift, KeyModifier::Ctrl);
  click("text");
  WaitUntilLoaded();
  EXPECT_EQ(Title(), "Next");
  InputManager::Get().OnKeyUp(Key::Control, {});
}

TEST_F(PointerTest, ScrollsByUnitsWithinTheDocument) {
  Load("<div style='height: 1300px'></div>");
  const std::tuple<Action, int, int> steps[] = {
      {Action::ScrollDown, 3, 120}, {Action::PageDown, 1, 700}, {Action::PageUp, 1, 120}, {Action::GoToEnd, 1, 700}};
  for (const auto& [action, amount, y] : steps) {
    EXPECT_TRUE(Doc().GetViewPosition().ScrollByUnit(action, amount));
    EXPECT_EQ(Doc().GetScrollY(), y);
  }
  EXPECT_FALSE(Doc().GetViewPosition().ScrollByUnit(Action::PageDown, 1));
  EXPECT_FALSE(Doc().GetViewPosition().ScrollByUnit(Action::ScrollRight, 1));
}

// A box with overflow scrolls by the same units as the view; what it cannot take goes on to the view. With smooth
// scrolling on, a step glides there over several moves, and a jump to either end is made at once.
TEST_F(PointerTest, ABoxWithOverflowScrollsByUnitsAndGlidesWhenAsked) {
  FakeClock clock;
  Load("<div id=box style='height: 200px; overflow: auto'><div style='height: 1000px'></div></div>");
  ScrollableContainer& box = *ById("box").layout_box()->GetScrollableContainer();
  const auto act = [&](Action action, int amount = 1) {
    InputAction input(action, amount);
    return box.OnInputAction(input);
  };
  EXPECT_FALSE(act(Action::ScrollUp));
  EXPECT_FALSE(act(Action::ScrollRight));
  const std::tuple<Action, int, int> steps[] = {{Action::ScrollDown, 3, 120}, {Action::PageDown, 1, 300},
                                                {Action::Scroll, 5, 305},     {Action::PageUp, 1, 125},
                                                {Action::GoToEnd, 1, 800},    {Action::GoToStart, 1, 0}};
  for (const auto& [action, amount, y] : steps) {
    EXPECT_TRUE(act(action, amount));
    EXPECT_EQ(box.GetScrollOffset().y, y);
  }

  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::SmoothScrolling, true), STATUS_OK);
  EXPECT_TRUE(act(Action::PageDown));
  const int first_move = box.GetScrollOffset().y;
  EXPECT_GT(first_move, 0);
  EXPECT_LT(first_move, 180);
  clock.Advance(1000);
  EXPECT_EQ(box.GetScrollOffset().y, 180);
  EXPECT_TRUE(act(Action::GoToEnd));
  EXPECT_EQ(box.GetScrollOffset().y, 800);
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::SmoothScrolling, false), STATUS_OK);
}

// A bar fixed to the top of the view, holding an absolutely placed box with a text field, stays there as the page
// scrolls: painted, hit and with its field on it. Hits are in the document's coordinates.
TEST_F(PointerTest, AFixedBarKeepsItsPlaceAndItsControls) {
  Load(R"(<style>#bar { position: fixed; top: 0; left: 0; width: 100%; height: 40px; background: #0f0 }
      #inner { position: absolute; top: 0; left: 0; padding-left: 45px; height: 40px }</style>
      <div style='height: 3000px'></div><div id=bar><div id=inner><form><input id=q name=q></form></div></div>)");
  ASSERT_TRUE(Doc().GetViewPosition().ScrollByUnit(Action::PageDown, 2));
  Settle();
  ASSERT_GT(Doc().GetScrollY(), 500);
  EXPECT_EQ(PixelAt({300, 5}), 0x00FF00u);
  const int scrolled = Doc().GetScrollY();
  EXPECT_EQ(IdAt({300, scrolled + 5}), "bar");
  const Point field = CenterOf("q");
  EXPECT_GT(field.x, 45);
  EXPECT_LT(field.y, 40);
  EXPECT_EQ(IdAt({field.x, scrolled + field.y}), "q");
}

TEST_F(PointerTest, AFragmentScrollsItsBoxAndThenTheDocument) {
  Load(R"(<style>#end { background: #f00 } p { margin: 0; height: 1000px }</style><a id=go href='#end'>go</a><p></p>
      <div style='height: 100px; overflow: hidden'><p></p><p id=end></p></div><p></p>)");
  Click("go");
  Settle();
  EXPECT_EQ(Doc().GetScrollY(), RectOf("end").y);
  EXPECT_EQ(PixelAt({400, 0}), 0xFF0000u);
  EXPECT_EQ(PixelAt({400, 100}), 0xFFFFFFu);
}

// Dragging a selection to the edge of the view scrolls the view a step every 75 ms until the drag ends.
TEST_F(PointerTest, ADragAtTheEdgeOfTheViewScrollsItUntilTheDragEnds) {
  FakeClock clock;
  std::string lines;
  for (int line = 0; line < 100; ++line) lines += "<p style='margin: 0; height: 20px'>line</p>";
  Load(lines);
  Doc().GetViewPosition().SetScrollY(1000);
  PressPointer({10, 300});
  MovePointer({10, 3});
  EXPECT_EQ(Doc().GetScrollY(), 960);
  clock.Advance(75);
  EXPECT_EQ(Doc().GetScrollY(), 920);
  ReleasePointer({10, 3});
  clock.Advance(150);
  EXPECT_EQ(Doc().GetScrollY(), 920);
}

// A context that holds the keyboard focus and says where it lies, such as a scrolled box, scrolls before the view
// when the pointer is at its edge; once it can go no further, the view scrolls, if the pointer is at its edge too.
TEST_F(PointerTest, ADragScrollsTheFocusedBoxBeforeTheView) {
  struct ScrolledBox final : InputContext {
    std::optional<Rect> GetBoundingRect() const override { return rect; }
    bool OnInputAction(InputAction& action) override {
      if (action.id != Action::ScrollDown) return false;
      ++scrolls;
      return scrolls <= room;
    }
    Rect rect{0, 500, 200, 100};
    int room = 1;
    int scrolls = 0;
  } box;
  FakeClock clock;
  Load("<p style='margin: 0; height: 2000px'>text");
  box.SetParentInputContext(&Doc().GetVisualDevice()->GetViews().GetInputContext());
  PressPointer({10, 5});
  box.SetFocus(FocusReason::Other);
  MovePointer({10, 597});
  EXPECT_EQ(box.scrolls, 1);
  EXPECT_EQ(Doc().GetScrollY(), 0);
  clock.Advance(75);
  EXPECT_EQ(box.scrolls, 2);
  EXPECT_EQ(Doc().GetScrollY(), 40);
  ReleasePointer({10, 597});
  box.ReleaseFocus();
}

// A drag in a frame scrolls the frame, and the page around it once the frame can go no further; a frame whose
// document fits it has nothing to scroll, and keeps the page where it is.
TEST_F(PointerTest, ADragInAFrameScrollsTheFrameFirst) {
  FakeClock clock;
  std::string lines = "<p id=top style='margin: 0; height: 20px'>text</p>";
  for (int line = 0; line < 31; ++line) lines += "<p style='margin: 0; height: 20px'>line</p>";
  AddFile("inner.html", "<body style='margin: 0'>" + lines);
  Load(
      "<iframe src=inner.html style='display: block; border: 0; width: 200px; height: 600px'></iframe>"
      "<p style='margin: 0; height: 1000px'>");
  FramesDocument& frame = DocOf("top");
  PressPointer({10, 5});
  MovePointer({10, 597});
  EXPECT_EQ(frame.GetScrollY(), 40);
  EXPECT_EQ(Doc().GetScrollY(), 0);
  clock.Advance(75);
  EXPECT_EQ(frame.GetScrollY(), 40);
  EXPECT_EQ(Doc().GetScrollY(), 40);
  ReleasePointer({10, 597});

  AddFile("short.html", "<body style='margin: 0'><p id=short style='margin: 0'>text</p>");
  Load(
      "<iframe src=short.html style='display: block; border: 0; width: 200px; height: 600px'></iframe>"
      "<p style='margin: 0; height: 1000px'>");
  PressPointer({10, 5});
  MovePointer({10, 597});
  clock.Advance(75);
  EXPECT_EQ(Doc().GetScrollY(), 0);
  ReleasePointer({10, 597});
}

}  // namespace
}  // namespace torvi
