/*
 * Checks how the text of a widget is cut into runs and how wide it comes out, with and without
 * keyboard marks.
 */
#include "widgets/text/widget_string.h"

#include "widgets/widget_screen.h"

namespace torvi {
namespace {

// The start of a run counts from the beginning of the whole text that the list holds, not from the
// run before.
std::vector<std::u16string> RunTexts(const TextRunList& runs) {
  std::vector<std::u16string> texts;
  for (const TextRun& run : runs.Runs()) texts.emplace_back(WideView(runs.Text()).substr(run.start, run.length));
  return texts;
}

// A caption with a keyboard shortcut marks its letter with an "&", which takes a run of its own and no room.
TEST_F(WidgetScreenTest, AMnemonicMarkIsARunOfItsOwnThatTakesNoRoom) {
  const Widget& widget = Add<Widget>({20, 20, 200, 30});
  const auto with_marks = [&](WideView text) {
    WidgetString string(text);
    string.SetMnemonic(true);
    return string;
  };
  EXPECT_EQ(RunTexts(with_marks(u"H&H").GetRuns(widget)), (std::vector<std::u16string>{u"H", u"&", u"H"}));
  EXPECT_EQ(with_marks(u"H&H").GetSize(widget).width, WidgetString(u"HH").GetSize(widget).width);
  EXPECT_GT(WidgetString(u"H&H").GetSize(widget).width, WidgetString(u"HH").GetSize(widget).width);

  // The mark stands inside, at the end, doubled and after a space. A run longer than one character
  // may not end in the mark, so "Save&" has to be cut before its last character.
  for (const char16_t* text : {u"a&b", u"Save&", u"&&x", u"one &two"}) {
    const WidgetString string = with_marks(text);
    const TextRunList& runs = string.GetRuns(widget);
    for (const TextRun& run : runs.Runs()) {
      const WideView shown = WideView(runs.Text()).substr(run.start, run.length);
      EXPECT_FALSE(shown.size() > 1 && shown.back() == u'&') << ToUtf8(text);
      EXPECT_EQ(run.is_mnemonic_mark, shown == u"&") << ToUtf8(text);
      if (run.is_mnemonic_mark) {
        EXPECT_EQ(run.width, 0) << ToUtf8(text);
      }
    }
  }
}

}  // namespace
}  // namespace torvi
