/*
 * Loads forms from a loopback server, clicks their submit button and checks whether a request for
 * /submit reaches the server. Serve stores the markup and then loads /form; the server's handler
 * gives that markup back for this one path and a small done page for the rest. Tests that expect a
 * submit poll Submitted, since the request comes in while messages run. The last three tests
 * submit nothing: they compare the flags and messages that the validation functions give for the
 * controls of a page.
 */
#include <gmock/gmock.h>

#include "forms/document_forms.h"
#include "forms/form_values.h"
#include "forms/validation/form_validation.h"
#include "layout/interaction/html_document.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

using enum Validity;

/// Forms on a page from a server, which counts what is submitted to it.
class FormValidationSubmitTest : public PageTest {
 protected:
  void Serve(const std::string& markup) {
    // The markup is stored first, because the handler reads page_ when the request for /form comes
    // in.
    page_ = markup;
    LoadUrl(server_.Address("/form"));
  }
  int Submitted() const {
    // The prefix also takes a path such as /submit?name=x, should the query be part of it.
    return static_cast<int>(std::ranges::count_if(
        server_.Requests(), [](const auto& exchange) { return exchange.Path().starts_with("/submit"); }));
  }
  ValidityFlags ValidityOf(std::string_view id) { return FormGetValidity(&Doc(), ById(id)); }

  std::string page_;
  // The handler reads page_ on each request, so it serves what Serve was given last. page_ is
  // declared before server_ and so outlives it, as members are destroyed in reverse order.
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(exchange.Path() == "/form" ? page_ : "<p id=done>", "Content-Type: text/html\r\n");
  }};
};

TEST_F(FormValidationSubmitTest, AnInvalidControlStopsTheSubmitAndGetsTheFocus) {
  Serve(
      "<form action='/submit'><input id=ok name=ok value=1><input id=need name=need required>"
      "<input id=later name=later required><input type=submit id=go></form>");
  EXPECT_EQ(ValidityOf("need"), ValidityFlags(ValueMissing));
  // The message is shown in a bubble with a red frame.
  EXPECT_EQ(CountPixels({0, 0, 800, 600}, 0xFF0000), 0);
  Click("go");
  Settle();
  EXPECT_GT(CountPixels({0, 0, 800, 600}, 0xFF0000), 100);
  EXPECT_EQ(Submitted(), 0);
  // Only the first invalid control takes the focus and shows its message.
  EXPECT_EQ(Doc().GetHtmlDocument()->GetCurrentElement(), &ById("need"));
  EXPECT_FALSE(Doc().GetForms().GetMarks().validation_message_armed);

  // Both empty required fields are filled, so the same button now submits; the refusal before must
  // leave nothing behind that blocks it.
  Click("need");
  Type("x");
  Click("later");
  Type("y");
  Click("go");
  ASSERT_TRUE(RunMessagesUntil([&] { return Submitted() == 1; }));
}

TEST_F(FormValidationSubmitTest, ARefusedControlFlashesItsBorderAndKeepsItsInside) {
  Serve(
      "<form action='/submit'><input id=need name=need required style='width: 150px; height: 30px'>"
      "<input type=submit id=go></form>");
  Click("go");
  const Rect box = RectOf("need");
  const auto red = [&](const Rect& rect) { return CountPixels(rect, 0xFF0000); };
  ASSERT_TRUE(RunMessagesUntil([&] { return Settle(), red(box) > 0; }));
  // For a box of 150 by 30 this asks for 360 red pixels. A frame one pixel thick has 356, so the
  // flash must be thicker than that.
  EXPECT_GE(red(box), 2 * (box.width + box.height));
  EXPECT_EQ(red(box.Inset(5)), 0);
  EXPECT_TRUE(RunMessagesUntil([&] { return Settle(), red(box) == 0; }));
}

// The submit waits for the handlers of the invalid events that it sent, and is decided again once they have run.
TEST_F(FormValidationSubmitTest, AnInvalidHandlerThatMendsTheValueLetsTheSubmitGoOn) {
  Serve(
      "<form action='/submit'><input id=need name=need required oninvalid=\"this.value = 'mended'\">"
      "<input type=submit id=go></form>");
  // One click is enough: the field is empty when it comes, and gets its value only in the handler
  // of the invalid event.
  Click("go");
  ASSERT_TRUE(RunMessagesUntil([&] { return Submitted() == 1; }));
}

TEST_F(FormValidationSubmitTest, AFieldThatIsOnlyTooLongIsSentAnyway) {
  Serve("<form action='/submit'><input id=t name=t maxlength=3 value=four><input type=submit id=go></form>");
  // Four characters against a limit of 3 set the flag, yet this flag alone does not hold the form
  // back.
  EXPECT_EQ(ValidityOf("t"), ValidityFlags(TooLong));
  Click("go");
  ASSERT_TRUE(RunMessagesUntil([&] { return Submitted() == 1; }));
}

TEST_F(FormValidationSubmitTest, WhatEachTypeAccepts) {
  Serve(
      "<form><input id=plain name=a value='anything at all'>"
      "<input id=digits name=b pattern='[0-9]+' value='12a'>"
      "<input id=mail type=email name=c value='someone@example..com'>"
      "<input id=url type=url name=d value='http://example.com:8080/'>"
      "<input id=num type=number name=e min=1 step=0.5 value=2.25>"
      "<input id=high type=number name=f max=10 value=11>"
      "<input id=time type=time name=g value='10:00:30'>"
      "<input id=week type=week name=h step=1.5 value=2024-W05>"
      "<input id=box type=checkbox name=i required>"
      "<select id=list name=j required><option value=''>none</option></select>"
      "<input id=radio type=radio name=k required><input type=radio name=k checked>"
      "<input id=files type=file name=l min=1></form>");
  // From the base 1, steps of 0.5 reach 2 and 2.5, so 2.25 falls between them. A time without a
  // step goes by whole minutes, which 10:00:30 misses. The week's step of 1.5 is not a whole
  // number and does not make the week fail. The first radio is content because another of its name
  // is checked. No file is chosen, which is fewer than min=1.
  const std::pair<std::string_view, ValidityFlags> cases[] = {
      {"plain", {}},          {"digits", PatternMismatch},
      {"mail", TypeMismatch}, {"url", {}},
      {"num", StepMismatch},  {"high", RangeOverflow},
      {"time", StepMismatch}, {"week", {}},
      {"box", ValueMissing},  {"list", {}},
      {"radio", {}},          {"files", RangeUnderflow},
  };
  for (const auto& [id, flags] : cases) EXPECT_EQ(ValidityOf(id), flags) << id;
}

// The message speaks of the first failure in order, with the limit it broke; the length message counts the value's
// characters even when the value also misses its pattern.
TEST_F(FormValidationSubmitTest, TheMessageNamesTheFirstFailureAndItsLimit) {
  Serve(
      "<form><input id=long name=a maxlength=3 pattern='[0-9]+' value=abcd>"
      "<input id=high type=number name=b max=10 value=11>"
      "<input id=form name=c pattern='[0-9]+' title='Digits only' value=x></form>");
  // The value abcd breaks both the length and the pattern, and the message names the length alone.
  // The title of the last field follows its message on a new line.
  const std::pair<std::string_view, std::u16string_view> cases[] = {
      {"long", u"The text has 4 characters; no more than 3 are allowed."},
      {"high", u"The value must not be more than 10."},
      {"form", u"The value does not have the form that is asked for.\nDigits only"},
  };
  for (const auto& [id, message] : cases) EXPECT_EQ(FormValidationMessage(ById(id), ValidityOf(id)), message) << id;
}

TEST_F(FormValidationSubmitTest, ACustomMessageOnlyCountsBesideAMissingCheck) {
  Serve("<form><input id=t name=t><input id=box type=checkbox name=b required></form>");
  FormSetCustomValidityMessage(ById("t"), u"taken");
  FormSetCustomValidityMessage(ById("box"), u"taken");
  EXPECT_EQ(ValidityOf("t"), ValidityFlags(CustomError));
  EXPECT_EQ(ValidityOf("box"), ValidityFlags(ValueMissing));
  // The validity for a given text leaves the custom message out: t itself reports CustomError, but
  // the text x has no flag.
  EXPECT_EQ(FormGetValidityForValue(ById("t"), u"x"), ValidityFlags());
}

}  // namespace
}  // namespace torvi
