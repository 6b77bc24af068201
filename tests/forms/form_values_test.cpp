/*
 * Loads small pages and checks what their form controls hold, show and do. The fixture's helpers
 * find a control by its id and go to its FormValue, the state that exists even when the control is
 * not displayed and has no widget. Tests change that state through the value, an attribute, a
 * script or clicks and keys, and then compare it with the widget, with pixels or with what a
 * script saw. Scripts report back through the window's status or the document's title. Where a
 * change is carried out later, Settle or RunMessagesUntil has to run before the result is read.
 */
#include "forms/form_values.h"

#include <gmock/gmock.h>

#include "display/views/input_method_bridge.h"
#include "document/tree/attribute_access.h"
#include "document/wml/wml_context.h"
#include "forms/document_forms.h"
#include "forms/form_elements.h"
#include "forms/objects/form_object_metrics.h"
#include "forms/values/form_value_attribute.h"
#include "forms/values/form_value_date_time.h"
#include "forms/values/form_value_list.h"
#include "forms/values/form_value_number.h"
#include "forms/values/form_value_output.h"
#include "forms/values/form_value_radio_check.h"
#include "forms/values/form_value_text.h"
#include "prefs/collections/core_prefs.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "widgets/forms/button_widget.h"
#include "widgets/forms/file_chooser_widget.h"
#include "widgets/lists/dropdown_widget.h"
#include "widgets/lists/item_list_widget.h"
#include "widgets/lists/listbox_widget.h"
#include "widgets/widget_manager.h"

namespace torvi {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Controls that are not shown keep their state in their values, which these tests look at.
class FormValueTest : public PageTest {
 protected:
  // GetFormValue gives null for an element that holds no value, such as a label, so this and the
  // helpers built on it are meant for controls that have one.
  FormValue& ValueOf(std::string_view id) const { return *ById(id).GetFormValue(); }
  template <class Value>
  Value& As(std::string_view id) const {
    // A cast to a reference throws std::bad_cast when the control's value is of another class, so
    // a wrong type ends the test at this point.
    return dynamic_cast<Value&>(ValueOf(id));
  }
  std::string Text(std::string_view id) const { return ToUtf8(ValueOf(id).GetValueText(ById(id))); }
  Status SetText(std::string_view id, std::u16string_view text) { return ValueOf(id).SetValueText(ById(id), text); }
  Status Step(std::string_view id, int steps) { return ValueOf(id).StepUpDown(ById(id), steps); }
  // The flags are a bit mask. The tests ask for one bit at a time, so an overlap that is not zero
  // means that the state is on.
  bool HasState(std::string_view id, uint32_t flag) const { return ValueOf(id).GetPseudoClassFlags() & flag; }
  void SetAttribute(std::string_view id, std::u16string_view name, std::u16string_view value) {
    // The change goes in by the DOM call with the document's context, and the control follows it:
    // a new type decides what becomes of the value, and a new name moves a radio to another group.
    DomSetAttribute(ById(id), DocumentContext(&Doc()), name, NamespaceIndex::None, value);
  }
};

TEST_F(FormValueTest, EachControlGetsTheKindOfItsType) {
  LoadHtml(
      "<input id=text><input id=password type=password><input id=file type=file><input id=image type=image>"
      "<input id=check type=checkbox><input id=radio type=radio><input id=hidden type=hidden>"
      "<input id=button type=button><input id=submit type=submit><button id=element>b</button>"
      "<input id=date type=date><input id=time type=time><input id=number type=number><input id=range type=range>"
      "<select id=select></select><keygen id=keygen><output id=output></output><textarea id=area></textarea>"
      "<label id=label>l</label><fieldset id=fieldset></fieldset>");
  // Several types share a kind: password, file and image inputs are all Text, and buttons and
  // hidden inputs are FromAttribute. Code that must tell a file input from a text field can
  // therefore not go by the kind.
  const std::pair<std::string_view, FormValueKind> cases[] = {
      {"text", FormValueKind::Text},
      {"password", FormValueKind::Text},
      {"file", FormValueKind::Text},
      {"image", FormValueKind::Text},
      {"check", FormValueKind::RadioCheck},
      {"radio", FormValueKind::RadioCheck},
      {"hidden", FormValueKind::FromAttribute},
      {"button", FormValueKind::FromAttribute},
      {"submit", FormValueKind::FromAttribute},
      {"element", FormValueKind::FromAttribute},
      {"date", FormValueKind::DateTime},
      {"time", FormValueKind::DateTime},
      {"number", FormValueKind::Number},
      {"range", FormValueKind::Number},
      {"select", FormValueKind::List},
      {"keygen", FormValueKind::Keygen},
      {"output", FormValueKind::Output},
      {"area", FormValueKind::TextArea},
  };
  for (const auto& [id, kind] : cases) EXPECT_EQ(ValueOf(id).kind(), kind) << id;
  // Both elements belong to forms but hold no value, so the pointer is null and ValueOf must not
  // be used on them.
  EXPECT_EQ(ById("label").GetFormValue(), nullptr);
  EXPECT_EQ(ById("fieldset").GetFormValue(), nullptr);
}

TEST_F(FormValueTest, OneLineTextsLoseTheirLineBreaksAndTextAreasUseCrLf) {
  LoadHtml(
      "<input id=text value='a&#13;&#10;b'><div style='display: none'>"
      "<textarea id=one>\nx</textarea><textarea id=two>\n\nx</textarea>"
      "<textarea id=lf>a\nb</textarea><textarea id=cr>a&#13;b</textarea></div>");
  // Both characters of the line break are dropped, with no space in their place: a, CR, LF, b
  // gives ab.
  EXPECT_EQ(Text("text"), "ab");
  // HTML drops one line feed right after the opening tag. The area one has a single line feed
  // there and loses it; two has a pair and keeps the second, which reads as CR LF.
  EXPECT_EQ(Text("one"), "x");
  EXPECT_EQ(Text("two"), "\r\nx");
  EXPECT_EQ(Text("lf"), "a\r\nb");
  // Only the line feed of the area before is turned into CR LF; a carriage return from a character
  // reference stays a single character.
  EXPECT_EQ(Text("cr"), "a\rb");
  // A text set from code loses its line breaks just as the one from the markup does.
  ASSERT_TRUE(IsOk(SetText("text", u"c\nd")));
  EXPECT_EQ(Text("text"), "cd");
}

// The content is only the default: a value that a script has set stays until the form is reset.
TEST_F(FormValueTest, ATextAreaFollowsItsContentOnlyUntilItsValueIsSet) {
  LoadHtml(
      "<form id=form><textarea id=shown>a</textarea><textarea id=hidden style='display: none'>a</textarea>"
      "<textarea id=plain>a</textarea></form><script>"
      "var shown = document.getElementById('shown'), hidden = document.getElementById('hidden');"
      "shown.value = 'set'; shown.appendChild(document.createTextNode('b'));"
      "hidden.value = 'set'; hidden.textContent = 'c';"
      "document.getElementById('plain').textContent = 'd';</script>");
  // One area has a widget and the other has none, and both keep the set text although their
  // content changes afterwards. The area plain was never given a value, so it goes over to its new
  // content.
  EXPECT_EQ(Text("shown"), "set");
  EXPECT_EQ(Text("hidden"), "set");
  EXPECT_EQ(Text("plain"), "d");
  // The reset drops the set value and takes the content as it is now, not as it was at the load: a
  // with the appended b in shown, and the c that replaced a in hidden.
  FormReset(Doc(), ById("form"));
  EXPECT_EQ(Text("shown"), "ab");
  EXPECT_EQ(Text("hidden"), "c");
}

TEST_F(FormValueTest, AHiddenControlClampsItsSelectionAndCaret) {
  LoadHtml("<input id=text value=0123456789 style='display: none'>");
  FormValue& value = ValueOf("text");
  // Without a form object there is no widget to limit the positions, so the value has to do it.
  // The cases below rely on that.
  ASSERT_EQ(value.bound_object(), nullptr);
  value.SetSelection(ById("text"), {5, 2});
  // A selection that starts at 5 and ends at 2 is not turned round but gives the empty default.
  EXPECT_EQ(value.GetSelection(ById("text")), FormTextSelection());
  value.SetSelection(ById("text"), {-4, 3});
  // Only the start is out of range here: -4 is raised to 0, and the end stays at 3.
  EXPECT_EQ(value.GetSelection(ById("text")), (FormTextSelection{0, 3}));
  value.SetCaretPosition(ById("text"), -3);
  EXPECT_EQ(value.GetCaretPosition(ById("text")), 0);
  value.SetCaretPosition(ById("text"), 50);
  // The text has ten characters, so 10, the place behind the last one, is the highest position,
  // and 50 is cut down to it.
  EXPECT_EQ(value.GetCaretPosition(ById("text")), 10);
}

TEST_F(FormValueTest, APageCannotChooseTheFileThatIsUploaded) {
  LoadHtml("<input id=file type=file value='/etc/passwd'><input id=text value='/etc/passwd'>");
  // For a file input the value attribute is not the value: the field starts empty, setting a text
  // returns an error, and a later change of the attribute does not show either.
  EXPECT_EQ(Text("file"), "");
  EXPECT_NE(SetText("file", u"/etc/passwd"), STATUS_OK);
  EXPECT_EQ(Text("file"), "");
  SetAttribute("file", u"value", u"/etc/shadow");
  EXPECT_EQ(Text("file"), "");
  // Nor can it carry a text into a file input by changing the type.
  SetAttribute("text", u"type", u"file");
  // The kind is Text before and after the change, so equal kinds do not mean that the value may
  // move along. The text has to be dropped because the new type is file.
  EXPECT_EQ(ValueOf("text").kind(), FormValueKind::Text);
  EXPECT_EQ(Text("text"), "");
  // What the user chooses is the value, and it never moves into another type.
  static_cast<FileChooserWidget&>(ById("file").GetFormObject()->GetWidget()).SetFileNames(u"\"/tmp/chosen.txt\"");
  // The name was handed over in quotes, and HasSubstr leaves open whether the value keeps them.
  EXPECT_THAT(Text("file"), testing::HasSubstr("/tmp/chosen.txt"));
  SetAttribute("file", u"type", u"text");
  // As a text field the control starts from its value attribute, which was set to /etc/shadow
  // above; the chosen /tmp/chosen.txt is gone.
  EXPECT_EQ(Text("file"), "/etc/shadow");
}

TEST_F(FormValueTest, AChangeOfTheDocumentsStyleDropsTheChosenFileOnlyOnASmallScreen) {
  for (const LayoutMode mode : {LayoutMode::Normal, LayoutMode::SmallScreen, LayoutMode::SingleColumn}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // The mode is set before the page is loaded, and the assertion on the display mode makes sure
    // that the new document has taken it on.
    GetTab().SetLayoutMode(mode);
    LoadHtml("<input id=file type=file><input id=text value=kept>");
    ASSERT_EQ(Doc().GetDisplayMode().GetMode().layout, mode);
    static_cast<FileChooserWidget&>(ById("file").GetFormObject()->GetWidget()).SetFileNames(u"\"/tmp/chosen.txt\"");
    ASSERT_EQ(SetText("text", u"typed"), STATUS_OK);
    Doc().GetDocRoot()->DocumentStyleChanged(&Doc());
    // IsSmallScreenMode gives the expectation for each of the three modes, so the chosen file has
    // to go in exactly those that it counts as small. The typed text stays in all three, which
    // shows that the change of style does not simply reset the controls.
    EXPECT_EQ(Text("file").empty(), IsSmallScreenMode(mode));
    EXPECT_EQ(Text("text"), "typed");
  }
}

TEST_F(FormValueTest, AValueMovesBetweenTextTypesButNotOutOfAFileInput) {
  LoadHtml("<input id=text>");
  ASSERT_TRUE(IsOk(SetText("text", u"kept")));
  SetAttribute("text", u"type", u"password");
  EXPECT_EQ(Text("text"), "kept");
  // Two changes in a row: on the way into file the text is dropped, and on the way back there is
  // nothing to fetch, as the input has no value attribute.
  SetAttribute("text", u"type", u"file");
  SetAttribute("text", u"type", u"text");
  EXPECT_EQ(Text("text"), "");
  // A hidden input sends what the field held.
  ASSERT_TRUE(IsOk(SetText("text", u"sent")));
  SetAttribute("text", u"type", u"hidden");
  // A hidden input has its value in the attribute, so the change of type must carry the field's
  // text there. The markup gave no attribute that could answer instead.
  EXPECT_EQ(Text("text"), "sent");
}

TEST_F(FormValueTest, ButtonsAndHiddenInputsAreTheirValueAttribute) {
  LoadHtml("<form id=form><input id=hidden type=hidden value=h><input id=submit type=submit value=Go></form>");
  EXPECT_EQ(Text("submit"), "Go");
  ASSERT_TRUE(IsOk(SetText("submit", u"Send")));
  // For these kinds the attribute is the only store, so a set text must show up both there and in
  // the label of the widget.
  EXPECT_EQ(ToUtf8(ById("submit").GetTextAttr(HtmlAttr::Value)), "Send");
  EXPECT_EQ(ToUtf8(ById("submit").GetFormObject()->GetFormWidgetValue()), "Send");
  // A view without data takes the attribute away altogether instead of leaving an empty one.
  ASSERT_TRUE(IsOk(SetText("submit", WideView())));
  EXPECT_FALSE(ById("submit").HasAttr(HtmlAttr::Value));
  // The reset must leave the hidden input as it is: its value is the attribute, and no other
  // default exists that could be put back.
  FormReset(Doc(), ById("form"));
  EXPECT_EQ(Text("hidden"), "h");
}

TEST_F(FormValueTest, ButtonsWithoutAValueShowTheirLabelFromTheLanguageFile) {
  LoadHtml(
      "<form><input id=submit type=submit><input id=reset type=reset><input id=add type=add>"
      "<input id=remove type=remove><input id=up type=move-up><input id=down type=move-down></form>");
  const std::pair<std::string_view, std::string_view> labels[] = {{"submit", "Submit"}, {"reset", "Reset"},
                                                                  {"add", "Add"},       {"remove", "Remove"},
                                                                  {"up", "Move up"},    {"down", "Move down"}};
  // No input here has a value attribute, so the label depends on the type. The expected words are
  // English, so the test needs the English texts to be in use.
  for (const auto& [id, label] : labels) {
    EXPECT_EQ(ToUtf8(ById(id).GetFormObject()->GetFormWidgetValue()), label) << id;
  }
}

TEST_F(FormValueTest, RadioButtonsOfOneNameInAnyCaseAreOneGroup) {
  LoadHtml(
      "<form><input id=a type=radio name=A checked><input id=b type=radio name=a>"
      "<input id=c type=radio name=other checked></form>");
  auto& a = As<FormValueRadioCheck>("a");
  auto& b = As<FormValueRadioCheck>("b");
  // The names A and a differ only in case, so checking b takes the check from a, while c, with
  // another name, keeps its own.
  b.SetChecked(ById("b"), true, &Doc());
  EXPECT_FALSE(a.IsChecked(ById("a")));
  EXPECT_TRUE(As<FormValueRadioCheck>("c").IsChecked(ById("c")));

  constexpr uint32_t kIndeterminate = 0x1000000;
  EXPECT_FALSE(HasState("a", kIndeterminate));
  // Now no member of the group is checked. Indeterminate is a state of the whole group, so a
  // reports it as well, although only b was touched.
  b.SetChecked(ById("b"), false, &Doc());
  EXPECT_TRUE(HasState("a", kIndeterminate));
  EXPECT_TRUE(HasState("b", kIndeterminate));
}

TEST_F(FormValueTest, RadiosWithoutANameAreOneGroupOfTheirForm) {
  // Inside a form and out of one, checked by the markup, by script and by the stylus: each check takes the one before
  // it away, the dot too, but not from the unnamed radio of another form.
  for (const char* const wrap : {"<form>%s</form><form><input id=e type=radio checked></form>", "%s"}) {
    // The radios under test take the place of %s. The first wrapper adds e, an unnamed radio in a
    // second form; the second wrapper has no form and no e, which is why the check of e further
    // down is conditional.
    std::string markup = wrap;
    markup.replace(markup.find("%s"), 2,
                   "<input id=a type=radio checked><input id=b type=radio checked><input id=c type=radio name=''>"
                   "<input id=d type=radio>");
    SCOPED_TRACE(markup);
    LoadHtml(markup);
    // Both a and b are checked in the markup, and the later one wins.
    EXPECT_FALSE(As<FormValueRadioCheck>("a").IsChecked(ById("a")));
    EXPECT_TRUE(As<FormValueRadioCheck>("b").IsChecked(ById("b")));
    // The address runs the script in the page. Its void makes the result undefined, since a result
    // such as true would replace the page.
    ASSERT_TRUE(Commander().OpenURL(u"javascript:void(document.getElementById('c').checked = true)"));
    Settle();
    EXPECT_FALSE(As<FormValueRadioCheck>("b").IsChecked(ById("b")));
    Click("d");
    for (const char* const id : {"a", "b", "c", "d"}) {
      const bool is_d = std::string_view(id) == "d";
      EXPECT_EQ(As<FormValueRadioCheck>(id).IsChecked(ById(id)), is_d) << id;
      // The widget's value is what draws the dot. It is kept apart from the control's state, so
      // both must be compared for each radio.
      EXPECT_EQ(ById(id).GetFormObject()->GetWidget().GetValue() != 0, is_d) << id;  // the dot
    }
    if (HasElement("e")) {
      EXPECT_TRUE(As<FormValueRadioCheck>("e").IsChecked(ById("e")));
    }
  }
}

// A script sees the radios of its group as the markup before it left them, though the page's markup after it has
// already been read ahead of it.
TEST_F(FormValueTest, ARadioReadAheadOfAScriptChecksNothingBeforeTheScriptRuns) {
  LoadHtml(
      "<form><input id=a type=radio name=r checked><script>status = document.getElementById('a').checked</script>"
      "<input id=b type=radio name=r checked></form>");
  // While the script runs, a is still checked, because b has not joined the document yet. After
  // the load b, the later of the two, has taken the check away.
  EXPECT_EQ(ScriptStatus(), "true");
  EXPECT_FALSE(As<FormValueRadioCheck>("a").IsChecked(ById("a")));
  EXPECT_TRUE(As<FormValueRadioCheck>("b").IsChecked(ById("b")));
}

TEST_F(FormValueTest, ARadioThatLosesItsNameHasACheckedMemberOnlyWhenItIsChecked) {
  constexpr uint32_t kIndeterminate = 0x1000000;
  LoadHtml("<form><input id=a type=radio name=r checked><input id=b type=radio name=r></form>");
  EXPECT_FALSE(HasState("b", kIndeterminate));
  // With an empty name b leaves the group of a and is in one without a checked member, so it turns
  // indeterminate. The radio a is checked itself and does not.
  SetAttribute("b", u"name", u"");
  EXPECT_TRUE(HasState("b", kIndeterminate));
  EXPECT_FALSE(HasState("a", kIndeterminate));
}

TEST_F(FormValueTest, ARemovedRadioLeavesItsGroup) {
  LoadHtml("<form><input id=a type=radio name=r checked><input id=b type=radio name=r></form>");
  // A change of name takes the radio out of its group and back in; it must be there once only.
  SetAttribute("a", u"name", u"r");
  // This frees the radio. An entry of it left in the group would point to freed memory when the
  // check of b goes through the others.
  ById("a").RemoveAndFree(DocumentContext(&Doc()));
  As<FormValueRadioCheck>("b").SetChecked(ById("b"), true, &Doc());
  EXPECT_TRUE(As<FormValueRadioCheck>("b").IsChecked(ById("b")));
}

TEST_F(FormValueTest, AHandlerThatEmptiesTheGroupWhileItIsUncheckedLeavesNothingBehind) {
  // The others of the group are unchecked one by one; the handler of the first takes the rest out of the page, and
  // nothing that script holds keeps them alive.
  const char* const markup =
      "<form id=f><input id=a type=radio name=r checked><input id=b type=radio name=r>"
      "<span id=rest><input type=radio name=r><input type=radio name=r></span></form>"
      "<script>var reports = 0;"
      "document.getElementById('a').addEventListener('DOMControlValueChanged', function () {"
      "  ++reports; document.getElementById('rest').innerHTML = ''; }, false);</script>";
  // The group must get through the loss of its members on both ways of checking b, by a click and
  // by a script.
  for (const bool by_user : {false, true}) {
    SCOPED_TRACE(by_user ? "clicked" : "set by script");
    LoadHtml(markup);
    if (by_user)
      Click("b");
    else
      ASSERT_TRUE(Commander().OpenURL(u"javascript:void(document.getElementById('b').checked = true)"));
    Settle();
    ASSERT_TRUE(Commander().OpenURL(
        u"javascript:void(status = reports + ' ' + document.getElementsByTagName('input').length + ' ' +"
        u" document.getElementById('a').checked + ' ' + document.getElementById('b').checked)"));
    Settle();
    // There is one report, the one from a. Two of the four inputs are left, since the handler
    // emptied the span, and the check has still arrived at b.
    EXPECT_EQ(ScriptStatus(), "1 2 false true");
  }
}

TEST_F(FormValueTest, ACheckBoxSaysOnWhateverItsState) {
  LoadHtml("<input id=box type=checkbox>");
  // The box is neither checked nor given a value attribute. Its text therefore tells nothing of
  // its state, for which IsChecked has to be asked, and it cannot be set.
  EXPECT_EQ(Text("box"), "on");
  EXPECT_EQ(SetText("box", u"x"), STATUS_ERROR);
}

TEST_F(FormValueTest, ADropDownShowsAndSendsItsFirstOptionUntilAllAreDeselected) {
  LoadHtml(
      "<select id=plain><option>a<option>b<option>c</select>"
      "<select id=two><option>a<option selected>b<option selected value=cv>c</select>"
      "<select id=multi multiple><option>a<option>b</select>"
      "<select id=off><option>a<option selected disabled>b</select>"
      "<select id=first><option disabled value=f>a<option>b</select>");
  auto& plain = As<FormValueList>("plain");
  // No option is marked in the markup, so the drop-down answers with index 0. DeselectAll ends
  // this fallback: after it there is no index and nothing to send until an option is selected
  // again.
  EXPECT_THAT(plain.GetSelectedIndexes(ById("plain")), ElementsAre(0));
  EXPECT_THAT(plain.CollectValues(ById("plain")), ElementsAre(u"a"));
  plain.DeselectAll(ById("plain"));
  EXPECT_THAT(plain.GetSelectedIndexes(ById("plain")), IsEmpty());
  EXPECT_THAT(plain.CollectValues(ById("plain")), IsEmpty());
  ASSERT_TRUE(IsOk(plain.SelectIndex(ById("plain"), 2, true)));
  EXPECT_THAT(plain.GetSelectedIndexes(ById("plain")), ElementsAre(2));
  // Three options have the indexes 0 to 2, so 3 is refused by the status and not cut to the last
  // one.
  EXPECT_EQ(plain.SelectIndex(ById("plain"), 3, true), STATUS_BAD_ARGUMENT);

  auto& two = As<FormValueList>("two");
  two.ResetToDefault(ById("two"));
  // Two options are marked as selected, but a drop-down holds one, and the last of them counts. It
  // sends its value attribute cv in place of its text c.
  EXPECT_THAT(two.GetSelectedIndexes(ById("two")), ElementsAre(2));
  EXPECT_THAT(two.CollectValues(ById("two")), ElementsAre(u"cv"));
  // A select that takes several options has no fallback, so nothing marked means nothing selected.
  EXPECT_THAT(As<FormValueList>("multi").GetSelectedIndexes(ById("multi")), IsEmpty());
  // A disabled choice sends nothing; only a drop-down without any choice falls back to its first option.
  EXPECT_THAT(As<FormValueList>("off").CollectValues(ById("off")), IsEmpty());
  EXPECT_THAT(As<FormValueList>("first").CollectValues(ById("first")), ElementsAre(u"b"));
}

TEST_F(FormValueTest, TheWidgetOfASelectFollowsItsOptions) {
  LoadHtml("<select id=list size=3 multiple><option>a<option selected>b<option selected>c</select>");
  FormObject& object = *ById("list").GetFormObject();
  EXPECT_EQ(ToUtf8(object.GetFormWidgetValue()), "1,2");
  // The widget's value is a list of option indexes that has to rise. In 2,0 the 0 comes after a
  // higher index and is lost, which leaves 2, while 0,2 is taken whole.
  object.SetFormWidgetValue(u"2,0");
  EXPECT_EQ(ToUtf8(object.GetFormWidgetValue()), "2");
  object.SetFormWidgetValue(u"0,2");
  EXPECT_EQ(ToUtf8(object.GetFormWidgetValue()), "0,2");
}

TEST_F(FormValueTest, AnOptionShowsItsLabelAndCannotBeChosenInADisabledGroup) {
  LoadHtml(
      "<select id=list size=6><optgroup label=off disabled><option>a</optgroup><optgroup label=on><option label=''>"
      "  b   c </option></optgroup><option label=L>x</option><option disabled>d</option></select>");
  const ListItemList& items = static_cast<const ItemListWidget&>(ById("list").GetFormObject()->GetWidget()).Items();
  // The option a is off because of its group, and d by its own attribute. An empty label counts as
  // none, so the text is shown with the spaces at its ends cut and those inside joined to one. The
  // label L is shown instead of x. The groups add no items of their own, so there are four.
  const std::tuple<std::string_view, bool> expected[] = {{"a", false}, {"b c", true}, {"L", true}, {"d", false}};
  ASSERT_EQ(items.Count(), std::ssize(expected));
  for (int i = 0; i < items.Count(); ++i) {
    EXPECT_EQ(ToUtf8(items.GetItem(i)->text.GetText()), std::get<0>(expected[i])) << i;
    EXPECT_EQ(items.GetItem(i)->enabled, std::get<1>(expected[i])) << i;
  }
}

TEST_F(FormValueTest, TheUserChoosesOptionsInTheWidgets) {
  LoadHtml(
      "<select id=list size=3><option>a<option>b<option>c</select><br><select id=drop><option>x<option>y</select>");
  Click("list");
  auto& list = As<FormValueList>("list");
  // With three rows in view the click on the list picks the middle one, index 1.
  EXPECT_THAT(list.GetSelectedIndexes(ById("list")), ElementsAre(1));
  EXPECT_TRUE(ValueOf("list").IsChangedByUser());
  ById("drop").GetFormObject()->SetFocus(FocusReason::Keyboard);
  // The drop-down stands on x, its first option, so one press of Down brings it to y.
  PressKey(Key::Down);
  EXPECT_THAT(As<FormValueList>("drop").GetSelectedIndexes(ById("drop")), ElementsAre(1));
}

/// The page hears of presses on the rows of an open drop-down as presses on its options, which the list has taken
/// already: they do not press the drop-down again, which would open the list once more after the choice.
TEST_F(FormValueTest, ARowOfAnOpenDropDownIsPressedOnItsOptionAndClosesTheList) {
  LoadHtml(
      "<select id=drop onchange='status += \" change\"' style='width: 100px; height: 20px'>"
      "<option>x<option onmousedown='status = \"down\"' onmouseup='status += \" up\"'>y</select>");
  Click("drop");
  ASSERT_TRUE(WidgetManager::Get().HasOpenPopup());
  ListboxWidget& rows = *static_cast<DropdownWidget&>(*WidgetManager::Get().GetPopupOwner()).GetList();
  // The row lies in the popup and not in the page, so it has no id to click; its rectangle is
  // turned into screen coordinates instead.
  Click(rows.ToScreen(rows.GetOptionRect(1)).Center());
  Settle();
  // The press on the option overwrites the status and the other handlers append to it, so the text
  // gives the order: down and up on the option first, then the change of the select.
  EXPECT_EQ(ScriptStatus(), "down up change");
  EXPECT_THAT(As<FormValueList>("drop").GetSelectedIndexes(ById("drop")), ElementsAre(1));
  EXPECT_FALSE(WidgetManager::Get().HasOpenPopup());
}

TEST_F(FormValueTest, ADropDownWhoseOptionsAreAllDisabledSelectsNoneButAnswersForItsFirst) {
  LoadHtml(
      "<title>-</title><form><select id=off name=off><option disabled>a<option disabled>b</select>"
      "<select id=late name=late><option disabled>a<option>b</select></form>"
      "<script>document.title = document.getElementById('off').selectedIndex + ',' +"
      " document.getElementById('late').selectedIndex</script>");
  EXPECT_EQ(Title(), "0,1");
  // The two answers differ on purpose. The first option is not selected by its own state, yet the
  // list reports index 0 for it. With false as the last argument CollectValues also gives its
  // value a, though the option is disabled.
  EXPECT_FALSE(FormValueList::OptionSelectedness(*FormValueList::Options(ById("off")).front()));
  EXPECT_THAT(As<FormValueList>("off").GetSelectedIndexes(ById("off")), ElementsAre(0));
  EXPECT_THAT(As<FormValueList>("off").CollectValues(ById("off"), false), ElementsAre(u"a"));
  EXPECT_THAT(As<FormValueList>("late").CollectValues(ById("late"), false), ElementsAre(u"b"));
}

TEST_F(FormValueTest, TheWidgetOfASelectTakesInNewOptions) {
  LoadHtml("<select id=list size=4><option>a<option>b</select>");
  DocumentProfile* profile = Doc().GetProfile();
  auto option =
      HtmlElement::Construct(profile, NamespaceIndex::Html, ElementType::Option, {}, InsertionKind::Secondary);
  option->AppendChild(HtmlElement::ConstructText(u"c", {}, InsertionKind::Secondary));
  // The option already has its text when it goes in. With release the pointer gives up its
  // ownership, as the tree keeps the element from here on.
  option.release()->AppendToAndNotify(DocumentContext(&Doc()), ById("list"));
  Settle();
  const auto& list = static_cast<const ItemListWidget&>(ById("list").GetFormObject()->GetWidget());
  ASSERT_EQ(list.Items().Count(), 3);
  EXPECT_EQ(ToUtf8(list.Items().GetItem(2)->text.GetText()), "c");
}

TEST_F(FormValueTest, TheWidgetOfASelectFollowsRemovedOptionsAndChangedText) {
  LoadHtml("<select id=list size=4><option>a<option>b<option>c</select>");
  Settle();
  // The options are counted anew after each change: once a is removed, options[1] is the former c.
  // So b and z must be left.
  ASSERT_EQ(Doc().GetScripts().RunScriptText(
                u"var s = document.getElementById('list'); s.removeChild(s.options[0]); s.options[1].text = 'z'"),
            STATUS_OK);
  Settle();
  const auto& list = static_cast<const ItemListWidget&>(ById("list").GetFormObject()->GetWidget());
  ASSERT_EQ(list.Items().Count(), 2);
  EXPECT_EQ(ToUtf8(list.Items().GetItem(0)->text.GetText()), "b");
  EXPECT_EQ(ToUtf8(list.Items().GetItem(1)->text.GetText()), "z");
}

TEST_F(FormValueTest, AnOptionThatComesInSelectedTakesTheSelectionOfADropDown) {
  LoadHtml("<select id=drop><option>a<option selected>b</select>");
  DocumentProfile* profile = Doc().GetProfile();
  // The first new option comes in unmarked at index 2, the second marked at index 3. Only the
  // second may take the selection away from b, and the widget has to follow.
  for (const bool selected : {false, true}) {
    auto option =
        HtmlElement::Construct(profile, NamespaceIndex::Html, ElementType::Option, {}, InsertionKind::Secondary);
    if (selected) option->SetAttr(HtmlAttr::Selected, AttrValue::Bool(true));
    option.release()->AppendToAndNotify(DocumentContext(&Doc()), ById("drop"));
  }
  Settle();
  EXPECT_THAT(As<FormValueList>("drop").GetSelectedIndexes(ById("drop")), ElementsAre(3));
  EXPECT_EQ(ToUtf8(ById("drop").GetFormObject()->GetFormWidgetValue()), "3");
}

TEST_F(FormValueTest, ASelectParsedWhileAScriptLoadsShowsItsOptions) {
  // The body is parsed ahead while the script is on its way, and joins the document once the script has run.
  Gate script_on_its_way;
  LoopbackServer server([&](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/")
      return exchange.Respond(
          "<link rel=stylesheet href=style.css><script src=slow.js></script>"
          "<select id=drop><option>first<option selected>second</select>",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/style.css") return exchange.Respond("p { color: green }", "Content-Type: text/css\r\n");
    // The answer for the script waits here until the test opens the gate, which keeps the script
    // on its way while the parser reads ahead.
    script_on_its_way.Pass();
    exchange.Respond("var loaded = true;", "Content-Type: text/javascript\r\n");
  });
  EXPECT_TRUE(Commander().OpenURL(FromUtf8(server.Address())));
  // The gate stays closed until the script has been asked for and the messages that are due have
  // run. If it were opened earlier, the select might be parsed in the ordinary way and the case
  // would not be met.
  EXPECT_TRUE(RunMessagesUntil([&] { return server.WasAskedFor("/slow.js"); }));
  RunDueMessages();
  script_on_its_way.Open();
  WaitUntilLoaded();
  const auto& list = static_cast<const ItemListWidget&>(ById("drop").GetFormObject()->GetWidget());
  ASSERT_EQ(list.Items().Count(), 2);
  EXPECT_EQ(list.Items().GetSelectedIndex(), 1);
  // The width is checked as well, so that the options count in the layout and not only among the
  // widget's items.
  EXPECT_GT(RectOf("drop").width, 40);
}

TEST_F(FormValueTest, OptionsAndTheirGroupsColourTheirRows) {
  LoadHtml(
      "<style>.warm { color: red } optgroup { background: yellow }</style>"
      "<select id=list size=5 style='color: blue'><option>plain<option class=warm>warm"
      "<option style='background: lime'>lime<optgroup label=g><option>grouped</optgroup></select>");
  const auto& items = static_cast<const ItemListWidget&>(ById("list").GetFormObject()->GetWidget()).Items();
  ASSERT_EQ(items.Count(), 4);
  const auto colors = [&](int index) {
    const ListItem& item = *items.GetItem(index);
    return std::pair(item.text_color, item.background_color);
  };
  using Colors = std::pair<std::optional<CssColor>, std::optional<CssColor>>;
  // The list's own colour is no colour of a row's own.
  EXPECT_EQ(colors(0), Colors());
  // The numbers given to FromRgb here have red in the lowest byte: 0x0000FF is the red of the
  // class warm, and 0x00FFFF below is yellow. The pixel checks in these tests have red at the
  // other end, as 0xFF0000.
  EXPECT_EQ(colors(1), Colors(CssColor::FromRgb(0x0000FF), std::nullopt));
  EXPECT_EQ(colors(2), Colors(std::nullopt, CssColor::FromRgb(0x00FF00)));
  // The option in the group has no style of its own; the yellow is that of its optgroup, handed
  // down to the row.
  EXPECT_EQ(colors(3), Colors(std::nullopt, CssColor::FromRgb(0x00FFFF)));
}

TEST_F(FormValueTest, AFieldOffersItsDatalistOrThePersonalInformationAndThePageSeesOnlyWhatIsTaken) {
  // The address has to be in the preferences before the user types, since the email field takes
  // its suggestion from there.
  ASSERT_EQ(CorePrefs::Get().Write(CoreStringPref::PersonalEmail, u"anna@example.org"), STATUS_OK);
  LoadHtml(
      "<input id=city list=cities><datalist id=cities><option value=Turku><option value=Tampere>"
      "<option value=Oslo></datalist><br><input id=mail type=email><br><input id=off autocomplete=off>"
      "<br><input id=pass type=password>");
  Click("city");
  Type("T");
  // Of the three cities Turku and Tampere match the T. The first press of Down goes to Turku and
  // the second to Tampere, which Enter takes into the field.
  PressKey(Key::Down);
  PressKey(Key::Down);
  PressKey(Key::Enter);
  EXPECT_EQ(Text("city"), "Tampere");
  Click("mail");
  Type("an");
  EXPECT_EQ(Text("mail"), "an") << "a suggestion is only offered";
  PressKey(Key::Down);
  PressKey(Key::Enter);
  EXPECT_EQ(Text("mail"), "anna@example.org");
  // Neither field may offer the address: one has turned suggestions off, and the other holds a
  // password. The press of Down leaves the typed text as it is.
  for (const char* id : {"off", "pass"}) {
    Click(id);
    Type("an");
    PressKey(Key::Down);
    EXPECT_EQ(Text(id), "an") << id;
  }
}

// A field that has turned the browser's suggestions off keeps the up and down keys, which a page that offers its own
// suggestions handles; any other field lets them move on to the next field.
TEST_F(FormValueTest, UpAndDownStayInAFieldThatTurnedSuggestionsOff) {
  LoadHtml(
      "<form autocomplete=off><input id=in_off_form></form><input id=off autocomplete=off><input id=plain>"
      "<br><br><input id=below>");
  // The x typed after the press of Down shows where the focus is. The first two fields kept the
  // key and get the x; plain let the focus move on and stays empty. The first one has no attribute
  // of its own and takes the setting from its form.
  for (const char* id : {"in_off_form", "off", "plain"}) {
    Click(id);
    PressKey(Key::Down);
    Type("x");
    EXPECT_EQ(Text(id), std::string_view(id) == "plain" ? "" : "x") << id;
  }
}

TEST_F(FormValueTest, ADatalistOffersOnlyWhatTheFieldWouldAccept) {
  LoadHtml(
      "<input id=mail type=email list=people><datalist id=people><option value=anna><option value=bo@example.org>"
      "</datalist>");
  Click("mail");
  Type("x");
  PressKey(Key::Down);
  PressKey(Key::Enter);
  EXPECT_EQ(Text("mail"), "bo@example.org");
}

TEST_F(FormValueTest, NumbersParseStrictlyAndStepWithinTheirRange) {
  LoadHtml(
      "<input id=huge type=number value=1e400><input id=sci type=number value=1.5e2>"
      "<input id=upper type=number value=1E2><input id=range type=range value=50>"
      "<input id=top type=range value=100><input id=none type=number style='display: none'>");
  // The number 1e400 is too large for a double, and 1E2 is refused for its capital E, so both
  // fields are empty. The form 1.5e2 is accepted and comes back written out as 150.
  EXPECT_EQ(Text("huge"), "");
  EXPECT_EQ(Text("sci"), "150");
  EXPECT_EQ(Text("upper"), "");
  // A text that does not parse is refused, and the value from before stays.
  EXPECT_EQ(SetText("sci", u"abc"), STATUS_ERROR);
  EXPECT_EQ(Text("sci"), "150");
  ASSERT_EQ(Step("range", 1), STATUS_OK);
  EXPECT_EQ(Text("range"), "51");
  // A range without a max attribute ends at 100, so a step up from there is refused instead of
  // being cut off. The field none is empty and has no widget, and it answers with another status.
  EXPECT_EQ(Step("top", 1), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(Step("none", 1), STATUS_NOT_SUPPORTED);
}

TEST_F(FormValueTest, DatesAndTimesStepOnTheirOwnScales) {
  LoadHtml(
      "<div style='display: none'>"
      "<input id=month type=month value=1970-12><input id=early type=month value=1969-01>"
      "<input id=ms type=time value=10:00 step=0.001><input id=any type=time value=10:00 step=any>"
      "<input id=exact type=time value=10:00:00.123><input id=moment type=datetime value=2000-01-01T10:00:00.05Z>"
      "<input id=day type=date value=2000-02-28 step=1.5><input id=fine type=datetime value=2000-01-01T10:00Z step=30>"
      "<input id=local type=datetime-local value=2000-01-01T10:00>"
      "<input id=week type=week value=2004-W53><input id=late type=week value=2000-W03 min=2000-W02></div>");
  // Months carry over into the year in both directions, also before 1970: 1970-12 goes up to
  // 1971-01, and 1969-01 goes down to 1968-12.
  ASSERT_EQ(Step("month", 1), STATUS_OK);
  EXPECT_EQ(Text("month"), "1971-01");
  ASSERT_EQ(Step("early", -1), STATUS_OK);
  EXPECT_EQ(Text("early"), "1968-12");
  // Every millisecond counts, each time.
  ASSERT_EQ(Step("ms", 1), STATUS_OK);
  EXPECT_EQ(Text("ms"), "10:00:00.001");
  ASSERT_EQ(Step("ms", 1), STATUS_OK);
  EXPECT_EQ(Text("ms"), "10:00:00.002");
  // Fractions of a second come back as they were written: .123 in full, and .05 without a zero
  // added at its end.
  EXPECT_EQ(Text("exact"), "10:00:00.123");
  EXPECT_EQ(Text("moment"), "2000-01-01T10:00:00.05Z");
  // With step=any there is no step size to go by, so stepping is not supported.
  EXPECT_EQ(Step("any", 1), STATUS_NOT_SUPPORTED);
  // The step of 1.5 is not used for dates, which go by whole days. One day after 28 February is
  // the 29th, as 2000 is a leap year.
  ASSERT_EQ(Step("day", 1), STATUS_OK);
  EXPECT_EQ(Text("day"), "2000-02-29");
  // The step counts seconds.
  ASSERT_EQ(Step("fine", 1), STATUS_OK);
  EXPECT_EQ(Text("fine"), "2000-01-01T10:00:30Z");
  EXPECT_EQ(Text("local"), "2000-01-01T10:00");
  // The year 2004 has 53 weeks in the ISO calendar, so the step from W53 leads to the first week
  // of 2005, and two steps back from there lead to 2004-W52.
  ASSERT_EQ(Step("week", 1), STATUS_OK);
  EXPECT_EQ(Text("week"), "2005-W01");
  ASSERT_EQ(Step("week", -2), STATUS_OK);
  EXPECT_EQ(Text("week"), "2004-W52");
  // The first step down lands on the min itself, which is allowed. The next one would pass it and
  // is refused.
  ASSERT_EQ(Step("late", -1), STATUS_OK);
  EXPECT_EQ(Text("late"), "2000-W02");
  EXPECT_EQ(Step("late", -1), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(SetText("day", u"2000-13-01"), STATUS_ERROR);
}

TEST_F(FormValueTest, AnOutputRemembersItsFirstContentAsItsDefault) {
  LoadHtml("<form id=form><output id=out>5</output></form>");
  auto& output = As<FormValueOutput>("out");
  // Despite its name this call changes the text that the output shows. The default that GetDefault
  // returns and a reset puts back is still the first content, 5.
  output.SetDefault(ById("out"), &Doc(), u"7");
  EXPECT_EQ(Text("out"), "7");
  EXPECT_EQ(ToUtf8(output.GetDefault(ById("out"))), "5");
  FormReset(Doc(), ById("form"));
  EXPECT_EQ(Text("out"), "5");
  EXPECT_EQ(SetText("out", u"ignored"), STATUS_OK);
  EXPECT_EQ(ToUtf8(output.GetDefault(ById("out"))), "5");
}

TEST_F(FormValueTest, AScriptReadsAndSetsTheDefaultOfAnOutput) {
  LoadHtml("<form id=form><output id=out>5</output></form><script>var o = document.getElementById('out');</script>");
  ASSERT_EQ(Commander().ExecuteScript(u"o.value = '7'; var kept = o.defaultValue; document.getElementById('form')"
                                      u".reset(); status = [kept, o.value, o.defaultValue].join()"),
            STATUS_OK);
  // Before the script has written a status, the dash is read, so the wait ends once something else
  // is there.
  ASSERT_TRUE(RunMessagesUntil([&] { return ScriptStatus() != "-"; }));
  EXPECT_EQ(ScriptStatus(), "5,5,5") << "the first content, put back by a reset";
  // A default that the script sets takes over from the first content, so the reset now gives d and
  // not 5.
  ASSERT_EQ(Commander().ExecuteScript(u"o.defaultValue = 'd'; o.value = '8'; document.getElementById('form').reset();"
                                      u" status = o.value"),
            STATUS_OK);
  ASSERT_TRUE(RunMessagesUntil([&] { return ScriptStatus() != "5,5,5"; }));
  EXPECT_EQ(ScriptStatus(), "d");
}

// A script inside an OUTPUT runs before the rest of it counts: the parser may have read on, but what it read ahead
// joins the document only once the script has finished.
TEST_F(FormValueTest, AnOutputStillBeingParsedHasNoDefaultAndOnlyItsParsedText) {
  LoadHtml(
      "<title>-</title><form><output id=out>5<script>var o = document.getElementById('out');"
      "document.title = '[' + o.defaultValue + '|' + o.value + ']'</script>6</output></form>");
  // While the script runs, the output has its 5 but no default, so nothing comes before the bar.
  // Once the element is complete, the default is its whole text, 56; the script inside adds
  // nothing to it.
  EXPECT_EQ(Title(), "[|5]");
  EXPECT_EQ(ToUtf8(As<FormValueOutput>("out").GetDefault(ById("out"))), "56");
}

TEST_F(FormValueTest, AResetPutsBackTheMarkupsValues) {
  LoadHtml(
      "<form id=form><input id=text value=t><input id=box type=checkbox checked><input id=file type=file>"
      "<textarea id=area>x</textarea></form>");
  ASSERT_TRUE(IsOk(SetText("text", u"changed")));
  ASSERT_TRUE(IsOk(SetText("area", u"changed")));
  As<FormValueRadioCheck>("box").SetChecked(ById("box"), false, &Doc());
  // Each control has its own source for the reset: the value attribute, the checked attribute or
  // the content. The file input has none and stays empty.
  FormReset(Doc(), ById("form"));
  EXPECT_EQ(Text("text"), "t");
  EXPECT_EQ(Text("area"), "x");
  EXPECT_TRUE(As<FormValueRadioCheck>("box").IsChecked(ById("box")));
  EXPECT_EQ(Text("file"), "");
}

TEST_F(FormValueTest, FormPseudoClassesFollowTheTypes) {
  constexpr uint32_t kReadOnly = 0x80000, kReadWrite = 0x100000, kEnabled = 0x200000, kDisabled = 0x400000;
  constexpr uint32_t kRequired = 0x20000, kOptional = 0x40000, kChecked = 0x800000;
  LoadHtml(
      "<input id=date type=date readonly><input id=range type=range readonly><output id=out>o</output>"
      "<input id=box type=checkbox checked disabled required>");
  // A date can be read-only, but for a range the attribute does not count here, and it still
  // reports read-write.
  EXPECT_TRUE(HasState("date", kReadOnly));
  EXPECT_TRUE(HasState("range", kReadWrite));
  // An output takes part in neither pair of states, so both flags of each pair must be off, not
  // just one.
  EXPECT_FALSE(HasState("out", kEnabled) || HasState("out", kDisabled));
  EXPECT_FALSE(HasState("out", kRequired) || HasState("out", kOptional));
  EXPECT_TRUE(HasState("box", kChecked) && HasState("box", kDisabled) && HasState("box", kRequired));
}

// Read-only locks a slider as it locks a field, whether the page gives it at once or later; it leaves a check box free.
TEST_F(FormValueTest, AReadOnlySetLaterLocksWhatOneGivenAtOnceLocks) {
  LoadHtml(
      "<input id=fixed type=range value=50 readonly><input id=range type=range value=50><input id=field value=a>"
      "<input id=box type=checkbox>"
      "<button id=b onclick=\"document.getElementById('range').readOnly = true;"
      "  document.getElementById('field').readOnly = true; document.getElementById('box').readOnly = "
      "true\">b</button>");
  Click("b");
  Settle();
  // The lock is tried out with a key, because the flags do not show it: a range with readonly
  // reports read-write. An unlocked slider would go from 50 to 51.
  for (const char* id : {"fixed", "range"}) {
    ById(id).GetFormObject()->SetFocus(FocusReason::Keyboard);
    PressKey(Key::Right);
    EXPECT_EQ(Text(id), "50") << id;
  }
  EXPECT_TRUE(ById("field").GetFormObject()->GetWidget().IsReadOnly());
  // A read-only check box still takes a click, unlike the slider and the field.
  Click("box");
  EXPECT_TRUE(As<FormValueRadioCheck>("box").IsChecked(ById("box")));
}

// The label of a BUTTON is its content, which takes the grey of a disabled control from the style sheet.
TEST_F(FormValueTest, ADisabledButtonGreysItsLabelUnlessThePageColoursIt) {
  // The element has no content, so its border of 4 pixels closes to a solid square of 8 by 8 in
  // the text colour. Its middle gives the colour of the label without depending on the shape of
  // letters.
  const std::string mark = "<i style='display: inline-block; border: 4px solid'></i>";
  LoadHtml("<button id=off disabled>" + mark + "</button><button id=on>" + mark +
           "</button><button id=red style='color: red' disabled>" + mark + "</button>");
  constexpr uint32_t kGrey = 0xAAAAAA;
  EXPECT_EQ(PixelAt(CenterOf("off")), kGrey);
  EXPECT_EQ(PixelAt(CenterOf("on")), 0x000000u);
  EXPECT_EQ(PixelAt(CenterOf("red")), 0xFF0000u);
  // The value is empty, but the attribute is there, and that alone disables the button.
  SetAttribute("on", u"disabled", u"");
  Settle();
  EXPECT_EQ(PixelAt(CenterOf("on")), kGrey);
}

// A page relabels its buttons after a click; each button shows the new label at once, in a box that fits it. A
// button that loses its value attribute shows its type's own label.
TEST_F(FormValueTest, AButtonShowsTheLabelAScriptGivesIt) {
  LoadHtml(
      "<body style='margin: 0'>"
      "<input id=plain type=button value=Go onclick=\"this.value='Yes, delete it for good'; "
      "document.getElementById('send').value='Sending it now'; "
      "document.getElementById('more').textContent='Loading the rest'; "
      "document.getElementById('clear').removeAttribute('value')\"><br>"
      "<input id=send type=submit value=Send><br><button id=more>Load</button><br>"
      "<input id=clear type=reset value=Clear><input id=bare type=reset>");
  const auto label = [&](std::string_view id) {
    return ToUtf8(static_cast<const ButtonWidget&>(ById(id).GetFormObject()->GetWidget()).GetText());
  };
  // Ink is the number of pixels that differ from the ground of the button, which is sampled two
  // pixels in from the left edge at half height. More text gives more ink, so it shows that the
  // new label is painted and not only stored.
  const auto ink = [&](std::string_view id) {
    const Rect rect = RectOf(id);
    return rect.width * rect.height - CountPixels(rect, PixelAt({rect.x + 2, rect.y + rect.height / 2}));
  };
  // These sizes are taken before the click, as the handler relabels all of the buttons at once.
  const int plain_width = RectOf("plain").width, send_width = RectOf("send").width, more_width = RectOf("more").width;
  const int plain_ink = ink("plain"), send_ink = ink("send"), more_ink = ink("more");
  Click("plain");
  Settle();
  EXPECT_EQ(label("plain"), "Yes, delete it for good");
  EXPECT_EQ(label("send"), "Sending it now");
  // The button has lost its value attribute, so it must look like bare, which never had one.
  // Comparing the two keeps the wording of the label out of the test.
  EXPECT_EQ(label("clear"), label("bare"));
  EXPECT_GT(RectOf("plain").width, plain_width);
  EXPECT_GT(RectOf("send").width, send_width);
  EXPECT_GT(RectOf("more").width, more_width);
  // The old label Go has 2 characters and the new one 23, so the ink must more than double even
  // though the letters differ.
  EXPECT_GT(ink("plain"), plain_ink * 2);
  EXPECT_GT(ink("send"), send_ink * 2);
  EXPECT_GT(ink("more"), more_ink * 2);
}

TEST_F(FormValueTest, TheUserChecksABoxAndTypesIntoAField) {
  LoadHtml("<input id=box type=checkbox><br><input id=field><br><input id=radio type=radio name=r>");
  Click("box");
  EXPECT_TRUE(As<FormValueRadioCheck>("box").IsChecked(ById("box")));
  EXPECT_TRUE(ValueOf("box").IsChangedByUser());
  Click("box");
  EXPECT_FALSE(As<FormValueRadioCheck>("box").IsChecked(ById("box")));
  Click("radio");
  EXPECT_TRUE(As<FormValueRadioCheck>("radio").IsChecked(ById("radio")));
  Click("field");
  Type("typed");
  EXPECT_EQ(Text("field"), "typed");
}

TEST_F(FormValueTest, AFieldIsAsWideAsTheCharactersOfItsSize) {
  LoadHtml("<input id=one size=1><br><input id=ten size=10>");
  const Widget& widget = ById("one").GetFormObject()->GetWidget();
  // Taking the difference of the two fields cancels their frame and padding. Size 1 counts one W,
  // and size 10 counts two and eight average characters, so one W and eight averages are left.
  const int wide = TextWidthOf(widget, u"W");
  // One wide character; then two wide ones and eight of average width.
  EXPECT_EQ(RectOf("ten").width - RectOf("one").width, 8 * AverageCharWidthOf(widget) + wide);
  EXPECT_GE(RectOf("one").width, wide);
}

// A page's button is its label, its frame and the padding that the page gives it.
TEST_F(FormValueTest, AButtonIsAsWideAsItsLabelFrameAndPadding) {
  LoadHtml(
      "<body style='margin: 0'><input id=bare type=submit value=Go style='padding: 0'><br>"
      "<input id=padded type=submit value=Go style='padding: 0 30px'>");
  const auto& widget = static_cast<const ButtonWidget&>(ById("bare").GetFormObject()->GetWidget());
  // Without padding, the 4 pixels beside the label are the frame, two on the left and two on the
  // right. The other button adds 30 on either side, which makes 60.
  EXPECT_EQ(RectOf("bare").width, TextWidthOf(widget, widget.GetText()) + 4);
  EXPECT_EQ(RectOf("padded").width - RectOf("bare").width, 60);
}

// A file input is its button, its characters and a little room, in its frame and the paddings that the page gives.
TEST_F(FormValueTest, AFileInputIsItsButtonCharactersFrameAndPadding) {
  LoadHtml(
      "<body style='margin: 0'><input id=bare type=file size=10 style='padding: 0'><br>"
      "<input id=padded type=file size=10 style='padding: 7px 30px 5px 20px'>");
  auto& chooser = static_cast<FileChooserWidget&>(ById("bare").GetFormObject()->GetWidget());
  // Here 6 is the room beside the characters and 4 the frame of both sides. The padded input is
  // wider by 20 + 30 = 50 and higher by 7 + 5 = 12.
  EXPECT_EQ(RectOf("bare").width, chooser.GetButtonWidth() + 10 * AverageCharWidthOf(chooser) + 6 + 4);
  EXPECT_EQ(RectOf("bare").height, LineHeightOf(chooser) + 4);
  EXPECT_EQ(RectOf("padded").width - RectOf("bare").width, 50);
  EXPECT_EQ(RectOf("padded").height - RectOf("bare").height, 12);
}

TEST_F(FormValueTest, AFieldWithoutASizeTakesTheWidthOfItsType) {
  LoadHtml(
      "<input id=text><br><input id=text20 size=20><br><input id=password type=password><br>"
      "<input id=email type=email><br><input id=email30 type=email size=30><br><input id=url type=url><br>"
      "<input id=url35 type=url size=35><br><input id=zero size=0>");
  // Each field without a size is compared with one that has it written out: 20 for text and
  // password, 30 for email and 35 for url. A size of 0 counts as none and gives 20 too.
  EXPECT_EQ(RectOf("text").width, RectOf("text20").width);
  EXPECT_EQ(RectOf("password").width, RectOf("text20").width);
  EXPECT_EQ(RectOf("email").width, RectOf("email30").width);
  EXPECT_EQ(RectOf("url").width, RectOf("url35").width);
  EXPECT_EQ(RectOf("zero").width, RectOf("text20").width);
}

TEST_F(FormValueTest, AControlTakesTheIndentTransformAndPaddingOfItsStyle) {
  LoadHtml(
      "<input id=upper style='text-indent: 12px; text-transform: uppercase; padding: 1px 2px 3px 4px'>"
      "<textarea id=lower style='text-transform: lowercase'></textarea><input id=plain>");
  const Widget& upper = ById("upper").GetFormObject()->GetWidget();
  EXPECT_EQ(upper.GetTextIndent(), 12);
  EXPECT_EQ(upper.GetTextStyle().transform, WidgetTextTransform::Uppercase);
  // The style lists top, right, bottom, left as 1, 2, 3, 4. The widget's edges begin with the left
  // one, so the same padding reads 4, 1, 2, 3.
  EXPECT_EQ(upper.GetPadding(), (WidgetEdges{4, 1, 2, 3}));
  EXPECT_EQ(ById("lower").GetFormObject()->GetWidget().GetTextStyle().transform, WidgetTextTransform::Lowercase);
  const Widget& plain = ById("plain").GetFormObject()->GetWidget();
  EXPECT_EQ(plain.GetTextIndent(), 0);
  EXPECT_EQ(plain.GetTextStyle().transform, WidgetTextTransform::None);
}

TEST_F(FormValueTest, TheKeysCheckARadioButtonAndTheChangeIsReported) {
  LoadHtml("<input id=a type=radio name=r checked><input id=b type=radio name=r>");
  ById("b").GetFormObject()->SetFocus(FocusReason::Keyboard);
  PressKey(Key::Space);
  EXPECT_TRUE(As<FormValueRadioCheck>("b").IsChecked(ById("b")));
  EXPECT_FALSE(As<FormValueRadioCheck>("a").IsChecked(ById("a")));
  // A check made by a key counts as the user's change, just like one made by a click.
  EXPECT_TRUE(ValueOf("b").IsChangedByUser());
}

TEST_F(FormValueTest, TheArrowKeysMoveThroughTheRadiosOfOneGroup) {
  LoadHtml(
      "<form><input id=a type=radio name=r checked><input id=other type=radio name=s>"
      "<input id=b type=radio name=R></form><form><input id=c type=radio name=r></form>");
  Click("a");
  // The key passes over other, which lies between but has another name, and stops at b, since r
  // and R are one name.
  PressKey(Key::Right);
  EXPECT_TRUE(As<FormValueRadioCheck>("b").IsChecked(ById("b")));
  EXPECT_FALSE(As<FormValueRadioCheck>("a").IsChecked(ById("a")));
  EXPECT_FALSE(As<FormValueRadioCheck>("other").IsChecked(ById("other")));
  // The last of its form has no next one: the radio of the other form stays as it was.
  PressKey(Key::Right);
  EXPECT_TRUE(As<FormValueRadioCheck>("b").IsChecked(ById("b")));
  EXPECT_FALSE(As<FormValueRadioCheck>("c").IsChecked(ById("c")));
}

TEST_F(FormValueTest, TheFocusedControlDecidesTheDefaultButton) {
  LoadHtml(
      "<form><input id=field><input id=push type=button value=Push><input id=send type=submit value=Send>"
      "<input id=other type=submit value=Other></form>");
  const DocumentFormMarks& marks = Doc().GetForms().GetMarks();
  Click("field");
  // The button push comes first in the form but submits nothing, so the default is send, the first
  // one of type submit.
  EXPECT_EQ(marks.default_button, &ById("send"));
  EXPECT_TRUE(ById("send").GetFormObject()->GetWidget().IsDefaultButton() ||
              static_cast<ButtonWidget&>(ById("send").GetFormObject()->GetWidget()).HasDefaultLook());
  ById("other").GetFormObject()->SetFocus(FocusReason::Keyboard);
  // A submit button that has the focus is the default itself, and send has to give up the look.
  // Once the focus is back in the field, send is the default again.
  EXPECT_EQ(marks.default_button, &ById("other"));
  EXPECT_FALSE(static_cast<ButtonWidget&>(ById("send").GetFormObject()->GetWidget()).HasDefaultLook());
  ById("field").GetFormObject()->SetFocus(FocusReason::Keyboard);
  EXPECT_EQ(marks.default_button, &ById("send"));
}

TEST_F(FormValueTest, AFocusedFieldTellsTheInputMethodWhatKindOfTextItsPageWants) {
  // The object is passed to nothing: creating it is enough for the engine to call it. It must
  // therefore exist before the first field gets the focus.
  struct : InputMethodBridge {
    bool OpenInputWindow(DisplayWindow&, const InputMethodSession& session) override {
      styles.push_back(ToUtf8(session.input_style));
      return true;
    }
    void MoveInputWindow(DisplayWindow&, const Rect&) override {}
    void CloseInputWindow(DisplayWindow&, bool) override {}
    std::vector<std::string> styles;
  } input_method;
  // A text area reads only the older pages' attribute.
  LoadHtml(
      "<input id=digits inputmode=numeric istyle=3><input id=old ISTYLE=4><textarea id=plain></textarea>"
      "<textarea id=area inputmode=numeric istyle=2></textarea><textarea id=new inputmode=numeric></textarea>");
  for (const char* id : {"digits", "old", "plain", "area", "new"})
    ById(id).GetFormObject()->SetFocus(FocusReason::Keyboard);
  // One style is noted for each field, in the order of the focus. For digits inputmode wins over
  // istyle, while the text area with both gives its istyle, 2. The last area has only inputmode
  // and so gives an empty text.
  EXPECT_THAT(input_method.styles, ElementsAre("numeric", "4", "", "2", ""));
}

TEST_F(FormValueTest, APressOnATextAreasScrollbarScrollsWithoutFocusingIt) {
  std::string lines;
  // Forty lines in an area of 8 rows leave enough hidden text for the scrollbar to move through.
  for (int i = 0; i < 40; ++i) lines += "line\n";
  LoadHtml("<textarea id=t rows=8 cols=20>" + lines + "</textarea>");
  FormObject& area = *ById("t").GetFormObject();
  // The focus may be on the area itself or on something inside it, so both are asked.
  const auto focused = [&] { return area.IsFocused() || area.HasFocusedDescendant(); };
  const Rect box = RectOf("t");
  // Low on the scrollbar's track, below its knob, which is no shorter than the skin's smallest.
  const Point track{box.Right() - 6, box.Bottom() - 20};
  PressPointer(track);
  ReleasePointer(track);
  EXPECT_FALSE(focused());
  EXPECT_GT(area.GetScrollPosition().y, 0);
  Click("t");
  EXPECT_TRUE(focused());
}

TEST_F(FormValueTest, ATextAreaShowsItsScrollbarAgainOnceItsOverflowIsNoLongerHidden) {
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "line\n";
  LoadHtml("<textarea id=t rows=8 cols=20 style='overflow: hidden'>" + lines +
           "</textarea><button id=b onclick=\"document.getElementById('t').style.overflow = 'auto'\">b</button>");
  const Rect box = RectOf("t");
  // The point is worked out once and used before and after the change, so the area must keep its
  // place and size when its overflow changes.
  const Point track{box.Right() - 6, box.Bottom() - 20};
  const auto press_track = [&] {
    PressPointer(track);
    ReleasePointer(track);
    return ById("t").GetFormObject()->GetScrollPosition().y;
  };
  // With the overflow hidden no scrollbar lies under the point, so the same press that scrolls
  // later leaves the text at 0.
  EXPECT_EQ(press_track(), 0);
  Click("b");
  Settle();
  EXPECT_GT(press_track(), 0);
}

TEST_F(FormValueTest, ADefaultButtonWithThePagesBorderIsOutlined) {
  LoadHtml(
      "<body style='background: white'><form><input id=field>"
      "<input id=send type=submit value=Send style='border: 4px solid #00ff00; background: white'></form>");
  const auto outlined = [&] {
    Settle();
    const Rect button = RectOf("send");
    // The outline is black, which reads as 0, and lies on the outermost pixels of the button. The
    // samples are taken in the middle of the left edge and of the last row, at Bottom() - 1.
    return PixelAt({button.x, button.Center().y}) == 0 && PixelAt({button.Center().x, button.Bottom() - 1}) == 0;
  };
  EXPECT_FALSE(outlined());
  // The focus in the field makes send the default button of the form, and the outline comes with
  // that.
  Click("field");
  EXPECT_TRUE(outlined());
  // One pixel further in the green is seen again, so on this side the outline covers one of the
  // border's 4 pixels.
  EXPECT_EQ(PixelAt({RectOf("send").x + 1, RectOf("send").Center().y}), 0x00FF00u) << "the border stays inside";
}

TEST_F(FormValueTest, ABorderOfNoWidthTakesAFieldsFrameButNotACheckboxs) {
  LoadHtml(
      "<body style='background: white'><input id=framed><br><input id=bare style='border-width: 0'><br>"
      "<input id=box type=checkbox><input id=flat type=checkbox style='border-left-width: 0'>");
  Settle();
  const auto left_edge = [&](const char* id) { return PixelAt({RectOf(id).x, RectOf(id).Center().y}); };
  // The ground of the page is white, so another colour at the left edge is the frame of the field,
  // and white means that it is gone.
  EXPECT_NE(left_edge("framed"), 0xFFFFFFu);
  EXPECT_EQ(left_edge("bare"), 0xFFFFFFu);
  // The two check boxes are compared with each other, so the test does not depend on the colour
  // that their edge has.
  EXPECT_EQ(left_edge("flat"), left_edge("box"));
}

// A form that a script resets has told its controls and itself of the change before the script goes on, whether or
// not the page listens for the reset itself; the user's typing tells the form too.
TEST_F(FormValueTest, AResetByAScriptSendsFormchangeBeforeTheScriptGoesOn) {
  for (const std::string reset_handler : {"", " onreset=\"log.push('reset')\""}) {
    LoadHtml(
        "<title>-</title><form id=f" + reset_handler +
        " onformchange=\"log.push('form')\"><input id=a name=a value=1 onformchange=\"log.push('a')\"></form>"
        "<script>var log = []; var a = document.getElementById('a'); a.value = 'x';"
        "document.getElementById('f').reset(); log.push('after ' + a.value); document.title = log.join()</script>");
    // The control hears of the change first, then the form, and only then does the script add its
    // own entry, with the value already back at 1. The entry of the reset handler, where there is
    // one, comes before them all.
    EXPECT_EQ(Title(), (reset_handler.empty() ? "" : "reset,") + std::string("a,form,after 1")) << reset_handler;
  }
  LoadHtml(
      "<title>-</title><form onforminput=\"document.title = 'typed ' + this.elements[0].value\"><input id=a name=a>"
      "</form>");
  // Typing reaches the form as forminput. Its handler reads the field, so the title is right only
  // if the value has been taken over before the event is sent.
  Click("a");
  Type("z");
  EXPECT_TRUE(RunMessagesUntil([&] { return Title() == "typed z"; }));
}

TEST_F(FormValueTest, AWmlDeckGoesOnOnlyWhenItsInputsFitTheirFormats) {
  LoadHtml(
      "<?xml version='1.0'?><wml><card id='c'><p><input id='good' name='g' format='NNN' value='123'/>"
      "<input id='bad' name='b' format='NNN' value='12a'/></p></card></wml>",
      "wml");
  // The format NNN takes three digits. The value 123 fits and becomes the text of the field, while
  // 12a is left out.
  EXPECT_EQ(Text("good"), "123");
  // The value attribute does not fit, and an empty text does not either.
  EXPECT_EQ(Text("bad"), "");
  EXPECT_FALSE(WmlCheckAllInputs(Doc()));
  // A text set from code is not held back by the format, so the check of the deck has to refuse
  // it. The other input fits already, so 456 is enough to let the whole deck pass.
  ASSERT_TRUE(IsOk(SetText("bad", u"12a")));
  EXPECT_FALSE(WmlCheckAllInputs(Doc()));
  ASSERT_TRUE(IsOk(SetText("bad", u"456")));
  EXPECT_TRUE(WmlCheckAllInputs(Doc()));
}

TEST_F(FormValueTest, AWmlFieldLeftWithATextItsMaskRefusesSaysSo) {
  LoadHtml(
      "<?xml version='1.0'?><wml><card id='c'><p><input id='other' name='other'/><br/>"
      "<input id='code' name='code' format='NNN'/></p></card></wml>",
      "wml");
  // The negative inset widens the rectangle by 4 pixels on each side, so red drawn just outside
  // the field counts as well.
  const auto red = [&] { return CountPixels(RectOf("code").Inset(-4), 0xFF0000); };
  Click("code");
  Type("12");
  // The field is left with 12, one digit short of its format, and this brings up the red.
  Click("other");
  EXPECT_TRUE(RunMessagesUntil([&] { return Settle(), red() > 0; }));
  // The field has kept its 12, and the 3 typed now makes it 123. Left with a text that fits, it
  // hands the text on to the variable of its name.
  Click("code");
  Type("3");
  Click("other");
  EXPECT_TRUE(RunMessagesUntil([&] { return Doc().GetWmlContext()->GetVariable(u"code") == u"123"; }));
}

}  // namespace
}  // namespace torvi
