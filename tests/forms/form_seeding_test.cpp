/*
 * Checks the `data` attribute that fills lists and forms from XML, and the form that takes its
 * values from the reply to its own submission. Seeds written as data: addresses sit in the markup
 * and need no server; a script can set the same attribute later, and the seed is then applied
 * while messages run. A seed of the wrong type, shape or server leaves the control as it was.
 */
#include <gmock/gmock.h>

#include "document/html_element.h"
#include "document/tree/element_range.h"
#include "forms/form_values.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

using testing::ElementsAre;

constexpr std::string_view kOptions =
    "data:application/xml,<select xmlns='http://www.w3.org/1999/xhtml'><option>one</option><option>two</option>"
    "</select>";

class FormSeedingTest : public PageTest {
 protected:
  WideString ValueOf(std::string_view id) { return ById(id).GetFormValue()->GetValueText(ById(id)); }
  // Gives the texts of the options below the element in document order, whether they came from the
  // markup or from a seed.
  std::vector<std::string> Options(std::string_view id) {
    std::vector<std::string> texts;
    for (const HtmlElement& each : ActualSubtree(ById(id)))
      if (each.IsMatchingType(ElementType::Option)) texts.push_back(ToUtf8(each.GetNormalizedText()));
    return texts;
  }
};

TEST_F(FormSeedingTest, AListTakesItsOptionsFromItsData) {
  LoadHtml("<select id=s data=\"" + std::string(kOptions) + "\"><option>old</option></select>");
  EXPECT_THAT(Options("s"), ElementsAre("one", "two"));
}

// The type attribute on the root of the reply, not on the page's own list, asks for the new
// options to be added behind the old ones.
TEST_F(FormSeedingTest, AnIncrementalListKeepsItsOptions) {
  LoadHtml(
      "<select id=s data=\"data:application/xml,<select xmlns='http://www.w3.org/1999/xhtml' type='incremental'>"
      "<option>new</option></select>\"><option>old</option></select>");
  EXPECT_THAT(Options("s"), ElementsAre("old", "new"));
}

TEST_F(FormSeedingTest, OnlyXmlIsApplied) {
  LoadHtml("<select id=s data=\"data:text/html,<select><option>html</option></select>\"><option>old</option></select>");
  EXPECT_THAT(Options("s"), ElementsAre("old"));
}

constexpr std::string_view kSubmission = "<submission xmlns='uuid:d10e4fd6-2c01-49e8-8f9d-0ab964387e32'>";

TEST_F(FormSeedingTest, AFormTakesItsValuesFromItsData) {
  // A field without an index goes to the first control of its name, so the reply need not follow
  // the order of the controls: here index 1 comes first.
  LoadHtml("<form data=\"data:application/xml," + std::string(kSubmission) +
           "<field name='a' index='1'>second</field><field name='a'>first</field>"
           "<field name='f'>\\My Documents\\secret.txt</field></submission>\">"
           "<input id=a0 name=a><input id=a1 name=a><input id=f type=file name=f></form>");
  EXPECT_EQ(ValueOf("a0"), u"first");
  EXPECT_EQ(ValueOf("a1"), u"second");
  // A file input is never filled in.
  EXPECT_EQ(ValueOf("f"), u"");
}

// The field sits in a group instead of directly under the root, so it is not applied and `old`
// stays.
TEST_F(FormSeedingTest, AReplyOfTheWrongShapeChangesNothing) {
  LoadHtml("<form data=\"data:application/xml," + std::string(kSubmission) +
           "<group><field name='a'>nested</field></group></submission>\"><input id=a name=a value=old></form>");
  EXPECT_EQ(ValueOf("a"), u"old");
}

TEST_F(FormSeedingTest, DataThatAScriptGivesFillsTheFormOrListAgain) {
  LoadHtml("<form id=form data=\"data:application/xml," + std::string(kSubmission) +
           "<field name='a'>parsed</field></submission>\"><input id=a name=a></form>"
           "<select id=s><option>old</option></select><datalist id=d></datalist>"
           "<script>var s = document.getElementById('s'), d = document.getElementById('d');"
           " status = [typeof s.data, s.data, d.data].join();</script>");
  ASSERT_EQ(ValueOf("a"), u"parsed");
  // Without the attribute the property is an empty string and not undefined, hence the type name
  // followed by two empty parts.
  EXPECT_EQ(ScriptStatus(), "string,,");
  ASSERT_EQ(Commander().ExecuteScript(
                u"s.data = \"" + FromUtf8(kOptions) +
                u"\"; d.data = s.data;"
                u" document.getElementById('form').data = \"data:application/xml," +
                FromUtf8(kSubmission) +
                u"<field name='a'>scripted</field></submission>\"; status = s.getAttribute('data') == s.data"),
            STATUS_OK);
  // The script only sets the attributes; the values arrive while messages run.
  ASSERT_TRUE(RunMessagesUntil([&] { return ValueOf("a") == u"scripted"; }));
  EXPECT_THAT(Options("s"), ElementsAre("one", "two"));
  EXPECT_THAT(Options("d"), ElementsAre("one", "two"));
  EXPECT_EQ(ScriptStatus(), "true");
}

TEST_F(FormSeedingTest, ShownSuggestionsOfTheFocusedFieldTakeTheNewOptions) {
  LoadHtml("<input id=city list=d><datalist id=d><option value=Turku></datalist>");
  Click("city");
  Type("T");
  ASSERT_EQ(Commander().ExecuteScript(u"document.getElementById('d').data = \"data:application/xml,"
                                      u"<datalist xmlns='http://www.w3.org/1999/xhtml'><option>Tampere</option>"
                                      u"</datalist>\""),
            STATUS_OK);
  ASSERT_TRUE(RunMessagesUntil([&] { return Options("d") == std::vector<std::string>{"Tampere"}; }));
  // Down takes the first suggestion shown. Had the open list kept its old options, this would pick
  // Turku.
  PressKey(Key::Down);
  PressKey(Key::Enter);
  EXPECT_EQ(ValueOf("city"), u"Tampere");
}

TEST_F(FormSeedingTest, AReplaceValuesSubmissionFillsTheFormFromItsReply) {
  LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/form")
      return exchange.Respond(
          "<form action='/values' replace=values><input id=a name=a value=old>"
          "<input type=submit id=go></form>",
          "Content-Type: text/html\r\n");
    exchange.Respond(std::string(kSubmission) + "<field name='a'>new</field></submission>",
                     "Content-Type: application/xml\r\n");
  });
  LoadUrl(server.Address("/form"));
  // The address must stay the same, as the reply fills the form and does not replace the page.
  const std::string address = Address();
  Click("go");
  ASSERT_TRUE(RunMessagesUntil([&] { return ValueOf("a") == u"new"; }));
  EXPECT_EQ(Address(), address);
}

TEST_F(FormSeedingTest, ASeedFromAnotherServerIsNeverLoaded) {
  LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    // The reply is the markup of kOptions, cut from its first `<` so that the data: prefix is
    // gone. As a seed it would be usable, so the list stays untouched only because of where it
    // comes from.
    exchange.Respond(std::string(kOptions.substr(kOptions.find('<'))), "Content-Type: application/xml\r\n");
  });
  LoadHtml("<select id=s data='" + server.Address("/seed") + "'><option>old</option></select>");
  EXPECT_THAT(Options("s"), ElementsAre("old"));
  EXPECT_EQ(server.Requests().size(), 0u);
}

}  // namespace
}  // namespace torvi
