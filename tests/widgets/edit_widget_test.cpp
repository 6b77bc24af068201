/*
 * Drives a text field with routed keys, taps and drags as a user would, and calls it directly for
 * what has no key here. The fixture gives the field the focus and a listener that counts its
 * reports. Tests then compare text, caret offset and selection, or the pixels of a painted screen
 * where just the drawing can tell. Keys reach whichever field has the focus, so tests that add
 * more fields fill those with SetText and leave typing to the first. The fixture's clipboard and
 * clock stand in for the device's, and a test sets or advances them itself.
 */
#include "widgets/text/edit_widget.h"

#include <memory>
#include <string>

#include "widgets/text_field_test.h"
#include "widgets/widget_manager.h"

namespace torvi {
namespace {

/// Writes down what a field tells its listener.
struct FieldLog final : WidgetListener {
  void OnChange(Widget&) override { ++changes; }
  void OnChangeWhenLostFocus(Widget&) override { ++left_changed; }
  void OnSelect(Widget&) override { ++selections; }
  void OnClick(Widget&) override { ++clicks; }
  // The character comes by reference, and setting it to zero drops it. With refused left at zero
  // each character passes unchanged.
  void OnFilterCharacter(char16_t& c) override {
    if (c == refused) c = 0;
  }

  int changes = 0;
  int left_changed = 0;
  int selections = 0;
  int clicks = 0;
  char16_t refused = 0;
};

class EditWidgetTest : public TextFieldTest {
 protected:
  // The field is 300 by 36 at (20, 40). Taps and drags in the tests use points relative to its
  // corner, pixel checks use points on the screen.
  EditWidgetTest() : edit_(Add<EditWidget>({20, 40, 300, 36})) {
    edit_.SetListener(&log_);
    Focus(edit_);
  }

  CharacterRange Selection() const { return edit_.GetSelection(); }

  FieldLog log_;
  EditWidget& edit_;
};

TEST_F(EditWidgetTest, TypingGoesInAtTheCaretUpToTheMaximumLength) {
  ASSERT_TRUE(edit_.IsFocused());
  Type(u"helo");
  Press(Key::Left);
  Type(u"l");
  EXPECT_EQ(edit_.GetText(), u"hello");
  EXPECT_EQ(edit_.GetCaretOffset(), 4);
  // Four characters and the inserted "l" make five changes; moving the caret reports none.
  EXPECT_EQ(log_.changes, 5);

  // "hello" has five characters, so "!" fills the sixth place and "?" is dropped.
  edit_.SetMaxLength(6);
  Press(Key::End);
  Type(u"!?");
  EXPECT_EQ(edit_.GetText(), u"hello!");
  Press(static_cast<Key>(0x1B));
  log_.refused = u'x';
  // Backspace makes room below the maximum, so it is the listener's refusal and not the length
  // that keeps "x" out.
  Press(Key::Backspace);
  Type(u"x");
  EXPECT_EQ(edit_.GetText(), u"hello");
}

TEST_F(EditWidgetTest, KeysMoveTheCaretAndExtendTheSelection) {
  Type(u"one two, three");
  Press(Key::Home);
  EXPECT_EQ(edit_.GetCaretOffset(), 0);
  // A word step to the right lands on the start of the next word: over "one " to 4, then over
  // "two, " with its comma and blank to 9.
  Press(Key::Right, KeyModifier::Ctrl);
  EXPECT_EQ(edit_.GetCaretOffset(), 4);
  Press(Key::Right, {KeyModifier::Ctrl, KeyModifier::Shift});
  EXPECT_EQ(Selection(), (CharacterRange{4, 9}));
  EXPECT_EQ(log_.selections, 1);
  // The selection keeps its anchor at 4 while the caret's end moves from 9 back to 8.
  Press(Key::Left, KeyModifier::Shift);
  EXPECT_EQ(Selection(), (CharacterRange{4, 8}));
  // Without Shift the caret leaves the selection at its side.
  Press(Key::Left);
  // An empty range means that nothing is selected. It does not tell where the caret is, which is
  // why the offset is checked apart.
  EXPECT_EQ(Selection(), (CharacterRange{}));
  EXPECT_EQ(edit_.GetCaretOffset(), 4);
  Press(Key::End);
  Press(Key::Left, KeyModifier::Ctrl);
  EXPECT_EQ(edit_.GetCaretOffset(), 9);
  // From 9 this removes "two, " back to 4, and Ctrl+Del then removes "three" from there on.
  Press(Key::Backspace, KeyModifier::Ctrl);
  EXPECT_EQ(edit_.GetText(), u"one three");
  Press(Key::Del, KeyModifier::Ctrl);
  EXPECT_EQ(edit_.GetText(), u"one ");
}

TEST_F(EditWidgetTest, TypingIsUndoneAsOneAndEachMoveStartsAnother) {
  Type(u"abc");
  // Moving the caret closes the step that holds "abc", so "x" becomes a step of its own and the
  // two undos take them back one at a time.
  Press(Key::Left);
  Type(u"x");
  EXPECT_EQ(edit_.GetText(), u"abxc");
  Press(Key(u'Z'), KeyModifier::Ctrl);
  EXPECT_EQ(edit_.GetText(), u"abc");
  Press(Key(u'Z'), KeyModifier::Ctrl);
  EXPECT_EQ(edit_.GetText(), u"");
  // With both steps undone the action reports that it did nothing.
  EXPECT_FALSE(Run(edit_, Action::Undo));
  Press(Key(u'Y'), KeyModifier::Ctrl);
  Press(Key(u'Y'), KeyModifier::Ctrl);
  EXPECT_EQ(edit_.GetText(), u"abxc");

  // An undone deletion comes back selected.
  edit_.SetSelection({1, 3});
  Press(Key::Del);
  EXPECT_EQ(edit_.GetText(), u"ac");
  Press(Key(u'Z'), KeyModifier::Ctrl);
  EXPECT_EQ(edit_.GetText(), u"abxc");
  EXPECT_EQ(Selection(), (CharacterRange{1, 3}));
}

TEST_F(EditWidgetTest, AReadOnlyFieldRefusesEveryChangeAndKeepsItsHistory) {
  Type(u"kept");
  edit_.SetReadOnly(true);
  // Run's results are left unread here, since what counts is that the text survives each action.
  for (const Action action : {Action::Undo, Action::Clear, Action::Cut, Action::Paste, Action::Backspace})
    Run(edit_, action);
  Type(u"z");
  EXPECT_EQ(edit_.GetText(), u"kept");
  InputAction undo(Action::Undo);
  // The query wraps the undo action and writes its answer into that action's state, so the test
  // reads undo and not query.
  InputAction query = InputAction::Wrapping(Action::GetState, undo);
  EXPECT_TRUE(edit_.OnInputAction(query));
  EXPECT_FALSE(undo.state.Has(ActionState::Enabled));

  edit_.SetReadOnly(false);
  // Typing "kept" was one step, and a single undo still removes it: the refused actions neither
  // used up the step nor added one.
  EXPECT_TRUE(Run(edit_, Action::Undo));
  EXPECT_EQ(edit_.GetText(), u"");
}

TEST_F(EditWidgetTest, TheClipboardTakesTheSelectionAndGivesOneLine) {
  Type(u"cut me");
  edit_.SetSelection({0, 4});
  Press(Key(u'X'), KeyModifier::Ctrl);
  EXPECT_EQ(clipboard_.text, u"cut ");
  EXPECT_EQ(edit_.GetText(), u"me");
  // Each of the two line break characters becomes a blank, hence the two blanks in the result. The
  // caret stayed at 0 after the cut, so the paste goes before "me".
  clipboard_.text = u"two\r\nwords";
  Press(Key(u'V'), KeyModifier::Ctrl);
  EXPECT_EQ(edit_.GetText(), u"two  wordsme");
  // Inserted as it stands, a text stops at its first line break.
  edit_.SelectAll();
  Run(edit_, Action::Insert, u"first\nsecond");
  EXPECT_EQ(edit_.GetText(), u"first");
}

// The device keeps one buffer, so the mouse selection's paste takes the clipboard; asked to, it replaces the text.
TEST_F(EditWidgetTest, PastingTheMouseSelectionAddsToTheTextOrReplacesIt) {
  ASSERT_EQ(edit_.SetText(u"old "), STATUS_OK);
  Press(Key::End);
  // Without a second argument the action inserts at the caret; with 1, as below, it replaces the
  // whole text.
  InputAction paste(Action::PasteMouseSelection);
  EXPECT_TRUE(edit_.OnInputAction(paste));
  // The action counts as handled even when the clipboard is empty, and likewise later when the
  // field is read-only.
  EXPECT_EQ(edit_.GetText(), u"old ") << "nothing to paste";
  clipboard_.text = u"new\nline";
  EXPECT_TRUE(edit_.OnInputAction(paste));
  EXPECT_EQ(edit_.GetText(), u"old new line");
  const int changes = log_.changes;
  InputAction replace(Action::PasteMouseSelection, 1);
  EXPECT_TRUE(edit_.OnInputAction(replace));
  EXPECT_EQ(edit_.GetText(), u"new line");
  // Replacing may report more than one change, so the test asks just for an increase.
  EXPECT_GT(log_.changes, changes);
  edit_.SetReadOnly(true);
  EXPECT_TRUE(edit_.OnInputAction(replace));
  EXPECT_EQ(edit_.GetText(), u"new line");
}

// The keys that turn the writing direction work in the fields of a page's forms, and only while they can be edited.
TEST_F(EditWidgetTest, OnlyAWritableFieldOfAFormTurnsItsDirection) {
  // Without a form owner at the root the action is turned down, though the field can be edited.
  EXPECT_FALSE(Run(edit_, Action::ChangeDirectionToRtl));
  EXPECT_FALSE(edit_.IsRightToLeft());

  struct PageForm final : FormWidgetOwner {
    HtmlElement* GetFormElement() const override { return nullptr; }
    // Nothing in this test may ask for the form's rendering; doing so would end the run.
    DocumentRendering& GetFormRendering() const override { std::abort(); }
    void UpdateWidgetPosition() override {}
    bool TurnsOffAutocompletion() const override { return false; }
  } form;
  edit_.Root().SetFormOwner(&form);
  EXPECT_TRUE(Run(edit_, Action::ChangeDirectionToRtl));
  EXPECT_TRUE(edit_.IsRightToLeft());
  edit_.SetReadOnly(true);
  EXPECT_FALSE(Run(edit_, Action::ChangeDirectionToLtr));
  EXPECT_TRUE(edit_.IsRightToLeft());
  // The form is a local that dies with this test body, while the root widget belongs to the
  // fixture and lives on, so the pointer has to be taken back first.
  edit_.Root().SetFormOwner(nullptr);
}

TEST_F(EditWidgetTest, APasswordShowsOnlyItsMaskAndKeepsItsTextToItself) {
  edit_.SetPassword(true);
  Type(u"s3cret words");
  EXPECT_EQ(edit_.GetText(), u"s3cret words");
  // A marker that differs from the password, so that a copy or cut that went through would show.
  clipboard_.text = u"before";
  edit_.SelectAll();
  Run(edit_, Action::Copy);
  Run(edit_, Action::Cut);
  EXPECT_EQ(clipboard_.text, u"before");
  EXPECT_EQ(edit_.GetText(), u"s3cret words");
  Press(Key::Home);
  Press(Key::Right, KeyModifier::Ctrl);
  // The blank after "s3cret" would stop a word step at 7 in plain text. Stopping there would give
  // away where words begin, so the step goes to the end, and a double tap takes all 12 characters.
  EXPECT_EQ(edit_.GetCaretOffset(), 12) << "a password has no words";
  Tap(edit_, {30, 18}, 2);
  EXPECT_EQ(Selection(), (CharacterRange{0, 12}));
}

// Each character of a password is drawn as an asterisk.
TEST_F(EditWidgetTest, APasswordIsDrawnAsAsterisks) {
  EditWidget& password = Add<EditWidget>({20, 100, 300, 36});
  password.SetPassword(true);
  ASSERT_EQ(password.SetText(u"abc"), STATUS_OK);
  // The same size and the same distance from the left as the password, so the two can be compared
  // row by row. Neither has the focus, which stays with the fixture's field.
  EditWidget& stars = Add<EditWidget>({20, 160, 300, 36});
  ASSERT_EQ(stars.SetText(u"***"), STATUS_OK);
  const std::vector<Pixel> pixels = Paint();
  const auto row = [&](int y) {
    // Pixels lie row after row, and 20 to 320 is the width of both fields.
    return std::vector<Pixel>(&pixels[y * kScreen.width + 20], &pixels[y * kScreen.width + 320]);
  };
  for (int y = 0; y < 36; ++y) ASSERT_EQ(row(100 + y), row(160 + y)) << "row " << y;
  // Equal rows would also come from two fields that drew nothing, so the password must have more
  // ink than a stretch of screen where no widget stands.
  EXPECT_GT(InkIn(pixels, {20, 100, 300, 36}), InkIn(Paint(), {20, 220, 300, 36}));
}

TEST_F(EditWidgetTest, APasswordShowsItsLastCharacterForTwoBlinks) {
  edit_.SetPassword(true);
  Type(u"ab");
  const Rect field = edit_.GetRect();
  Type(u"W");
  // Painted before the clock moves, while the last character is still in clear; the later painting
  // shows it masked.
  const int with_clear = InkIn(Paint(), field);
  clock_.Advance(1100);
  const int masked = InkIn(Paint(), field);
  // A W has much more ink than an asterisk.
  EXPECT_GT(with_clear, masked + 10);
  // Just the drawing changes with time, the text itself holds the real characters throughout.
  EXPECT_EQ(edit_.GetText(), u"abW");
}

TEST_F(EditWidgetTest, AMaskKeepsItsLengthAndItsFixedCharacters) {
  // Blanks are places to fill and the dash is fixed. Of the digits typed from the start, five fill
  // places 0 to 4, then the caret passes the dash and "67" goes to 6 and 7.
  edit_.SetMask(u"     -     ");
  EXPECT_EQ(edit_.GetText(), u"     -     ");
  Press(Key::Home);
  Type(u"1234567");
  EXPECT_EQ(edit_.GetText(), u"12345-67   ");
  Press(Key::Backspace);
  Press(Key::Backspace);
  // The first two presses blank the 7 and the 6 without shortening the text. The third meets the
  // dash, which stays, and the 5 before it stays too.
  Press(Key::Backspace);
  EXPECT_EQ(edit_.GetText(), u"12345-     ");
  // Typing into a mask leaves nothing to undo.
  EXPECT_FALSE(Run(edit_, Action::Undo));
  // "short" fits neither the mask's eleven characters nor its dash.
  EXPECT_EQ(edit_.SetText(u"short"), STATUS_ERROR);
}

TEST_F(EditWidgetTest, HexDigitsBeforeTheCaretBecomeTheirCharacter) {
  // The digits are gathered backwards from the caret. In "x41" the "x" is no hex digit, so 41
  // alone becomes "A". 1F600 gives a character of two UTF-16 units, 200000 lies beyond the last
  // code point 10FFFF and stays, and "zz" has no digits at all.
  const struct {
    const char16_t* typed;
    const char16_t* converted;
  } cases[] = {
      {u"x41", u"xA"},
      {u"1F600", u"\U0001F600"},
      {u"200000", u"200000"},
      {u"zz", u"zz"},
  };
  for (const auto& each : cases) {
    ASSERT_EQ(edit_.SetText(each.typed), STATUS_OK);
    Run(edit_, Action::ConvertHexToUnicode);
    EXPECT_EQ(edit_.GetText(), each.converted) << ToUtf8(each.typed);
  }
}

TEST_F(EditWidgetTest, ThePointerPlacesTheCaretAndSelectsWordsAndDrags) {
  ASSERT_EQ(edit_.SetText(u"alpha beta gamma"), STATUS_OK);
  Tap(edit_, {2, 18});
  EXPECT_EQ(edit_.GetCaretOffset(), 0);
  EXPECT_EQ(log_.clicks, 1);
  // A tap to the right of the last character puts the caret after it, at 16.
  Tap(edit_, {edit_.GetRect().width - 4, 18});
  EXPECT_EQ(edit_.GetCaretOffset(), 16);
  Tap(edit_, {2, 18}, 2);
  // The word alone is selected, without the blank that follows it.
  EXPECT_EQ(Selection(), (CharacterRange{0, 5}));
  Drag(edit_, {2, 18}, {edit_.GetRect().width - 4, 18});
  EXPECT_EQ(Selection(), (CharacterRange{0, 16}));
  // A tap that trembles a little only places the caret.
  Drag(edit_, {2, 18}, {5, 20});
  EXPECT_EQ(Selection(), (CharacterRange{}));
  EXPECT_GE(log_.selections, 1);
}

TEST_F(EditWidgetTest, DraggingBeyondAnEdgeSlidesTheTextAStepAtEachMove) {
  ASSERT_EQ(edit_.SetText(WideString(80, u'W')), STATUS_OK);
  Press(Key::Home);
  const Point origin = edit_.GetOffsetInRoot();
  const Point probe{40, 18};
  // A tap places the caret without scrolling, so the character under it tells how far the text has slid.
  const auto offset_at_probe = [&] {
    Tap(edit_, probe);
    return edit_.GetCaretOffset();
  };
  const auto drag_beyond = [&](int x, int moves) {
    screen_.RoutePointerMove(origin + probe);
    screen_.RoutePointerDown(origin + probe, PointerButton::Left, 1);
    // The position alternates between x and x - 1, so that each move differs from the one before.
    // The vertical position stays inside the field.
    for (int i = 0; i < moves; ++i) screen_.RoutePointerMove(origin + Point{x - i % 2, 18});
    screen_.RoutePointerUp(origin + Point{x, 18}, PointerButton::Left);
  };
  const int unscrolled = offset_at_probe();
  Tap(edit_, probe + Point{100, 0});
  // Characters per pixel, measured on the unscrolled text. If 100 pixels held 10 characters this
  // would be 0.1, and a slide of 40 pixels would show as 4 characters.
  const double per_pixel = (edit_.GetCaretOffset() - unscrolled) / 100.0;
  const int far_right = edit_.GetRect().width + 80;

  // However far beyond the edge the pointer is, one move slides the text by less than a character.
  drag_beyond(far_right, 1);
  EXPECT_LE(offset_at_probe() - unscrolled, 1);
  drag_beyond(far_right, 7);
  // The single move before and these seven make eight, at 5 pixels each. Offsets are whole
  // numbers, so the result may be off by one.
  EXPECT_NEAR(offset_at_probe() - unscrolled, 8 * 5 * per_pixel, 1);
  // It stops where the end of the text meets the field's edge.
  drag_beyond(far_right, 400);
  const int slid_to_end = offset_at_probe();
  Press(Key::End);
  // Pressing End scrolls as far as the drag did, so the drag did not run past the end of the text.
  EXPECT_EQ(offset_at_probe(), slid_to_end);
  drag_beyond(-80, 4);
  EXPECT_NEAR(slid_to_end - offset_at_probe(), 4 * 5 * per_pixel, 1);
}

TEST_F(EditWidgetTest, ALongTextScrollsToKeepTheCaretInSight) {
  const std::vector<Pixel> empty = Paint();
  Type(WideString(80, u'W'));
  const std::vector<Pixel> at_end = Paint();
  // The caret at the end stays inside the field, and the text's start has gone.
  const Rect field = edit_.GetRect();
  // Eight pixels inside the right edge the empty field shows its background; a W or the caret's
  // surroundings now differ from it.
  EXPECT_NE(ColorAt(at_end, {field.Right() - 8, field.y + 18}), ColorAt(empty, {field.Right() - 8, field.y + 18}));
  Press(Key::Home);
  // After Home the left edge must show the first character again, and the tap finds out by landing
  // on offset 0.
  Tap(edit_, {2, 18});
  EXPECT_EQ(edit_.GetCaretOffset(), 0);
  Press(Key::End);
  Tap(edit_, {field.width - 6, 18});
  EXPECT_GT(edit_.GetCaretOffset(), 70);
}

TEST_F(EditWidgetTest, OverstrikeTypesOverAndAltDigitsTypeTheirCode) {
  Type(u"abc");
  Press(Key::Home);
  // Ins switches between typing over and inserting, and the second press below switches back.
  // Three characters over three leave the length as it was.
  Press(Key::Ins);
  Type(u"XYc");
  EXPECT_EQ(edit_.GetText(), u"XYc");
  EXPECT_EQ(edit_.GetCaretOffset(), 3);
  Press(Key::Left);
  Press(Key::Ins);
  for (const char16_t digit : WideView(u"8364")) Press(static_cast<Key>(digit), KeyModifier::Alt);
  // The digits held with Alt are collected as a decimal number, 8364 being 20AC in hex. The next
  // character to arrive is exchanged for that code, so the "x" itself never shows.
  Type(u"x");
  EXPECT_EQ(edit_.GetText(), u"XY\u20ACc");
}

TEST_F(EditWidgetTest, ARightToLeftWordIsCrossedInTheOrderItIsSeen) {
  ASSERT_EQ(edit_.SetText(u"ab\u05D0\u05D1\u05D2cd"), STATUS_OK);
  Press(Key::Home);
  std::vector<int> visited;
  // Seven characters are crossed within eight presses, and the last offset is 7 whether or not a
  // press was left over.
  for (int step = 0; step < 8; ++step) {
    Press(Key::Right);
    visited.push_back(edit_.GetCaretOffset());
  }
  // Into the Hebrew word from its left, which is its end, and out at its start.
  EXPECT_EQ(visited.front(), 1);
  EXPECT_NE(std::ranges::find(visited, 4), visited.end());
  EXPECT_NE(std::ranges::find(visited, 3), visited.end());
  EXPECT_EQ(visited.back(), 7);
  // The place in the walk at which an offset was first reached. Inside the Hebrew word offsets
  // fall as the caret goes right, so 4 comes before 3.
  const auto at = [&](int offset) { return std::ranges::find(visited, offset) - visited.begin(); };
  EXPECT_LT(at(4), at(3));
}

TEST_F(EditWidgetTest, FindingSelectsTheMatchAndStepsBackPastIt) {
  ASSERT_EQ(edit_.SetText(u"Find the word, the Word and THE end"), STATUS_OK);
  using From = WidgetSearch::From;
  EXPECT_TRUE(edit_.FindText(u"the", {.forward = true, .from = From::Start}));
  EXPECT_EQ(Selection(), (CharacterRange{5, 8}));
  // Goes on from the match just selected. Matching case skips the "word" at 9 and takes the one at
  // 19.
  EXPECT_TRUE(edit_.FindText(u"Word", {.forward = true, .match_case = true, .whole_words = true}));
  EXPECT_EQ(Selection(), (CharacterRange{19, 23}));
  EXPECT_TRUE(edit_.FindText(u"the", {.forward = false, .from = From::End}));
  EXPECT_EQ(Selection(), (CharacterRange{28, 31}));
  // Searching back from the selected "THE" at 28 must not find it again, so the match is the one
  // at 15.
  EXPECT_TRUE(edit_.FindText(u"the", {.forward = false}));
  EXPECT_EQ(Selection(), (CharacterRange{15, 18}));
  EXPECT_FALSE(edit_.FindText(u"zebra", {}));
  // "wor" occurs, but just as a part of longer words.
  EXPECT_FALSE(edit_.FindText(u"wor", {.whole_words = true, .from = From::Start}));
}

TEST_F(EditWidgetTest, AnInputMethodComposesInPlaceAsOneStep) {
  Type(u"ab");
  ImeString ime;
  // The field reads this string again at each notice of a change, so it has to outlive the
  // composition, and the test sets it before it calls.
  edit_.BeginInputMethod(ime, ImeComposition::Insert);
  ime = {.text = u"xy", .caret = 2};
  edit_.InputMethodTextChanged();
  EXPECT_EQ(edit_.GetText(), u"abxy");
  // The new text takes the place of "xy" and is not added to it. Its caret counts from the start
  // of the composition, which is at 2, so the field's caret is at 3.
  ime = {.text = u"xyz", .caret = 1};
  edit_.InputMethodTextChanged();
  EXPECT_EQ(edit_.GetCaretOffset(), 3);
  edit_.InputMethodCommitted();
  EXPECT_EQ(edit_.GetText(), u"abxyz");
  EXPECT_EQ(edit_.GetCaretOffset(), 5);

  edit_.BeginInputMethod(ime, ImeComposition::Insert);
  ime = {.text = u"q"};
  edit_.InputMethodTextChanged();
  // Passing true cancels: the "q" goes and leaves no step behind, so the undo below takes back the
  // committed "xyz" whole.
  edit_.StopInputMethod(true);
  EXPECT_EQ(edit_.GetText(), u"abxyz");
  Run(edit_, Action::Undo);
  EXPECT_EQ(edit_.GetText(), u"ab");
}

/// The page opens the device's input method when a field takes the focus. Until it gives text, the field shows no
/// composition and a drag selects in it; a composition that inserts then begins where the user pressed.
TEST_F(EditWidgetTest, AnInputMethodThatHasGivenNoTextLeavesThePointerAlone) {
  ASSERT_EQ(edit_.SetText(u"alpha beta gamma"), STATUS_OK);
  const auto red_under_text = [&] {
    const std::vector<Pixel> pixels = Paint();
    const Rect field = edit_.GetRect();
    int red = 0;
    for (int y = field.y; y < field.Bottom(); ++y)
      for (int x = field.x; x < field.Right(); ++x) {
        const Pixel pixel = ColorAt(pixels, {x, y});
        // Counts strongly red pixels, which the field draws while it shows a composition. The
        // comparison adds 0 or 1.
        red += (pixel >> 16) > 0xE0 && GreenOf(pixel) < 0x40 && (pixel & 0xFF) < 0x40;
      }
    return red;
  };
  for (const ImeComposition kind : {ImeComposition::ReplaceAll, ImeComposition::Insert}) {
    ImeString ime;
    edit_.BeginInputMethod(ime, kind);
    EXPECT_EQ(red_under_text(), 0);
    Drag(edit_, {2, 18}, {edit_.GetRect().width - 4, 18});
    EXPECT_EQ(Selection(), (CharacterRange{0, 16}));
    // Drops the selection that the drag made, so that the composition starts from a plain caret at
    // the end.
    Tap(edit_, {edit_.GetRect().width - 4, 18});
    ime = {.text = u"!", .caret = 1};
    edit_.InputMethodTextChanged();
    EXPECT_GT(red_under_text(), 0);
    edit_.StopInputMethod(true);
    // Cancelling brings the old text back for both kinds, even where the composition had replaced
    // all of it.
    EXPECT_EQ(edit_.GetText(), u"alpha beta gamma");
  }
  ImeString ime;
  edit_.BeginInputMethod(ime, ImeComposition::Insert);
  // The tap comes after the input method has begun but before it gives text, so ">" goes in at 0.
  Tap(edit_, {2, 18});
  ime = {.text = u">", .caret = 1};
  edit_.InputMethodTextChanged();
  edit_.InputMethodCommitted();
  EXPECT_EQ(edit_.GetText(), u">alpha beta gamma");
}

TEST_F(EditWidgetTest, LosingTheFocusReportsAChangeOnce) {
  EditWidget& next = Add<EditWidget>({20, 100, 300, 36});
  // This silences the report for each change, but not the one made on leaving the field.
  edit_.SetNotifiesChanges(false);
  Type(u"a");
  EXPECT_EQ(log_.changes, 0);
  Press(Key::Tab);
  EXPECT_TRUE(next.IsFocused());
  EXPECT_EQ(log_.left_changed, 1);
  Focus(edit_);
  edit_.ReleaseFocus();
  // Nothing was typed since the last report, so leaving a second time adds none.
  EXPECT_EQ(log_.left_changed, 1);
}

// Enter activates a field: it runs the field's own action for the context around it, or else reports a change.
TEST_F(EditWidgetTest, EnterRunsTheFieldsActionWithItsTextOrElseReportsAChange) {
  struct Around final : InputContext {
    bool OnInputAction(InputAction& action) override {
      // Other actions are passed on unhandled; the two accepted ones leave their text in seen,
      // each followed by a blank.
      if (action.id != Action::OpenLink && action.id != Action::Search) return false;
      seen += ToUtf8(action.text) + " ";
      return true;
    }
    std::string seen;
  } around;
  edit_.SetParentInputContext(&around);
  Focus(edit_);
  Type(u"abc");
  const int changes = log_.changes;
  EXPECT_FALSE(Press(Key::Enter)) << "without an action Enter goes on to the page";
  EXPECT_EQ(log_.changes, changes + 1);

  // For OpenLink the field's own text replaces the action's, so Enter and Go each add "abc". A
  // Search action keeps its "kept".
  edit_.SetAction(std::make_unique<InputAction>(Action::OpenLink, 0, u"ignored"));
  EXPECT_TRUE(Press(Key::Enter));
  EXPECT_TRUE(Run(edit_, Action::Go));
  edit_.SetAction(std::make_unique<InputAction>(Action::Search, 0, u"kept"));
  EXPECT_TRUE(Press(Key::Enter));
  EXPECT_EQ(around.seen, "abc abc kept ");
  // With an action set, Enter runs it in place of the report.
  EXPECT_EQ(log_.changes, changes + 1);
  // The context is a local of this test, so the field must let go of it before the body ends.
  edit_.SetParentInputContext(nullptr);
}

TEST_F(EditWidgetTest, AContextMenuCommandForAFieldThatIsGoneDoesNothing) {
  ASSERT_EQ(edit_.SetText(u"text"), STATUS_OK);
  // The right button inside the field makes it the target of the menu's commands, which SelectAll
  // confirms.
  screen_.RoutePointerDown({40, 50}, PointerButton::Right, 1);
  screen_.RoutePointerUp({40, 50}, PointerButton::Right);
  WidgetManager::Get().RunEditCommand(EditCommand::SelectAll);
  EXPECT_EQ(Selection(), (CharacterRange{0, 4}));
  edit_.Delete();
  // Tried twice: between the request to delete and the due messages, and again after those have
  // run. The reference edit_ must not be used from here on.
  WidgetManager::Get().RunEditCommand(EditCommand::Paste);
  RunDueMessages();
  WidgetManager::Get().RunEditCommand(EditCommand::Copy);
}

TEST_F(EditWidgetTest, ItLooksLikeAFieldWithTextACaretAndAGhost) {
  EditWidget& ghost = Add<EditWidget>({20, 100, 300, 36});
  ghost.SetGhostText(u"Search the web");
  EditWidget& password = Add<EditWidget>({20, 160, 300, 36});
  password.SetPassword(true);
  ASSERT_EQ(password.SetText(u"hidden"), STATUS_OK);
  EditWidget& address = Add<EditWidget>({20, 220, 300, 36});
  address.SetIcon(FieldIcon::Url);
  ASSERT_EQ(address.SetText(u"example.org/news"), STATUS_OK);
  Type(u"Hello, world");
  // Selects "world", so the screenshot has a selection in it as well.
  Press(Key::Left, {KeyModifier::Ctrl, KeyModifier::Shift});
  KeepScreenshot("edit");
  const std::vector<Pixel> pixels = Paint();
  // The ghost is drawn, and asterisks stand for the password.
  const auto inked = [&](const Rect& rect) { return InkIn(pixels, rect); };
  EXPECT_GT(inked({26, 110, 100, 16}), 20);
  EXPECT_GT(inked({26, 170, 60, 16}), 10);
  // Six asterisks end well before this stretch, so ink here would mean that something else was
  // drawn.
  EXPECT_EQ(inked({200, 170, 100, 16}), 0);
}

TEST_F(EditWidgetTest, TheCaretOfAnEmptyFieldStandsAPixelInsideItsFrame) {
  const std::vector<Pixel> pixels = Paint();
  const Rect content = edit_.GetContentRect().Offset(edit_.GetOffsetInRoot());
  // Ink in a strip one pixel wide. Eight pixels are left out above and below, which keeps the
  // frame's horizontal edges out of the count.
  const auto column = [&](int x) { return InkIn(pixels, {content.x + x, content.y + 8, 1, content.height - 16}); };
  EXPECT_EQ(column(0), 0);
  EXPECT_GT(column(1), 0);
  // Clear columns after the first show that the caret is one pixel wide.
  for (int x = 2; x < 6; ++x) EXPECT_EQ(column(x), 0) << x;
}

TEST_F(EditWidgetTest, AddressAndMailFieldsShowTheirOwnIconBeforeTheText) {
  const std::pair<FieldIcon, int> fields[] = {{FieldIcon::None, 100}, {FieldIcon::Url, 160}, {FieldIcon::Email, 220}};
  for (const auto& [icon, y] : fields) Add<EditWidget>({20, y, 300, 36}).SetIcon(icon);
  const std::vector<Pixel> pixels = Paint();
  // Inside the frame, where the text of a field without an icon would begin.
  const auto icon_area = [&](int y) {
    std::vector<Pixel> area;
    for (int row = y + 6; row < y + 30; ++row)
      for (int x = 25; x < 55; ++x) area.push_back(ColorAt(pixels, {x, row}));
    return area;
  };
  EXPECT_EQ(InkIn(pixels, {25, 106, 30, 24}), 0);
  EXPECT_GT(InkIn(pixels, {25, 166, 30, 24}), 10);
  EXPECT_GT(InkIn(pixels, {25, 226, 30, 24}), 10);
  // Both areas have the same size and place within their fields, so a difference comes from the
  // icons.
  EXPECT_NE(icon_area(160), icon_area(220));
}

}  // namespace
}  // namespace torvi
