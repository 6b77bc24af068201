#include <gtest/gtest.h>

#include "browsing/tabs/spatial_navigation_handler.h"
#include "forms/form_object.h"
#include "forms/form_values.h"
#include "layout/boxes/layout_box.h"
#include "layout/content/scrollable_container.h"
#include "layout/interaction/html_document.h"
#include "layout/navigation/navigation_filter.h"
#include "layout/navigation/navigation_score.h"
#include "layout/selection/text_search_record.h"
#include "prefs/prefs_manager.h"
#include "support/engine/page_test.h"
#include "widgets/text_field_test.h"

namespace torvi {
namespace {

class SelectionAndNavigationTest : public PageTest {
 protected:
  void Load(const std::string& body) { LoadHtml("<!DOCTYPE html><body style='margin: 0'>" + body); }
  HtmlDocument& Page() { return *Doc().GetHtmlDocument(); }

  /// Drags the stylus across the page, which is not scrolled.
  void Drag(Point start, Point end) {
    PressPointer(start);
    MovePointer({(start.x + end.x) / 2, (start.y + end.y) / 2});
    MovePointer(end);
    ReleasePointer(end);
    Settle();
  }
  std::string Selected() const { return ToUtf8(Commander().GetSelectedText()); }
  bool Find(std::string_view text, bool advance = false) {
    return Commander().Search(FromUtf8(text), TextSearchOptions{}, advance);
  }

  SpatialNavigationHandler& Navigation() { return *GetTab().GetSpatialNavigationHandler(); }
  bool HasWidgetFocus(std::string_view id) {
    const FormObject* object = ById(id).GetFormObject();
    return object && object->HasFocusedDescendant();
  }
  /// Moves the highlight one step and names the element that has it.
  std::string Move(NavigationDirection direction) {
    Navigation().Navigate({.direction = direction});
    Settle();
    const HtmlElement* element = Navigation().GetCurrentElement();
    return element ? ToUtf8(element->GetId()) : "";
  }
};

TEST_F(SelectionAndNavigationTest, ADragSelectsAcrossATableInReadingOrder) {
  Load(R"(<p id=before>Above</p><table>
      <tr><td id=a1>alpha<td id=a2>beta
      <tr><td id=b1>gamma<td id=b2>delta</table><p id=after>Below)");
  // From the start of the line above to the middle of the third cell.
  Drag({1, CenterOf("before").y}, CenterOf("b1"));
  const std::string text = Selected();
  for (const std::string_view word : {"Above", "alpha", "beta", "gam"}) EXPECT_NE(text.find(word), std::string::npos);
  EXPECT_LT(text.find("alpha"), text.find("beta"));
  EXPECT_LT(text.find("beta"), text.find("gam"));
  EXPECT_EQ(text.find("gamma"), std::string::npos);
  EXPECT_EQ(text.find("delta"), std::string::npos);
  EXPECT_EQ(text.find("Below"), std::string::npos);
  // Cells of a row stay apart, and the rows on lines of their own.
  EXPECT_EQ(text.find("alphabeta"), std::string::npos);
  EXPECT_NE(text.substr(text.find("beta"), text.find("gam") - text.find("beta")).find('\n'), std::string::npos);

  const TestClipboard clipboard;
  Commander().CopySelection();
  EXPECT_EQ(clipboard.text, FromUtf8(text));
  Click(CenterOf("after"));
  EXPECT_FALSE(Commander().HasSelection());
}

TEST_F(SelectionAndNavigationTest, APressThatMissesTextAnchorsWhereTheDragThenFindsIt) {
  // Nothing stands on the line of the press, so it finds no word.
  Load("<div style='height: 3000px'></div><p><span id=words>first second third fourth</span></p>");
  const Rect words = RectOf("words");
  Page().StartSelectionAtPoint({0, 100});
  EXPECT_FALSE(Page().HasSelection());
  // The text found first is the text nearest to the press, not where the pointer is.
  Page().ExtendSelectionToPoint({words.x + words.width / 2, words.y + 2});
  Page().ExtendSelectionToPoint({words.Right() + 50, words.y + 2});
  EXPECT_EQ(Selected(), "first second third fourth");
  // Once the selection has begun, a point that finds no text leaves it as it is.
  Page().ExtendSelectionToPoint({0, 100});
  EXPECT_EQ(Selected(), "first second third fourth");
}

// A press finds a word only on a line that it lies on: in the gap between two paragraphs, however near the words
// above, it finds none and anchors the drag, whose first word is then the one on the drag's line nearest to the press
// across.
TEST_F(SelectionAndNavigationTest, APressBetweenLinesFindsNoWordAndAnchorsTheDrag) {
  Load("<p id=one style='margin: 0 0 40px'>alpha beta</p><p style='margin: 0'><span id=two>gamma delta</span></p>");
  const Rect one = RectOf("one");
  const Rect two = RectOf("two");
  Page().StartSelectionAtPoint({0, one.Bottom() + 2});
  EXPECT_FALSE(Page().HasSelection());
  Page().ExtendSelectionToPoint({two.x + two.width / 2, two.y + 2});
  EXPECT_EQ(Selected(), "");
  Page().ExtendSelectionToPoint({two.Right() + 50, two.y + 2});
  EXPECT_EQ(Selected(), "gamma delta");
}

TEST_F(SelectionAndNavigationTest, ADragBegunInATextFieldStaysInIt) {
  for (const std::string_view field :
       {"<input id=field value='inside the field'>", "<textarea id=field cols=30>inside the field</textarea>"}) {
    SCOPED_TRACE(field);
    Load("<p>Words above the field</p>" + std::string(field) + "<p id=below>Words below the field</p>");
    HtmlElement& control = ById("field");
    const Rect rect = RectOf("field");
    // On the first line of text.
    PressPointer({rect.x + rect.width / 4, rect.y + 8});
    MovePointer({rect.x + rect.width / 3, rect.y + 8});
    const FormTextSelection inside = control.GetFormValue()->GetSelection(control);
    ASSERT_LT(inside.start, inside.end);
    // Below and right of the field its moving end goes to the end of the field's text, and the page's stays out.
    MovePointer(CenterOf("below"));
    ReleasePointer(CenterOf("below"));
    Settle();
    EXPECT_EQ(control.GetFormValue()->GetSelection(control), (FormTextSelection{inside.start, 16}));
    EXPECT_EQ(Selected(), "");
  }
}

// Copied text reads as the page shows it: paragraphs and forced breaks on lines of their own, the cells of a row
// apart by tabs, and a selection that ends inside a word stops there, without the space after it.
TEST_F(SelectionAndNavigationTest, CopiedTextKeepsTheLinesAndCellsOfThePage) {
  Load(R"(<p id=first>one two</p><p>three<br>four</p>
      <table><tr><td>c1<td>c2<td>c3</table><p><span id=last>last word</span> more</p>)");
  const Rect first = RectOf("first");
  const Rect last = RectOf("last");
  Page().StartSelectionAtPoint({first.x, first.y + first.height / 2});
  // Two thirds into "last word" lies inside "word".
  Page().ExtendSelectionToPoint({last.x + last.width * 2 / 3, last.y + last.height / 2});
  const std::string text = Selected();
  ASSERT_EQ(text.rfind("one two\r\nthree\r\nfour\r\nc1\tc2\tc3\r\nlast w", 0), 0u) << text;
  EXPECT_NE(text.back(), ' ');
  EXPECT_EQ(text.find("word"), std::string::npos);
}

// A selection that ends with a word takes in the blank after it, as one that ends past it does, except where white
// space is kept as written.
TEST_F(SelectionAndNavigationTest, ASelectionThatEndsWithAWordHighlightsTheBlankAfterIt) {
  ASSERT_EQ(PrefsManager::Get().WritePreferenceByName("Colors", "Selected Background", u"#FF0000"), STATUS_OK);
  Load(
      "<p id=normal style='font-size: 40px'>ab cd</p><p id=kept style='font-size: 40px; white-space: pre-wrap'>ab "
      "cd</p>");
  const auto highlighted = [this](std::string_view id, int end) {
    LoadUrl("javascript:void(t = document.getElementById('" + std::string(id) +
            "').firstChild, getSelection().collapse(t, 0), getSelection().extend(t, " + std::to_string(end) + "))");
    Settle();
    return CountPixels(RectOf(id), 0xFF0000);
  };
  const int word = highlighted("normal", 2);
  EXPECT_GT(word, 0);
  EXPECT_EQ(word, highlighted("normal", 3));
  EXPECT_LT(highlighted("kept", 2), highlighted("kept", 3));
}

// A selection widens one step at a time, to its word, its sentence and its block; a step out of turn does nothing. A
// word keeps its apostrophe and ends at a hyphen, and a sentence ends at a full stop that ends a word.
TEST_F(SelectionAndNavigationTest, ASelectionWidensToItsWordSentenceAndBlockInTurn) {
  Load("<p>Pi is 3.14 <span id=word>today</span>. Don't stop at well-known marks.</p><p>Next</p>");
  const Rect word = RectOf("word");
  Page().StartSelectionAtPoint({word.x + word.width / 2, word.y + word.height / 2});
  Page().ExpandSelection(2);
  EXPECT_EQ(Selected(), "");
  Page().ExpandSelection(1);
  EXPECT_EQ(Selected(), "today");
  Page().ExpandSelection(1);
  EXPECT_EQ(Selected(), "today");
  Page().ExpandSelection(2);
  EXPECT_EQ(Selected(), "Pi is 3.14 today.");
  Page().ExpandSelection(3);
  EXPECT_EQ(Selected(), "Pi is 3.14 today. Don't stop at well-known marks.");
}

// The highlight follows what the pointer selects: a press on text takes it away, and a drag over a link's text gives
// it to the link, which the action key then opens.
TEST_F(SelectionAndNavigationTest, TheHighlightGoesToTheLinkWhoseTextIsSelected) {
  Load("<p><a id=link href=x><span id=words>link words here</span></a></p><p><a id=other href=y>other</a></p>");
  Page().SetHighlightedElement(&ById("other"));
  const Rect words = RectOf("words");
  const int y = words.y + words.height / 2;
  Page().StartSelectionAtPoint({words.x + 5, y});
  EXPECT_EQ(Page().GetHighlightedElement(), nullptr);
  Page().ExtendSelectionToPoint({words.Right() - 5, y});
  EXPECT_EQ(Page().GetHighlightedElement(), &ById("link"));
}

TEST_F(SelectionAndNavigationTest, FindCrossesInlineElementsButNotBlocks) {
  Load(R"(<p id=one>one <b>two</b> <a href=x>thr</a>ee</p><p>four</p><p>one two three</p>)");
  ASSERT_TRUE(Find("one two three"));
  EXPECT_EQ(Selected(), "one two three");
  const Rect first = *Page().GetSelectionBounds();
  EXPECT_TRUE(RectOf("one").Contains(first.Origin()));
  ASSERT_TRUE(Find("one two three", true));
  EXPECT_GT(Page().GetSelectionBounds()->y, first.y);
  EXPECT_FALSE(Find("three four"));
  EXPECT_TRUE(Find("TWO"));
}

// A match in a text field is shown as the field's selection, which is taken back once the search moves on.
TEST_F(SelectionAndNavigationTest, FindLeavesNoMatchSelectedInAFieldItHasLeft) {
  Load(R"(<input id=first value="a cat"><p>the cat</p><input id=second value="cat">)");
  const auto selected_in = [this](std::string_view id) {
    const FormTextSelection selection = ById(id).GetFormValue()->GetSelection(ById(id));
    return selection.end - selection.start;
  };
  ASSERT_TRUE(Find("cat", true));
  EXPECT_EQ(selected_in("first"), 3);
  ASSERT_TRUE(Find("cat", true));
  EXPECT_EQ(Selected(), "cat");
  EXPECT_EQ(selected_in("first"), 0);
  ASSERT_TRUE(Find("cat", true));
  EXPECT_EQ(selected_in("second"), 3);
  EXPECT_FALSE(Find("cat", true));
  EXPECT_EQ(selected_in("second"), 0);
}

TEST_F(SelectionAndNavigationTest, TheHighlightMovesDownThroughAFrameAndBack) {
  AddFile("inner.html",
          "<body style='margin: 0'><a id=inner1 href=x>first inside</a><br><a id=inner2 href=y>second</a>");
  Load(R"(<a id=top href=a>top</a><br><iframe id=frame src=inner.html width=300 height=100></iframe><br>
      <a id=bottom href=b>bottom</a>)");
  WaitUntilLoaded();
  EXPECT_EQ(Move(NavigationDirection::Down), "top");
  EXPECT_EQ(Move(NavigationDirection::Down), "inner1");
  EXPECT_EQ(Move(NavigationDirection::Down), "inner2");
  EXPECT_EQ(Move(NavigationDirection::Down), "bottom");
  EXPECT_EQ(Move(NavigationDirection::Up), "inner2");
}

TEST_F(SelectionAndNavigationTest, TheHighlightScrollsABoxToReachWhatItHides) {
  std::string links;
  for (int index = 0; index < 12; ++index) {
    links += "<a id=l" + std::to_string(index) + " href=x" + std::to_string(index) + ">link</a><br>";
  }
  Load("<div id=box style='height: 60px; width: 200px; overflow: auto'>" + links +
       "</div><a id=after href=z>after</a>");
  EXPECT_EQ(Move(NavigationDirection::Down), "l0");
  std::string reached;
  for (int step = 0; step < 40 && reached != "l11"; ++step) reached = Move(NavigationDirection::Down);
  EXPECT_EQ(reached, "l11");
  EXPECT_GT(ById("box").layout_box()->GetScrollableContainer()->GetScrollOffset().y, 100);
  EXPECT_EQ(Move(NavigationDirection::Down), "after");
}

TEST_F(SelectionAndNavigationTest, TheHighlightVisitsTheAreasOfAnImageMap) {
  AddFile("black.wbmp", std::string("\0\0\x40\x20", 4) + std::string(8 * 32, '\0'));
  Load(R"(<img src=black.wbmp usemap=#m width=256 height=128><map name=m>
      <area id=left shape=rect coords="0,0,20,32" href=l><area id=right shape=rect coords="40,0,64,32" href=r>
      </map><br><a id=below href=b>below</a>)");
  WaitUntilLoaded();
  std::string first = Move(NavigationDirection::Down);
  ASSERT_TRUE(first == "left" || first == "right") << first;
  const std::string other = first == "left" ? "right" : "left";
  EXPECT_EQ(Move(first == "left" ? NavigationDirection::Right : NavigationDirection::Left), other);
  EXPECT_EQ(Move(NavigationDirection::Down), "below");
}

TEST_F(SelectionAndNavigationTest, WithNothingToMoveToTheViewScrollsByTheShareAsked) {
  Load("<div style='height: 5000px'></div><a href=x>far</a>");
  const int view = Doc().GetViewHeight();
  EXPECT_TRUE(Navigation().Navigate({.direction = NavigationDirection::Down}));
  EXPECT_EQ(Doc().GetScrollY(), view / 2);
  EXPECT_TRUE(Navigation().Navigate({.direction = NavigationDirection::Down, .scroll_percent = 100}));
  EXPECT_EQ(Doc().GetScrollY(), view / 2 + view);
  EXPECT_FALSE(Navigation().Navigate({.direction = NavigationDirection::Up, .may_scroll = false}));
  EXPECT_EQ(Doc().GetScrollY(), view / 2 + view);
}

TEST_F(SelectionAndNavigationTest, ControlsThatTakeTheArrowKeysAreOnlyHighlightedUntilEntered) {
  Load("<input id=text><br><input id=box type=checkbox><br><select id=list><option>a<option>b</select>");
  EXPECT_EQ(Move(NavigationDirection::Down), "text");
  EXPECT_FALSE(HasWidgetFocus("text"));
  ASSERT_TRUE(Navigation().EnterFormControl());
  EXPECT_TRUE(HasWidgetFocus("text"));
  ASSERT_TRUE(Navigation().LeaveFormControl());
  EXPECT_FALSE(HasWidgetFocus("text"));
  EXPECT_EQ(Move(NavigationDirection::Down), "box");
  EXPECT_TRUE(HasWidgetFocus("box"));
  EXPECT_FALSE(Navigation().EnterFormControl());
  EXPECT_EQ(Move(NavigationDirection::Down), "list");
  EXPECT_FALSE(HasWidgetFocus("list"));
}

TEST_F(SelectionAndNavigationTest, TheHighlightCrossesFramesSideBySide) {
  for (const char* name : {"one", "two", "three"})
    AddFile(std::string(name) + ".html", std::string("<body style='margin: 0'><a id=") + name + " href=x>" + name);
  LoadHtml("<frameset cols='33%,33%,*'><frame src=one.html><frame src=two.html><frame src=three.html></frameset>");
  WaitUntilLoaded();
  EXPECT_EQ(Move(NavigationDirection::Right), "one");
  EXPECT_EQ(Move(NavigationDirection::Right), "two");
  EXPECT_EQ(Move(NavigationDirection::Right), "three");
  EXPECT_EQ(Move(NavigationDirection::Left), "two");
}

TEST_F(SelectionAndNavigationTest, EachFilterStopsAtItsOwnKindOfElement) {
  Load(R"(<h2 id=heading><a id=heading_link href=x>head</a></h2><a id=link href=x><span id=in_link>in</span></a>
      <a id=block_link href=y style='display: block'><div><span id=in_block>deep</span></div></a>
      <p id=para>para</p><input id=field><input id=off disabled><img id=img src=x.png width=9 height=9>)");
  using enum NavigationTarget;
  const std::tuple<NavigationFilter, const char*, bool> cases[] = {
      {Headings, "heading", true},
      {Headings, "heading_link", false},
      {Links, "in_link", true},
      {Links, "in_block", false},
      {NonLinks, "in_block", true},
      {NonLinks, "link", false},
      {Paragraphs, "para", true},
      {FormControls, "field", true},
      {FormControls, "off", false},
      {FormControls, "link", false},
      {Images, "img", true},
      {Default, "img", true},
      {Default, "para", false},
      {Default, "field", true},
      {{Headings, Paragraphs}, "para", true},
  };
  for (const auto& [filter, id, accepted] : cases) {
    SCOPED_TRACE(id);
    EXPECT_EQ(FilterAccepts(filter, Doc(), ById(id)), accepted);
  }
}

// The innermost element of the one left behind hears that it lost the pointer's stand-in, as it would hear of a lost
// focus.
TEST_F(SelectionAndNavigationTest, MovingTheHighlightMovesTheHoverAsAPointerWould) {
  Load(R"(<title>-</title><script>function log(event) { document.title += " " + event.type + " " + event.target.id }
      </script><a id=one href=x onmouseover=log(event) onmouseout=log(event)><b id=bold onblur=log(event)>one</b></a>
      <br><a id=two href=y onmouseover=log(event) onmouseout=log(event)><i id=italic onblur=log(event)>two</i></a>)");
  EXPECT_EQ(Move(NavigationDirection::Down), "one");
  EXPECT_EQ(Page().GetHoverElement(), &ById("bold"));
  EXPECT_EQ(Move(NavigationDirection::Down), "two");
  EXPECT_EQ(Page().GetHoverElement(), &ById("italic"));
  EXPECT_EQ(Title(), "- mouseover bold blur bold mouseout bold mouseover italic");
}

TEST_F(SelectionAndNavigationTest, WhatAScriptHandlesForItsContentIsReachedThroughThatContent) {
  Load(R"(<div id=menu onclick='void 0'><a id=first href=x>first</a> <a id=second href=y>second</a></div>
      <p style='height: 40px'></p><div id=lone onclick='void 0'>no links inside</div>)");
  EXPECT_EQ(Move(NavigationDirection::Down), "first");
  EXPECT_EQ(Move(NavigationDirection::Right), "second");
  EXPECT_EQ(Move(NavigationDirection::Down), "lone");
}

TEST(NavigationScoreTest, NearerAndStraighterAheadScoresLower) {
  using enum NavigationDirection;
  const Rect from{0, 0, 100, 20};
  const std::tuple<Rect, Rect, NavigationDirection, std::optional<int64_t>> cases[] = {
      // Straight below, ten pixels away: the gap squared in tenths, less the full overlap, plus 100.
      {from, {0, 30, 100, 20}, Down, 10000},
      // Beside the start: three times the sideways offset squared, and an overlap of -10 %.
      {from, {110, 30, 50, 20}, Down, 3 * 600 * 600 + 100 * 100 + 10 + 100},
      // Too far beside for how little it lies ahead.
      {from, {150, 25, 50, 20}, Down, std::nullopt},
      {from, {0, 30, 100, 20}, Up, std::nullopt},
      // Inside the start wins over everything.
      {from, {10, 5, 20, 5}, Down, -10000},
      {{0, 0, 20, 100}, {30, 0, 20, 100}, Right, 10000},
      {{30, 0, 20, 100}, {0, 0, 20, 100}, Left, 10000},
      {{0, 30, 100, 20}, {0, 0, 100, 20}, Up, 10000},
  };
  for (const auto& [start, candidate, direction, score] : cases) {
    EXPECT_EQ(GetNavigationScore(start, candidate, direction), score)
        << candidate.x << "," << candidate.y << " " << static_cast<int>(direction);
  }
}

}  // namespace
}  // namespace torvi
