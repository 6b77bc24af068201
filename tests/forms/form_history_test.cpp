/*
 * Checks what a page gets back when the user returns to it: form values, selected options and
 * focus. Tests change controls, load another page and go back, either with the document still
 * cached or with the cache freed, so that the page is parsed anew and its state put back from what
 * was saved. Script handlers write to `status`, which tells which change events ran during the
 * restoration.
 */
#include <gmock/gmock.h>

#include "browsing/tabs/window_commander.h"
#include "forms/form_values.h"
#include "forms/saved_document_state.h"
#include "forms/values/form_value_list.h"
#include "forms/values/form_value_radio_check.h"
#include "foundation/core/engine_globals.h"
#include "layout/interaction/html_document.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

using testing::ElementsAre;

class FormHistoryTest : public PageTest {
 protected:
  WideString ValueOf(std::string_view id) { return ById(id).GetFormValue()->GetValueText(ById(id)); }
  // The cast holds only for check boxes and radio buttons, so the id must name one.
  bool IsChecked(std::string_view id) {
    return static_cast<FormValueRadioCheck*>(ById(id).GetFormValue())->IsChecked(ById(id));
  }
  void LeaveAndComeBack(bool free_cached) {
    LoadHtml("away");
    // Without its cached document the page has to be parsed again on the way back, which puts the
    // saved values to the test.
    if (free_cached) EngineGlobals::Get().FreeCachedData(true);
    EXPECT_TRUE(Commander().Previous());
    WaitUntilLoaded();
  }
};

TEST_F(FormHistoryTest, GoingBackRestoresValuesButNeverPasswords) {
  const std::string page =
      "<form><input id=text name=text><input id=pw type=password name=pw><input id=box type=checkbox name=box>"
      "<select id=list name=list><option>a</option><option>b</option></select>"
      "<input id=untouched name=untouched value=default></form>";
  for (const bool free_cached : {false, true}) {
    SCOPED_TRACE(free_cached ? "parsed again" : "kept");
    LoadHtml(page);
    Click("text");
    Type("kept");
    Click("pw");
    Type("secret");
    Click("box");
    HtmlElement& list = ById("list");
    IgnoreStatus(static_cast<FormValueList*>(list.GetFormValue())->SelectIndex(list, 1, true));
    // Selecting through the value object is only half of what a user does; this call reports the
    // change to the document as one made by the user.
    FormValueChanged(Doc(), list, {.fire_change_event = true, .by_user = true});
    LeaveAndComeBack(free_cached);

    EXPECT_EQ(ValueOf("text"), u"kept");
    EXPECT_EQ(ValueOf("pw"), u"");
    EXPECT_TRUE(IsChecked("box"));
    EXPECT_THAT(static_cast<FormValueList*>(ById("list").GetFormValue())->GetSelectedIndexes(ById("list")),
                ElementsAre(1));
    EXPECT_EQ(ValueOf("untouched"), u"default");
  }
}

// A restored value tells the page's "change" handler, which may not take the user away from the page by submitting.
TEST_F(FormHistoryTest, TheChangeHandlerOfARestoredValueRunsButCannotSubmit) {
  AddFile("sent.html", "<p>sent");
  LoadHtml(
      "<form action=sent.html><input id=text name=text "
      "onchange=\"status = 'restored ' + this.value; this.form.submit()\"></form>");
  const std::string page = Address();
  Click("text");
  Type("kept");
  LeaveAndComeBack(true);
  ASSERT_TRUE(RunMessagesUntil([&] { return ScriptStatus() == "restored kept"; })) << ScriptStatus();
  // A submission would load later, so pending messages are run before the address is compared.
  Settle();
  EXPECT_EQ(Address(), page);
  EXPECT_EQ(ValueOf("text"), u"kept");
}

// A control whose change handler took the page away, by submitting the form or by navigating, keeps its value but
// hears nothing of it when the page comes back.
TEST_F(FormHistoryTest, AControlWhoseChangeLeftThePageIsRestoredWithoutItsChangeEvent) {
  AddFile("sent.html", "<p>sent");
  for (const char* leave : {"this.form.submit()", "location.href = 'sent.html'"}) {
    SCOPED_TRACE(leave);
    // The script at the end clears `status` on each parse, so what it holds after the return was
    // written during the restoration.
    LoadHtml(
        "<form action=sent.html><select id=other name=other onchange=\"status += 'o'\"><option>a<option>b</select>"
        "<select id=jump name=jump onchange=\"status += 'c'; " +
        std::string(leave) + "\"><option>a<option>b</select></form><script>status = ''</script>");
    const std::string page = Address();
    for (const char* id : {"other", "jump"}) {
      HtmlElement& list = ById(id);
      IgnoreStatus(static_cast<FormValueList*>(list.GetFormValue())->SelectIndex(list, 1, true));
      // Only `jump` fires its event now. An `o` in the status can therefore come only from the
      // restored `other`, and a `c` would mean that the handler of `jump` ran again.
      FormValueChanged(Doc(), list, {.fire_change_event = std::string_view(id) == "jump", .by_user = true});
    }
    ASSERT_TRUE(RunMessagesUntil([&] { return Address() != page; }));
    WaitUntilLoaded();
    EngineGlobals::Get().FreeCachedData(true);
    ASSERT_TRUE(Commander().Previous());
    WaitUntilLoaded();
    ASSERT_TRUE(RunMessagesUntil([&] { return ScriptStatus().find('o') != std::string::npos; })) << ScriptStatus();
    Settle();
    EXPECT_EQ(ScriptStatus(), "o");
    EXPECT_EQ(Address(), page);
    EXPECT_THAT(static_cast<FormValueList*>(ById("jump").GetFormValue())->GetSelectedIndexes(ById("jump")),
                ElementsAre(1));
  }
}

TEST_F(FormHistoryTest, TheFocusedElementIsFocusedAgainInThePageParsedAnew) {
  const std::string page = "<p>text<a href=#one>one</a> <a id=two href=#two>two</a>";
  LoadHtml(page);
  ASSERT_TRUE(Doc().GetHtmlDocument()->FocusElement(&ById("two")));
  const std::unique_ptr<SavedDocumentState> state = SavedDocumentState::Save(Doc());
  LoadHtml(page);
  // A freshly loaded page does not focus the link by itself, so the last check can pass only
  // through the restoration.
  ASSERT_NE(Doc().GetHtmlDocument()->GetCurrentElement(), &ById("two"));
  state->RestoreFocusAndSelection(Doc());
  EXPECT_EQ(Doc().GetHtmlDocument()->GetCurrentElement(), &ById("two"));
}

TEST_F(FormHistoryTest, TheFocusedControlIsFocusedAgain) {
  LoadHtml("<input id=first><input id=second>");
  Click("second");
  Type("x");
  LeaveAndComeBack(true);
  EXPECT_EQ(Doc().GetHtmlDocument()->GetCurrentElement(), &ById("second"));
}

}  // namespace
}  // namespace torvi
