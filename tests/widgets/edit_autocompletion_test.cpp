#include "widgets/text/edit_autocompletion.h"

#include <algorithm>

#include "browsing/stores/global_history.h"
#include "prefs/collections/core_prefs.h"
#include "support/engine/page_test.h"
#include "widgets/lists/listbox_widget.h"
#include "widgets/popup_widget_window.h"
#include "widgets/text/edit_widget.h"
#include "widgets/text/suggestion_sources.h"
#include "widgets/text_field_test.h"

namespace torvi {
namespace {

std::vector<WideString> Values(const std::vector<Suggestion>& suggestions) {
  std::vector<WideString> values;
  for (const Suggestion& suggestion : suggestions) values.push_back(suggestion.value);
  return values;
}

class EditAutocompletionTest : public TextFieldTest {
 protected:
  EditAutocompletionTest() : edit_(Add<EditWidget>({20, 40, 300, 36})) {
    edit_.SetListener(&log_);
    Completion().SetSource([this](WideView typed) {
      asked_.emplace_back(typed);
      std::vector<Suggestion> found;
      if (typed.empty()) return found;
      for (const WideView word : {u"apple", u"apricot", u"avocado", u"banana"})
        if (word.starts_with(typed)) found.push_back({WideString(word), {}});
      return found;
    });
    Focus(edit_);
  }

  EditAutocompletion& Completion() { return edit_.Autocompletion(); }

  WidgetLog log_;
  EditWidget& edit_;
  std::vector<WideString> asked_;
};

TEST_F(EditAutocompletionTest, TypingOffersCompletionsThatTheKeysWalkThrough) {
  Type(u"ap");
  ASSERT_TRUE(Completion().IsOpen());
  Press(Key::Down);
  EXPECT_EQ(edit_.GetText(), u"apple");
  Press(Key::Down);
  EXPECT_EQ(edit_.GetText(), u"apricot");
  // Past the last comes the typed text, and before it the last again.
  Press(Key::Down);
  EXPECT_EQ(edit_.GetText(), u"ap");
  Press(Key::Up);
  EXPECT_EQ(edit_.GetText(), u"apricot");
  log_.Take();
  Press(Key::Enter);
  EXPECT_FALSE(Completion().IsOpen());
  EXPECT_EQ(edit_.GetText(), u"apricot");
  EXPECT_NE(log_.Take().find("change"), std::string::npos);
  // Taking the suggestion is one step that can be undone.
  Press(Key('Z'), KeyModifier::Ctrl);
  EXPECT_EQ(edit_.GetText(), u"ap");
}

// Past the last of more suggestions than the list shows at once, the typed text comes back, and the list is shown
// from its top again with nothing highlighted, as it was when it opened.
TEST_F(EditAutocompletionTest, BackAtTheTypedTextTheListShowsItsTopAgain) {
  Completion().SetSource([](WideView typed) {
    std::vector<Suggestion> found;
    for (int i = 0; i < 15; ++i) found.push_back({WideString(typed) + FromUtf8(std::to_string(i)), {}});
    return found;
  });
  Type(u"n");
  ASSERT_TRUE(Completion().IsOpen());
  const std::vector<Pixel> opened = Paint();
  for (int step = 0; step < 15; ++step) Press(Key::Down);
  EXPECT_EQ(edit_.GetText(), u"n14");
  EXPECT_TRUE(Paint() != opened);
  Press(Key::Down);
  EXPECT_EQ(edit_.GetText(), u"n");
  EXPECT_TRUE(Paint() == opened);
}

// Pages from the history reach the field only once the user takes one: walking through them leaves what was typed in
// the field, where the page can read it, and Enter or a tap puts the one chosen there.
TEST_F(EditAutocompletionTest, AVisitedPageReachesTheFieldOnlyWhenTaken) {
  Completion().SetSource([](WideView typed) {
    std::vector<Suggestion> found;
    for (const WideView page : {u"http://one.test/", u"http://two.test/"})
      if (page.starts_with(typed)) found.push_back({WideString(page), {}, Suggestion::Origin::History});
    return found;
  });
  Type(u"http://");
  ASSERT_TRUE(Completion().IsOpen());
  Press(Key::Down);
  Press(Key::Down);
  EXPECT_EQ(edit_.GetText(), u"http://");
  log_.Take();
  Press(Key::Enter);
  EXPECT_FALSE(Completion().IsOpen());
  EXPECT_EQ(edit_.GetText(), u"http://two.test/");
  EXPECT_NE(log_.Take().find("change"), std::string::npos);

  // Typing on after a walk leaves what was typed for Enter to take.
  ASSERT_EQ(edit_.SetText(u""), STATUS_OK);
  Type(u"http://");
  Press(Key::Down);
  Type(u"t");
  ASSERT_TRUE(Completion().IsOpen());
  Press(Key::Enter);
  EXPECT_EQ(edit_.GetText(), u"http://t");
}

// The list is drawn at its own size whatever the zoom, and is at least as wide as the field is on the screen.
TEST_F(EditAutocompletionTest, TheListIsAsWideAsTheFieldOnTheScreenAtItsOwnSize) {
  for (const int zoom : {50, 150}) {
    container_.Device().SetScale(zoom);
    Type(u"a");
    ASSERT_TRUE(Completion().IsOpen()) << zoom;
    PopupWidgetWindow& popup = *Completion().GetPopup();
    auto& list = static_cast<ListboxWidget&>(popup.Content());
    const Size preferred = list.GetPreferredSize(0, 3);
    EXPECT_EQ(popup.GetScale(), 100) << zoom;
    EXPECT_EQ(popup.GetScreenRect().GetSize(),
              (Size{std::max(preferred.width + 2, 300 * zoom / 100), preferred.height + 2}))
        << zoom;
    Press(Key::Backspace);
  }
}

TEST_F(EditAutocompletionTest, NothingToOfferClosesTheList) {
  Type(u"b");
  EXPECT_TRUE(Completion().IsOpen());
  Type(u"x");
  EXPECT_FALSE(Completion().IsOpen());
  Press(Key::Backspace);
  Press(Key::Backspace);
  EXPECT_FALSE(Completion().IsOpen());
  EXPECT_EQ(edit_.GetText(), u"");
  Type(u"a");
  EXPECT_TRUE(Completion().IsOpen());
  edit_.ReleaseFocus();
  EXPECT_FALSE(Completion().IsOpen());
  // Enter with nothing chosen takes the typed text and closes the list.
  Focus(edit_);
  Press(Key::End);
  Type(u"p");
  ASSERT_TRUE(Completion().IsOpen());
  Press(Key::Enter);
  EXPECT_FALSE(Completion().IsOpen());
  EXPECT_EQ(edit_.GetText(), u"ap");
}

// Taking a suggestion runs the field's action with the text taken, a search too; a field without one reports a change.
TEST_F(EditAutocompletionTest, TakingASuggestionRunsTheFieldsAction) {
  struct Around final : InputContext {
    bool OnInputAction(InputAction& action) override {
      if (action.id != Action::Search) return false;
      seen += ToUtf8(action.text) + " ";
      return true;
    }
    std::string seen;
  } around;
  edit_.SetParentInputContext(&around);
  edit_.SetAction(std::make_unique<InputAction>(Action::Search, 0, u"replaced"));
  Focus(edit_);
  Type(u"ap");
  Press(Key::Down);
  log_.Take();
  EXPECT_TRUE(Press(Key::Enter));
  EXPECT_FALSE(Completion().IsOpen());
  // Enter with the typed text in the field takes that.
  Press(Key::Backspace);
  ASSERT_TRUE(Completion().IsOpen());
  log_.Take();
  EXPECT_TRUE(Press(Key::Enter));
  EXPECT_FALSE(Completion().IsOpen());
  EXPECT_EQ(around.seen, "apple appl ");
  EXPECT_EQ(log_.Take().find("change"), std::string::npos);
  edit_.SetParentInputContext(nullptr);
}

TEST_F(EditAutocompletionTest, ATapOnASuggestionTakesIt) {
  Type(u"a");
  ASSERT_TRUE(Completion().IsOpen());
  KeepScreenshot("autocompletion");
  // The list lies below the field; its second row is the second suggestion.
  const std::vector<Pixel> pixels = Paint();
  int row_top = 76;
  while (row_top < 200 && ColorAt(pixels, {40, row_top}) == ColorAt(pixels, {40, 300})) ++row_top;
  ASSERT_LT(row_top, 200) << "no list below the field";
  Tap(container_.Root(), {60, row_top + 48 + 24});
  EXPECT_FALSE(Completion().IsOpen());
  EXPECT_NE(edit_.GetText(), u"a");
  EXPECT_TRUE(edit_.GetText().starts_with(u"a"));
}

TEST_F(EditAutocompletionTest, OnlyTheLastEntryOfAListIsCompleted) {
  Completion().SetSeparators(u",");
  Type(u"banana, av");
  EXPECT_EQ(asked_.back(), u"av");
  Press(Key::Down);
  EXPECT_EQ(edit_.GetText(), u"banana, avocado");
}

TEST_F(EditAutocompletionTest, PersonalInformationIsOfferedByItsStartInAnyCase) {
  ASSERT_EQ(CorePrefs::Get().Write(CoreStringPref::PersonalFirstName, u"Anna"), STATUS_OK);
  ASSERT_EQ(CorePrefs::Get().Write(CoreStringPref::PersonalSurname, u"Berg"), STATUS_OK);
  ASSERT_EQ(CorePrefs::Get().Write(CoreStringPref::PersonalCity, u"Annecy"), STATUS_OK);
  EXPECT_EQ(Values(GetPersonalInfoSuggestions(u"an")), (std::vector<WideString>{u"Anna", u"Anna Berg", u"Annecy"}));
  EXPECT_EQ(Values(GetPersonalInfoSuggestions(u"Be")), (std::vector<WideString>{u"Berg", u"Berg Anna"}));
  EXPECT_TRUE(GetPersonalInfoSuggestions(u"").empty());
}

TEST_F(EditAutocompletionTest, ActionNamesAreFoundByAnyPartOfThem) {
  const std::vector<WideString> zoom = Values(GetInputActionSuggestions(u"zoom in"));
  EXPECT_NE(std::ranges::find(zoom, u"Zoom in"), zoom.end());
  EXPECT_NE(std::ranges::find(zoom, u"Adaptive Zoom In"), zoom.end());
  EXPECT_EQ(std::ranges::find(zoom, u"Zoom out"), zoom.end());
  EXPECT_GT(GetInputActionSuggestions(u"").size(), 140u);
  Completion().SetSeparators(u"|&+");
  Completion().SetSource(GetInputActionSuggestions);
  Type(u"Back | adaptive zoom i");
  Press(Key::Down);
  EXPECT_EQ(edit_.GetText(), u"Back | Adaptive Zoom In");
}

class SuggestionSourcesTest : public PageTest {};

TEST_F(SuggestionSourcesTest, ADatalistOffersItsEnabledOptionsThatFitTheInput) {
  LoadHtml(
      "<input id=plain list=fruit><input id=mail type=email list=fruit><input id=off list=fruit autocomplete=off>"
      "<datalist id=fruit><option value=apple><option value=pear disabled>"
      "<option>  ripe   plum </option><option value=me@example.org></datalist>"
      "<input id=labelled list=named><datalist id=named><option value=a label=Alpha><option value=b></datalist>");
  const auto valid_mail = [](WideView value) { return value.find(u'@') != WideView::npos; };
  EXPECT_EQ(Values(GetSuggestions(Doc(), ById("plain"), u"", nullptr)),
            (std::vector<WideString>{u"apple", u"ripe plum", u"me@example.org"}));
  EXPECT_EQ(Values(GetSuggestions(Doc(), ById("mail"), u"", valid_mail)), (std::vector<WideString>{u"me@example.org"}));
  EXPECT_TRUE(GetSuggestions(Doc(), ById("off"), u"", nullptr).empty());
  const std::vector<Suggestion> labelled = GetSuggestions(Doc(), ById("labelled"), u"", nullptr);
  ASSERT_EQ(labelled.size(), 2u);
  EXPECT_EQ(labelled[0].label, u"Alpha");
  EXPECT_EQ(labelled[1].label, u"");
  EXPECT_EQ(labelled[0].origin, Suggestion::Origin::Offered);
}

// An address field offers the visited pages as the history's, which reach the field only when taken.
TEST_F(SuggestionSourcesTest, AnAddressFieldOffersVisitedPagesFromTheHistory) {
  ASSERT_EQ(GlobalHistory::Get().AddVisit(u"http://visited.test/", u"", 1'000'000, false), STATUS_OK);
  LoadHtml("<input id=address type=url>");
  const std::vector<Suggestion> pages = GetSuggestions(Doc(), ById("address"), u"visited", nullptr);
  ASSERT_EQ(Values(pages), (std::vector<WideString>{u"http://visited.test/"}));
  EXPECT_EQ(pages[0].origin, Suggestion::Origin::History);
}

}  // namespace
}  // namespace torvi
