#include <gtest/gtest.h>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// Focus that a script gives the controls of a shown page.
using ElementFocusPageTest = PageTest;

// A page focuses its search field as it loads, or a dialog's field as it shows the dialog, before the field has ever
// been painted: the field must take the focus event and the keys all the same.
TEST_F(ElementFocusPageTest, AControlNotYetPaintedTakesTheFocusAndTheKeys) {
  struct Case {
    const char* name;
    const char* markup;
  };
  const Case cases[] = {
      {"focused by the script that follows it",
       "<title>-</title><input id=field onfocus=\"document.title = 'focused'\""
       " onkeyup=\"document.title = this.value\"><script>"
       "document.getElementById('field').focus();</script>"},
      {"shown and focused by one script",
       "<title>-</title><div id=dialog style='display: none'><input id=field"
       " onfocus=\"document.title = 'focused'\""
       " onkeyup=\"document.title = this.value\"></div><script>"
       "document.getElementById('dialog').style.display = 'block'; document.getElementById('field').focus();"
       "</script>"},
      {"made visible and focused by one script",
       "<title>-</title><div id=dialog style='visibility: hidden'><input id=field"
       " onfocus=\"document.title = 'focused'\""
       " onkeyup=\"document.title = this.value\"></div><script>"
       "document.getElementById('dialog').style.visibility = 'visible'; document.getElementById('field').focus();"
       "</script>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadHtml(c.markup);
    EXPECT_EQ(Title(), "focused");
    Type("abc");
    EXPECT_EQ(Title(), "abc");
  }
}

// The handlers of the focus and blur that a script's focus() and blur() cause run before the script goes on, as
// those of its click() do; an element that has the focus already hears nothing.
TEST_F(ElementFocusPageTest, TheHandlersOfAScriptsFocusMoveRunBeforeTheScriptGoesOn) {
  LoadHtml(
      "<title>-</title><input id=a><input id=b><span id=s tabindex=0>s</span><script>"
      "var log = [], a = document.getElementById('a'), b = document.getElementById('b');"
      "var s = document.getElementById('s');"
      "a.onfocus = function () { log.push('focus a') }; a.onblur = function () { log.push('blur a') };"
      "b.onfocus = function () { log.push('focus b') }; b.onblur = function () { log.push('blur b') };"
      "s.onfocus = function () { log.push('focus s') }; s.onblur = function () { log.push('blur s') };"
      "onload = function () {"
      "  a.focus(); log.push('1'); b.focus(); log.push('2'); b.focus(); log.push('3');"
      "  s.focus(); log.push('4'); s.blur(); log.push('5');"
      "  setTimeout(function () { document.title = log.join() }, 0) }</script>");
  ASSERT_TRUE(RunMessagesUntil([&] { return Title() != "-"; }));
  EXPECT_EQ(Title(), "focus a,1,blur a,focus b,2,3,blur b,focus s,4,blur s,5");
}

}  // namespace
}  // namespace torvi
