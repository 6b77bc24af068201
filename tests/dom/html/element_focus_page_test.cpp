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

}  // namespace
}  // namespace torvi
