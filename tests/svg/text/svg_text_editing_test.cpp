// Selecting, copying and editing SVG text with the pointer and the keys, in the real engine.

#include <string>
#include <vector>

#include "display/views/input_method_bridge.h"
#include "document/document_selection.h"
#include "document/html_element.h"
#include "foundation/services/clipboard.h"
#include "prefs/input/input_manager.h"
#include "support/engine/page_test.h"
#include "support/fake_clock.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_element_context.h"
#include "svg/svg_engine.h"
#include "svg/text/svg_editable_text.h"
#include "svg/text/svg_text_selection.h"

namespace torvi {
namespace {

class MemoryClipboard final : public ClipboardProvider {
 public:
  bool HasText() override { return !text.empty(); }
  Status SetText(WideView given) override {
    text = given;
    return STATUS_OK;
  }
  std::optional<WideString> GetText() override { return text; }
  WideString text;
};

class SvgTextEditingTest : public PageTest {
 protected:
  SvgTextEditingTest() { Clipboard::Get().SetProvider(&clipboard_); }
  ~SvgTextEditingTest() override { Clipboard::Get().SetProvider(nullptr); }

  /// A 400 x 200 drawing, its text in the monospace font so that each character is 0.6 em wide.
  void LoadDrawing(const std::string& body) {
    LoadUrl(AddFile("text.svg",
                    "<svg xmlns='http://www.w3.org/2000/svg' version='1.2' width='400' height='200' "
                    "font-family='monospace' font-size='20'>" +
                        body + "</svg>"));
  }

  /// The text of the element's text nodes in order.
  static std::string TextOf(const HtmlElement& element) {
    WideString text;
    for (const HtmlElement* node = element.first_child(); node && element.IsAncestorOf(node); node = node->Next())
      if (node->IsText()) text += node->GetText();
    return ToUtf8(text);
  }

  void Drag(Point from, Point to) {
    PressPointer(from);
    MovePointer({(from.x + to.x) / 2, from.y});
    MovePointer(to);
    ReleasePointer(to);
  }

  std::string SelectedText() { return ToUtf8(Doc().GetSelection().GetSelectedText()); }

  MemoryClipboard clipboard_;
};

// Each character of 20-pixel monospace text is 12 pixels wide; text at x = 10 has character k over [10 + 12k, 22 +
// 12k].

TEST_F(SvgTextEditingTest, DraggingOverTextSelectsTheCharactersPassedAndCopyPutsThemOnTheClipboard) {
  LoadDrawing("<text id='t' x='10' y='50'>Hello <tspan>brave</tspan> world</text>");
  // From the left half of "H" to the right half of the "v" of "brave".
  Drag({12, 45}, {10 + 12 * 9 + 9, 45});
  EXPECT_TRUE(Doc().GetSelection().HasSelection());
  EXPECT_EQ(SelectedText(), "Hello brav");
  PressKey(Key('c'), KeyModifier::Ctrl);
  EXPECT_EQ(ToUtf8(clipboard_.text), "Hello brav");
  // The highlight shows under the selected characters only.
  EXPECT_NE(PixelAt({10 + 12 * 2, 38}), 0xffffffu);
  EXPECT_EQ(PixelAt({10 + 12 * 12 + 1, 38}), 0xffffffu);
}

TEST_F(SvgTextEditingTest, AClickWithoutMovingLeavesNothingSelectedAndAPressElsewhereClearsTheSelection) {
  LoadDrawing("<text id='t' x='10' y='50'>Hello world</text><rect x='10' y='100' width='50' height='50'/>");
  PressPointer({14, 45});
  MovePointer({16, 45});
  ReleasePointer({16, 45});
  EXPECT_FALSE(Doc().GetSelection().HasSelection());
  Drag({12, 45}, {10 + 12 * 4 + 9, 45});
  EXPECT_EQ(SelectedText(), "Hello");
  Click({30, 120});
  EXPECT_FALSE(Doc().GetSelection().HasSelection());
  // A press with a modifier key is the picture's, not a selection's.
  SvgEngine::HandleTextSelectionEvent(Doc(), ById("t"), DomEventType::MouseDown, KeyModifier::Ctrl);
  EXPECT_FALSE(SvgEngine::HandleTextSelectionEvent(Doc(), ById("t"), DomEventType::MouseUp));
}

TEST_F(SvgTextEditingTest, DeselectAllClearsTheSelectionAndItsHighlight) {
  LoadDrawing("<text id='t' x='10' y='50'>Hello world</text>");
  Drag({12, 45}, {10 + 12 * 4 + 9, 45});
  ASSERT_EQ(SelectedText(), "Hello");
  const Point inside{10 + 12 * 2, 38};
  ASSERT_NE(PixelAt(inside), 0xffffffu);
  EXPECT_TRUE(InputManager::Get().InvokeActionById(Action::DeselectAll));
  EXPECT_FALSE(Doc().GetSelection().HasSelection());
  EXPECT_EQ(SelectedText(), "");
  EXPECT_EQ(PixelAt(inside), 0xffffffu);
}

TEST_F(SvgTextEditingTest, TheSelectionsBoundsAreItsTextsAndItsHighlightCanBeHiddenWhileItStays) {
  LoadDrawing("<text id='t' x='10' y='50'>Hello world</text>");
  SvgTextSelection& selection = *SvgDocumentContext::Find(ById("t"))->GetTextSelection();
  EXPECT_TRUE(selection.GetBounds().IsEmpty());
  const Point inside{10 + 12 * 2, 38};
  Drag({12, 45}, {10 + 12 * 4 + 9, 45});
  const Rect bounds = selection.GetBounds();
  EXPECT_EQ(bounds, SvgElementContext::Get(ById("t"))->screen_rect());
  EXPECT_TRUE(bounds.Contains(Point{12, 45}) && bounds.Contains(Point{10 + 12 * 10, 45}))
      << bounds.x << "," << bounds.y << " " << bounds.width << "x" << bounds.height;
  EXPECT_NE(PixelAt(inside), 0xffffffu);
  selection.HideHighlight();
  EXPECT_EQ(PixelAt(inside), 0xffffffu);
  EXPECT_EQ(SelectedText(), "Hello");
  // Selecting again shows it again.
  Drag({12, 45}, {10 + 12 * 4 + 9, 45});
  EXPECT_NE(PixelAt(inside), 0xffffffu);
  // A selection collapsed by a click has no bounds.
  Click({14, 45});
  EXPECT_TRUE(selection.GetBounds().IsEmpty());
}

TEST_F(SvgTextEditingTest, TypingIntoEditableTextInsertsAtTheCaretAndTheKeysDelete) {
  LoadDrawing("<text id='t' x='10' y='50' editable='simple'>one two three</text>");
  // Before the "t" of "two".
  Click({10 + 12 * 4 + 2, 45});
  Type("big ");
  EXPECT_EQ(TextOf(ById("t")), "one big two three");
  PressKey(Key::Backspace);
  PressKey(Key::Backspace);
  EXPECT_EQ(TextOf(ById("t")), "one bitwo three");
  // The word keys delete a single character, as the plain ones do.
  PressKey(Key::Del, KeyModifier::Ctrl);
  EXPECT_EQ(TextOf(ById("t")), "one biwo three");
  PressKey(Key::Backspace, KeyModifier::Ctrl);
  EXPECT_EQ(TextOf(ById("t")), "one bwo three");
  PressKey(Key::Del);
  EXPECT_EQ(TextOf(ById("t")), "one bo three");
  // Tab is no character of the text: its key code never reaches it.
  PressKey(Key::Tab);
  EXPECT_EQ(TextOf(ById("t")), "one bo three");
}

// At the end of its text the word keys go on to the next text and past its first word, as they move within a text.
TEST_F(SvgTextEditingTest, TheNextWordKeyCarriesOnPastTheFirstWordOfTheNextText) {
  LoadDrawing("<text id='t' x='10' y='50' editable='simple'>ab<tspan>cd ef</tspan></text>");
  // After the "b", at the end of the first text.
  Click({10 + 12 * 2 - 1, 45});
  InputManager::Get().InvokeActionById(Action::NextWord);
  Type("X");
  EXPECT_EQ(TextOf(ById("t")), "abcd Xef");
}

// Right-to-left text reads from its right edge: the left half of a character stands after it, the right half before.
TEST_F(SvgTextEditingTest, AClickInRightToLeftTextPlacesTheCaretOnTheSideOfTheCharacterThatWasHit) {
  // "abcd" shows as "dcba" over [176, 224]: "d" over [176, 188], "a" over [212, 224].
  const struct {
    int x;
    const char* text;
  } cases[] = {{179, "abcdX"}, {185, "abcXd"}, {215, "aXbcd"}, {221, "Xabcd"}};
  for (const auto& [x, text] : cases) {
    LoadDrawing(
        "<text id='t' x='200' y='50' text-anchor='middle' direction='rtl' unicode-bidi='bidi-override' "
        "editable='simple'>abcd</text>");
    Click({x, 45});
    Type("X");
    EXPECT_EQ(TextOf(ById("t")), text) << "a click at " << x;
  }
}

TEST_F(SvgTextEditingTest, TheSpatialMovesAlongTheTextAreTakenWhereTheCaretStands) {
  LoadDrawing("<text id='t' x='10' y='50' editable='simple'>abcd</text>");
  // Before the "c".
  Click({10 + 12 * 2 + 2, 45});
  InputManager& input = InputManager::Get();
  PressKey(Key::Right, KeyModifier::Shift);
  ASSERT_EQ(SelectedText(), "c");
  for (const Action spatial : {Action::NextCharacterSpatial, Action::PreviousCharacterSpatial})
    EXPECT_TRUE(input.InvokeActionById(spatial)) << static_cast<int>(spatial);
  EXPECT_EQ(SelectedText(), "c");
  Type("X");
  EXPECT_EQ(TextOf(ById("t")), "abXd");
  // The arrow keys still move the caret.
  PressKey(Key::Left);
  Type("Y");
  EXPECT_EQ(TextOf(ById("t")), "abYXd");
}

TEST_F(SvgTextEditingTest, PasteAndGoIsOfferedWhileTheClipboardHoldsText) {
  LoadDrawing("<text id='t' x='10' y='50' editable='simple'>abcd</text>");
  Click({10 + 12 * 2 + 2, 45});
  const auto enabled = [] {
    InputAction paste_and_go(Action::PasteAndGo);
    return InputManager::Get().GetActionState(std::span(&paste_and_go, 1)).Has(ActionState::Enabled);
  };
  EXPECT_FALSE(enabled());
  clipboard_.text = u"x";
  EXPECT_TRUE(enabled());
}

TEST_F(SvgTextEditingTest, FocusedEditableTextOpensTheInputMethodWhoseChangesTouchOnlyWhatDiffers) {
  struct : InputMethodBridge {
    bool OpenInputWindow(DisplayWindow&, const InputMethodSession& session) override {
      opened.push_back(ToUtf8(session.text));
      return true;
    }
    void MoveInputWindow(DisplayWindow&, const Rect&) override {}
    void CloseInputWindow(DisplayWindow&, bool) override {}
    std::vector<std::string> opened;
  } input_method;
  const std::string drawing = "<text id='t' x='10' y='50' editable='simple'>one <tspan id='s'>two</tspan> three</text>";

  // The composition is committed: the tspan keeps its part of the text.
  LoadDrawing(drawing);
  Click({10 + 12 * 4 + 2, 45});
  ASSERT_FALSE(input_method.opened.empty());
  EXPECT_EQ(input_method.opened.back(), "one two three");
  input_method.SetText(u"one twice three", 9);
  EXPECT_EQ(TextOf(ById("t")), "one twice three");
  EXPECT_EQ(TextOf(ById("s")), "twice");
  input_method.DeliverText(u"one twice three!");
  EXPECT_EQ(TextOf(ById("t")), "one twice three!");
  EXPECT_EQ(TextOf(ById("s")), "twice");

  // The user cancels: the text is as it was before the composition.
  LoadDrawing(drawing);
  const size_t opened = input_method.opened.size();
  Click({10 + 12 * 4 + 2, 45});
  ASSERT_GT(input_method.opened.size(), opened);
  input_method.SetText(u"one twice three", 9);
  EXPECT_EQ(TextOf(ById("s")), "twice");
  input_method.DeliverText(std::nullopt);
  EXPECT_EQ(TextOf(ById("t")), "one two three");
  EXPECT_EQ(TextOf(ById("s")), "two");
}

TEST_F(SvgTextEditingTest, TypingOverASelectionReplacesIt) {
  LoadDrawing("<text id='t' x='10' y='50' editable='simple'>alpha beta</text>");
  Drag({12, 45}, {10 + 12 * 4 + 9, 45});
  EXPECT_EQ(SelectedText(), "alpha");
  Type("A");
  EXPECT_EQ(TextOf(ById("t")), "A beta");
}

// The tspans that a deleted range passes over go with their text, and so does one that the range empties.
TEST_F(SvgTextEditingTest, DeletingARangeOverTspansRemovesTheElementsBetween) {
  LoadDrawing("<text id='t' x='10' y='50' editable='simple'>ab<tspan>cd</tspan><tspan/><tspan>ef</tspan>gh</text>");
  Drag({12, 45}, {10 + 12 * 6 + 9, 45});
  ASSERT_EQ(SelectedText(), "abcdefg");
  PressKey(Key::Del);
  HtmlElement& text = ById("t");
  EXPECT_EQ(TextOf(text), "h");
  int elements = 0;
  for (const HtmlElement* node = text.first_child(); node && text.IsAncestorOf(node); node = node->Next())
    elements += !node->IsText();
  EXPECT_EQ(elements, 0);
}

TEST_F(SvgTextEditingTest, EnterInAnEditableTextAreaBreaksTheLine) {
  LoadDrawing("<textArea id='t' x='10' y='10' width='300' height='150' editable='simple'>first second</textArea>");
  Click({10 + 12 * 6 + 2, 20});
  PressKey(Key::Enter);
  Type("x");
  HtmlElement& area = ById("t");
  EXPECT_EQ(TextOf(area), "first xsecond");
  const HtmlElement* tbreak = area.first_child() ? area.first_child()->next() : nullptr;
  ASSERT_TRUE(tbreak);
  EXPECT_TRUE(tbreak->IsMatchingType(SvgElementType::Tbreak));
  // The second line begins with what followed the caret.
  EXPECT_EQ(ToUtf8(tbreak->next()->GetText()), "xsecond");
  // And shows, as what is typed after it does.
  EXPECT_GT(CountPixels({10, 34, 12 * 7, 24}, 0), 0);
  Type("yy");
  EXPECT_GT(CountPixels({10 + 12 * 7, 34, 12 * 2, 24}, 0), 0);
}

TEST_F(SvgTextEditingTest, TheCaretMovesByLineAndToTheEndOfItsLineInATextArea) {
  // Each word fills a line of its own.
  LoadDrawing("<textArea id='t' x='10' y='10' width='100' height='150' editable='simple'>aaaa bbbb cccc</textArea>");
  Click({10 + 12 * 2 + 2, 20});
  PressKey(Key::Down);
  Type("X");
  PressKey(Key::End);
  Type("Y");
  PressKey(Key::Up);
  PressKey(Key::Home);
  Type("Z");
  EXPECT_EQ(TextOf(ById("t")), "Zaaaa bbXbbY cccc");
  // Deleting to the end of the line keeps the lines after it.
  PressKey(Key::Down);
  PressKey(Key::Right);
  InputManager& input = InputManager::Get();
  input.InvokeActionById(Action::DeleteToEndOfLine);
  EXPECT_EQ(TextOf(ById("t")), "Zaaaa bb cccc");
  // With a selection it deletes the selection, and a page up or down leaves nothing selected.
  input.InvokeActionById(Action::RangePreviousCharacter);
  input.InvokeActionById(Action::DeleteToEndOfLine);
  EXPECT_EQ(TextOf(ById("t")), "Zaaaa b cccc");
  input.InvokeActionById(Action::RangePreviousCharacter);
  ASSERT_TRUE(Doc().GetSelection().HasSelection());
  input.InvokeActionById(Action::PageDown);
  EXPECT_FALSE(Doc().GetSelection().HasSelection());
}

TEST_F(SvgTextEditingTest, APressInATextAreaBesideItsTextPlacesTheCaretAtTheNearestCharacter) {
  LoadDrawing(
      "<rect width='400' height='200' fill='#eeeeff'/>"
      "<textArea id='t' x='10' y='10' width='300' height='150' editable='simple'>first<tbreak/>second</textArea>");
  // Right of the end of the first line, and below the last line.
  Click({250, 20});
  Type("1");
  Click({250, 140});
  Type("2");
  EXPECT_EQ(TextOf(ById("t")), "first1second2");
  // What was typed shows: the second line now reaches past "second".
  EXPECT_LT(PixelAt({10 + 12 * 6 + 6, 38}), 0x808080u);
  // The background under the edited text is drawn again with it.
  EXPECT_EQ(PixelAt({10 + 12 * 7, 14}), 0xeeeeffu);
}

TEST_F(SvgTextEditingTest, KeysReachTheEditedTextsScriptsWhichCanKeepThemFromTheText) {
  // Text that navigation cannot focus still hears the keys that edit it.
  LoadDrawing(
      "<text id='t' x='10' y='50' editable='simple' focusable='false'>ab</text><text id='log' x='10' y='150'> </text>"
      "<script>var heard = [];"
      "var t = document.getElementById('t');"
      "function note(e) { heard.push(e.type + ':' + e.target.id); }"
      "t.addEventListener('keydown', note, false); t.addEventListener('keyup', note, false);"
      "t.addEventListener('keypress', function(e) { note(e); if (window.block) e.preventDefault(); }, false);"
      "</script>");
  const auto heard = [this] {
    LoadUrl("javascript:void(document.getElementById('log').textContent = heard.join(' '))");
    return ToUtf8(ById("log").GetTextContent());
  };
  // On the right half of "b".
  Click({10 + 12 + 9, 45});
  Type("x");
  EXPECT_EQ(TextOf(ById("t")), "abx");
  EXPECT_EQ(heard(), "keydown:t keypress:t keyup:t");
  // A keypress that the page cancels types nothing.
  LoadUrl("javascript:void(window.block = true)");
  Type("q");
  EXPECT_EQ(TextOf(ById("t")), "abx");
}

TEST_F(SvgTextEditingTest, PastingInsertsTheClipboardAtTheCaretAndPastingTheMouseSelectionCanReplaceTheText) {
  LoadDrawing("<text id='t' x='10' y='50' editable='simple'>one two</text>");
  clipboard_.text = u"big ";
  Click({10 + 12 * 4 + 2, 45});
  PressKey(Key('v'), KeyModifier::Ctrl);
  EXPECT_EQ(TextOf(ById("t")), "one big two");
  InputManager& input = InputManager::Get();
  clipboard_.text = u"red ";
  EXPECT_TRUE(input.InvokeActionById(Action::PasteMouseSelection));
  EXPECT_EQ(TextOf(ById("t")), "one big red two");
  // With the value 1 the text is replaced.
  clipboard_.text = u"new";
  EXPECT_TRUE(input.InvokeActionById(Action::PasteMouseSelection, 1));
  EXPECT_EQ(TextOf(ById("t")), "new");
  // An empty clipboard leaves the text alone.
  clipboard_.text.clear();
  EXPECT_TRUE(input.InvokeActionById(Action::PasteMouseSelection, 1));
  EXPECT_EQ(TextOf(ById("t")), "new");
}

TEST_F(SvgTextEditingTest, TheClipboardActionsGoOnPastTheEditedText) {
  LoadDrawing("<text id='t' x='10' y='50' editable='simple'>one two</text>");
  Click({10 + 12 * 4 + 2, 45});
  SvgEditableText& editing = *SvgDocumentContext::Find(ById("t"))->GetTextSelection()->editable();
  InputManager& input = InputManager::Get();
  ASSERT_TRUE(input.InvokeActionById(Action::SelectAll));
  InputAction copy(Action::Copy);
  EXPECT_FALSE(editing.OnInputAction(copy));
  EXPECT_EQ(ToUtf8(clipboard_.text), "one two");
  // The document copies what is selected as well, and nothing before it takes the action.
  clipboard_.text.clear();
  EXPECT_TRUE(input.InvokeActionById(Action::Copy));
  EXPECT_EQ(ToUtf8(clipboard_.text), "one two");
  InputAction cut(Action::Cut);
  EXPECT_FALSE(editing.OnInputAction(cut));
  EXPECT_EQ(TextOf(ById("t")), "");
  EXPECT_EQ(ToUtf8(clipboard_.text), "one two");
  // Nothing above the text pastes, so the paste is done once and the action is left unconsumed.
  EXPECT_FALSE(input.InvokeActionById(Action::Paste));
  EXPECT_EQ(TextOf(ById("t")), "one two");
}

TEST_F(SvgTextEditingTest, ACharacterOffsetIsFoundInTheTextNodeOrTrefThatReachesIt) {
  LoadDrawing(
      "<defs><text id='r'>xyz</text></defs><text id='t' x='10' y='50'>ab<tspan id='s'>cde</tspan>"
      "<tref id='ref' xlink:href='#r' xmlns:xlink='http://www.w3.org/1999/xlink'/></text>");
  HtmlElement& root = ById("t");
  HtmlElement* ab = root.first_child();
  HtmlElement* cde = ById("s").first_child();
  HtmlElement* tref = &ById("ref");
  const struct {
    size_t offset;
    HtmlElement* node;
    size_t in_node;
  } cases[] = {{0, ab, 0}, {2, ab, 2}, {3, cde, 1}, {5, cde, 3}, {6, tref, 1}, {8, tref, 3}};
  for (const auto& c : cases) {
    const std::optional<SvgTextPoint> point = SvgTextSelection::FindPoint(root, c.offset);
    ASSERT_TRUE(point) << c.offset;
    EXPECT_EQ(point->node, c.node) << c.offset;
    EXPECT_EQ(point->offset, c.in_node) << c.offset;
  }
  EXPECT_FALSE(SvgTextSelection::FindPoint(root, 9));
  // Select all runs to the end of the referenced text.
  SvgTextSelection& selection = *SvgDocumentContext::Find(root)->GetTextSelection();
  ASSERT_TRUE(IsOk(selection.SelectAll(root)));
  EXPECT_EQ(selection.end(), (SvgTextPoint{tref, 3}));
  EXPECT_EQ(ToUtf8(selection.GetSelectedText()), "abcdexyz");
}

TEST_F(SvgTextEditingTest, SelectAllAfterALineBreakReachesTheEmptyLineThatTypingOpened) {
  LoadDrawing("<textArea id='t' x='10' y='10' width='300' height='100' editable='simple'>ab</textArea>");
  Click({10 + 12 * 1 + 9, 20});
  PressKey(Key::Enter);
  HtmlElement& root = ById("t");
  HtmlElement* last = root.last_child();
  ASSERT_TRUE(last && last->IsText() && last->GetText().empty());
  EXPECT_EQ(SvgTextSelection::FindPoint(root, 2), (SvgTextPoint{last, 0}));
  // Selecting all and deleting takes the line break too.
  ASSERT_TRUE(InputManager::Get().InvokeActionById(Action::SelectAll));
  PressKey(Key::Del);
  EXPECT_FALSE(root.first_child() && root.first_child()->IsMatchingType(SvgElementType::Tbreak));
  EXPECT_EQ(TextOf(root), "");
}

TEST_F(SvgTextEditingTest, TheCaretOfAnEmptyTextAreaStandsAtItsPositionInTheViewport) {
  // In the 400 x 200 drawing the area starts at (200, 50).
  LoadDrawing("<textArea id='t' x='50%' y='25%' width='100' height='50' editable='simple'></textArea>");
  Click({250, 70});
  EXPECT_NE(PixelAt({200, 60}), 0xffffffu);
  EXPECT_EQ(PixelAt({0, 10}), 0xffffffu);
  // Without a text node there is no caret to move: the caret keys are not the area's.
  SvgEditableText& editing = *SvgDocumentContext::Find(ById("t"))->GetTextSelection()->editable();
  for (const Action move : {Action::NextCharacter, Action::GoToEnd, Action::RangePageDown}) {
    InputAction action(move);
    EXPECT_FALSE(editing.OnInputAction(action)) << static_cast<int>(move);
  }
}

class SvgCaretBlinkTest : public SvgTextEditingTest {
 protected:
  FakeClock clock_;
};

TEST_F(SvgCaretBlinkTest, TheCaretBlinksEveryHalfSecondWhileTheTextHasTheFocus) {
  LoadDrawing("<text x='10' y='50' editable='simple'>abc</text><rect x='200' y='100' width='50' height='50'/>");
  // On the right half of "c": the caret stands after it, at x = 46.
  Click({10 + 12 * 2 + 9, 45});
  const Point caret{46, 45};
  EXPECT_NE(PixelAt(caret), 0xffffffu);
  clock_.Advance(SvgCaret::kBlinkPeriodMs);
  Settle();
  EXPECT_EQ(PixelAt(caret), 0xffffffu);
  clock_.Advance(SvgCaret::kBlinkPeriodMs);
  Settle();
  EXPECT_NE(PixelAt(caret), 0xffffffu);
  // A press elsewhere takes the focus, and the caret stays hidden.
  Click({220, 120});
  for (int i = 0; i < 3; ++i) {
    clock_.Advance(SvgCaret::kBlinkPeriodMs);
    Settle();
    EXPECT_EQ(PixelAt(caret), 0xffffffu);
  }
}

}  // namespace
}  // namespace torvi
