#include "widgets/text/multiline_edit_widget.h"

#include "widgets/text/edit_widget.h"
#include "widgets/text_field_test.h"

namespace torvi {
namespace {

class MultilineEditWidgetTest : public TextFieldTest {
 protected:
  MultilineEditWidgetTest() : area_(Add<MultilineEditWidget>({20, 40, 300, 120})) { Focus(area_); }

  int LineHeight() { return area_.GetPreferredSize(1, 2).height - area_.GetPreferredSize(1, 1).height; }

  MultilineEditWidget& area_;
};

TEST_F(MultilineEditWidgetTest, EnterBreaksTheLineAndEveryBreakIsCrLf) {
  Type(u"one");
  Press(Key::Enter);
  Type(u"two");
  EXPECT_EQ(area_.GetText(), u"one\r\ntwo");
  EXPECT_EQ(area_.GetCaretOffset(), 8);
  ASSERT_EQ(area_.SetText(u"a\nb\rc"), STATUS_OK);
  EXPECT_EQ(area_.GetText(), u"a\r\nb\r\nc");
  // A line break is one step for the caret and for deleting.
  area_.SetCaretOffset(1);
  Press(Key::Right);
  EXPECT_EQ(area_.GetCaretOffset(), 3);
  Press(Key::Backspace);
  EXPECT_EQ(area_.GetText(), u"ab\r\nc");
  Press(Key::Up, KeyModifier::Ctrl);
  Press(Key('Z'), KeyModifier::Ctrl);
  EXPECT_EQ(area_.GetText(), u"a\r\nb\r\nc");
}

// The text keeps one pixel of room inside the frame on every side, which is what a page's rows and columns grow by.
TEST_F(MultilineEditWidgetTest, TheTextHasAPixelOfRoomInsideTheFrame) {
  EXPECT_EQ(area_.GetPreferredSize(1, 1).height, LineHeight() + 2 + 2 * area_.GetFrameWidth());
}

TEST_F(MultilineEditWidgetTest, TheKeysComingBackFindTheCaretWhereItWas) {
  EditWidget& edit = Add<EditWidget>({20, 200, 300, 36});
  ASSERT_EQ(area_.SetText(u"keep\r\nthis"), STATUS_OK);
  area_.SetSelection({1, 3});
  Focus(edit);
  Focus(area_);
  EXPECT_EQ(area_.GetSelection(), (CharacterRange{1, 3}));
  area_.SetCaretOffset(2);
  Focus(edit);
  Focus(area_);
  Type(u"x");
  EXPECT_EQ(area_.GetText(), u"kexep\r\nthis");
  // A one-line field is selected whole, to be typed over.
  ASSERT_EQ(edit.SetText(u"old"), STATUS_OK);
  Focus(edit);
  EXPECT_EQ(edit.GetSelection(), (CharacterRange{0, 3}));
}

TEST_F(MultilineEditWidgetTest, CopiedLinesReachTheClipboardWithLineFeedsOnly) {
  ASSERT_EQ(area_.SetText(u"first\r\nsecond"), STATUS_OK);
  area_.SelectAll();
  Press(Key('C'), KeyModifier::Ctrl);
  EXPECT_EQ(clipboard_.text, u"first\nsecond");
  clipboard_.text = u"x\ny";
  Press(Key::End, KeyModifier::Ctrl);
  Press(Key('V'), KeyModifier::Ctrl);
  EXPECT_EQ(area_.GetText(), u"first\r\nsecondx\r\ny");
}

TEST_F(MultilineEditWidgetTest, LongLinesWrapAtTheWidthAndGiveHardBreaksWhenAsked) {
  WideString words;
  for (int i = 0; i < 30; ++i) words += u"word ";
  ASSERT_EQ(area_.SetText(words), STATUS_OK);
  const Size content = area_.GetContentSize();
  EXPECT_LE(content.width, area_.GetRect().width);
  EXPECT_GE(content.height, 3 * LineHeight());
  const WideString wrapped = area_.GetWrappedText();
  EXPECT_NE(wrapped.find(u"\r\n"), WideString::npos);
  // A word wider than the field stays whole on a line of its own.
  ASSERT_EQ(area_.SetText(WideString(200, u'm') + u" tail"), STATUS_OK);
  EXPECT_EQ(area_.GetWrappedText(), WideString(200, u'm') + u" \r\ntail");
  area_.SetWrap(false);
  EXPECT_GT(area_.GetContentSize().width, area_.GetRect().width);
  EXPECT_EQ(area_.GetWrappedText(), area_.GetText());
}

// A word goes to the next line when the blank after it would not fit: blanks do not hang past the width.
TEST_F(MultilineEditWidgetTest, AWordWhoseBlankDoesNotFitWrapsWithIt) {
  // Narrower than the text, so that the content is as wide as the text.
  area_.SetSize({40, 120});
  area_.SetWrap(false);
  ASSERT_EQ(area_.SetText(u"aaaa aaaa"), STATUS_OK);
  const int two_words = area_.GetContentSize().width;
  area_.SetWrap(true);
  ASSERT_EQ(area_.SetText(u"x"), STATUS_OK);
  const int room = area_.GetRect().width - area_.GetContentSize().width;
  area_.SetSize({two_words + room, 120});
  ASSERT_EQ(area_.SetText(u"aaaa aaaa"), STATUS_OK);
  EXPECT_EQ(area_.GetWrappedText(), u"aaaa aaaa");
  ASSERT_EQ(area_.SetText(u"aaaa aaaa aaaa"), STATUS_OK);
  EXPECT_EQ(area_.GetWrappedText(), u"aaaa \r\naaaa aaaa");
  EXPECT_EQ(area_.GetContentSize().width, two_words);
}

TEST_F(MultilineEditWidgetTest, UpAndDownKeepTheColumnWhereTheyBegan) {
  ASSERT_EQ(area_.SetText(u"a long first line\r\nab\r\nanother long line"), STATUS_OK);
  area_.SetCaretOffset(12);
  Press(Key::Down);
  EXPECT_EQ(area_.GetCaretOffset(), 21) << "at the end of the short line";
  Press(Key::Down);
  const int below = area_.GetCaretOffset();
  EXPECT_GT(below, 23 + 8) << "back under where the moves began";
  Press(Key::Up, KeyModifier::Shift);
  EXPECT_EQ(area_.GetSelection(), (CharacterRange{21, below}));
  Press(Key::Home, KeyModifier::Ctrl);
  EXPECT_EQ(area_.GetCaretOffset(), 0);
  Press(Key::Up);
  EXPECT_EQ(area_.GetCaretOffset(), 0);
}

TEST_F(MultilineEditWidgetTest, TheTextScrollsToTheCaretAndTheScrollbarsComeWhenNeeded) {
  ASSERT_EQ(area_.SetText(u"one"), STATUS_OK);
  EXPECT_FALSE(area_.IsScrollable(true));
  for (int i = 0; i < 20; ++i) {
    Press(Key::Enter);
    Type(u"line");
  }
  EXPECT_TRUE(area_.IsScrollable(true));
  EXPECT_GT(area_.GetScrollPosition().y, 0);
  Press(Key::Home, KeyModifier::Ctrl);
  EXPECT_EQ(area_.GetScrollPosition().y, 0);
  area_.SetScrollbarMode(ScrollbarMode::None);
  EXPECT_FALSE(area_.IsScrollable(true));
  area_.SetScrollbarMode(ScrollbarMode::Automatic);
  EXPECT_TRUE(area_.OnScrollAction(3 * LineHeight(), true));
  EXPECT_EQ(area_.GetScrollPosition().y, 3 * LineHeight());

  // Without wrapping, the caret beyond the right side brings some of what follows into sight.
  area_.SetWrap(false);
  ASSERT_EQ(area_.SetText(WideString(300, u'x')), STATUS_OK);
  area_.SetCaretOffset(0);
  Press(Key::End);
  EXPECT_GT(area_.GetScrollPosition().x, 0);
  EXPECT_TRUE(area_.IsScrollable(false));
}

// A page is all of the text's height: Page Down takes the caret that far, and so does a tap on the scrollbar's track.
TEST_F(MultilineEditWidgetTest, APageIsTheHeightOfTheTextShown) {
  WideString text;
  for (int i = 0; i < 40; ++i) text += u"line\r\n";
  ASSERT_EQ(area_.SetText(text), STATUS_OK);
  const int line = LineHeight();
  const int shown = 120 - 2 * area_.GetFrameWidth() - 2;
  area_.SetCaretOffset(0);
  Press(Key::PageDown);
  EXPECT_EQ(area_.GetCaretOffset(), (shown + line / 2) / line * 6);

  area_.SetScrollPosition({0, 0});
  const Widget* bar = nullptr;
  for (const Widget& child : area_.Children())
    if (child.IsVisible() && child.GetRect().height > child.GetRect().width) bar = &child;
  ASSERT_TRUE(bar);
  Tap(*bar, {bar->GetRect().width / 2, bar->GetRect().height - bar->GetRect().width - 2});
  EXPECT_EQ(area_.GetScrollPosition().y, shown);
}

TEST_F(MultilineEditWidgetTest, TheVerticalScrollbarStaysAndTheHorizontalOneComesWithoutWrapping) {
  const auto shown = [&] {
    (void)area_.IsScrollable(true);  // brings the scrollbars up to date
    int vertical = 0;
    int horizontal = 0;
    for (const Widget& child : area_.Children()) {
      if (!child.IsVisible()) continue;
      ++(child.GetRect().height > child.GetRect().width ? vertical : horizontal);
    }
    return std::pair{vertical, horizontal};
  };
  ASSERT_EQ(area_.SetText(u"short"), STATUS_OK);
  EXPECT_EQ(shown(), std::pair(1, 0));
  // The spaces that hang past the ends of wrapped lines are nothing to scroll to: one of these first lines fills
  // the area up to less than the spaces' width.
  for (size_t letters = 1;; ++letters) {
    ASSERT_EQ(area_.SetText(WideString(letters, u'm')), STATUS_OK);
    if (shown().second) break;  // the word alone is wider than the area
    ASSERT_EQ(area_.SetText(WideString(letters, u'm') + u"    m"), STATUS_OK);
    EXPECT_EQ(shown(), std::pair(1, 0)) << letters;
  }
  area_.SetWrap(false);
  EXPECT_EQ(shown(), std::pair(1, 1));
  area_.SetWrap(true);
  // A word wider than the area cannot wrap.
  ASSERT_EQ(area_.SetText(WideString(200, u'm')), STATUS_OK);
  EXPECT_EQ(shown(), std::pair(1, 1));
  area_.SetScrollbarMode(ScrollbarMode::None);
  EXPECT_EQ(shown(), std::pair(0, 0));
}

TEST_F(MultilineEditWidgetTest, ThePointerPlacesTheCaretOnTheLineItHits) {
  ASSERT_EQ(area_.SetText(u"top\r\nmiddle words\r\nbottom"), STATUS_OK);
  const int line = LineHeight();
  Tap(area_, {6, 4 + line + line / 2});
  EXPECT_EQ(area_.GetCaretOffset(), 5);
  Tap(area_, {6, 4 + line + line / 2}, 2);
  EXPECT_EQ(area_.GetSelection(), (CharacterRange{5, 11}));
  Tap(area_, {250, 110});
  EXPECT_EQ(area_.GetCaretOffset(), static_cast<int>(area_.GetText().size()));
  Drag(area_, {4, 4}, {250, 4 + line / 2});
  EXPECT_EQ(area_.GetSelection(), (CharacterRange{0, 3}));
}

TEST_F(MultilineEditWidgetTest, ALabelThatCannotBeSelectedCopiesAllOfIt) {
  MultilineEditWidget& label = Add<MultilineEditWidget>({20, 200, 300, 60});
  label.MakeLabel(false);
  ASSERT_EQ(label.SetText(u"Read\r\nonly"), STATUS_OK);
  Tap(label, {10, 10}, 2);
  label.SelectAll();
  EXPECT_EQ(label.GetSelection(), (CharacterRange{}));
  EXPECT_TRUE(Run(label, Action::CopyLabelText));
  EXPECT_EQ(clipboard_.text, u"Read\nonly");
  // A label is not a field to type into.
  EXPECT_FALSE(label.IsFocused());
  Type(u"x");
  EXPECT_EQ(label.GetText(), u"Read\r\nonly");
}

TEST_F(MultilineEditWidgetTest, AFontOfNoSizeStillHasLinesForTheCaret) {
  FontAttributes font = area_.GetTextStyle().font;
  font.size = 0;
  area_.SetFontInfo(font);
  Type(u"a\tb");
  Press(Key::Enter);
  Type(u"c");
  Tap(area_, {10, 10});
  Press(Key::Down);
  Paint();
  EXPECT_EQ(area_.GetText(), u"a\tb\r\nc");
}

TEST_F(MultilineEditWidgetTest, ALineWiderThanRunsAreMeasuredInIsPlacedInFull) {
  area_.SetWrap(false);
  ASSERT_EQ(area_.SetText(WideString(400, u'm')), STATUS_OK);
  EXPECT_GT(area_.GetContentSize().width, 2047);
  area_.SetCaretOffset(0);
  Press(Key::End);
  EXPECT_GT(area_.GetScrollPosition().x, 2047 - area_.GetRect().width);
  Tap(area_, {area_.GetRect().width / 2, 10});
  EXPECT_GT(area_.GetCaretOffset(), 300);
}

TEST_F(MultilineEditWidgetTest, ItLooksLikeATextAreaAndALabel) {
  MultilineEditWidget& label = Add<MultilineEditWidget>({20, 200, 300, 60});
  label.MakeLabel();
  ASSERT_EQ(label.SetText(u"A label wraps its words over as many lines as it needs, with no frame."), STATUS_OK);
  MultilineEditWidget& empty = Add<MultilineEditWidget>({20, 280, 300, 80});
  empty.SetGhostText(u"Write a message");
  WideString letter = u"Dear friend,\nthe text area wraps long lines at its width and scrolls when the text grows.";
  for (int i = 1; i <= 9; ++i) letter += u"\nline " + WideString(1, static_cast<char16_t>(u'0' + i));
  Type(letter);
  Press(Key::Up, KeyModifier::Shift);
  KeepScreenshot("multiline");
  const std::vector<Pixel> pixels = Paint();
  EXPECT_GT(InkIn(pixels, {20, 200, 300, 60}), 50);
  EXPECT_GT(InkIn(pixels, {24, 284, 200, 20}), 20);
  // The scrollbar stands at the right of the area.
  EXPECT_NE(ColorAt(pixels, {312, 100}), ColorAt(pixels, {200, 150}));
}

}  // namespace
}  // namespace torvi

namespace torvi {
namespace {

/// Fields drawn as plain shapes, as they are when there is no skin.
class PlainTextFieldTest : public TextFieldTest {
 protected:
  PlainTextFieldTest() : TextFieldTest(false) {}
};

TEST_F(PlainTextFieldTest, WithoutASkinFieldsAreDrawnAndUsedAllTheSame) {
  EditWidget& edit = Add<EditWidget>({20, 40, 300, 36});
  MultilineEditWidget& area = Add<MultilineEditWidget>({20, 100, 300, 100});
  Focus(edit);
  Type(u"plain field");
  Tap(area, {20, 20});
  ASSERT_TRUE(area.IsFocused());
  for (int i = 0; i < 12; ++i) {
    Type(u"row");
    Press(Key::Enter);
  }
  Press(Key::Up, KeyModifier::Shift);
  KeepScreenshot("plain");
  const std::vector<Pixel> pixels = Paint();
  EXPECT_EQ(edit.GetText(), u"plain field");
  EXPECT_GT(InkIn(pixels, {24, 48, 100, 20}), 20);
  EXPECT_TRUE(area.IsScrollable(true));
  EXPECT_NE(ColorAt(pixels, {310, 190}), ColorAt(pixels, {200, 190})) << "a scrollbar at the right";
}

}  // namespace
}  // namespace torvi
