#include <gtest/gtest.h>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

using FormValidationPageTest = PageTest;

// submit() refuses a form that does not validate and says why; a value that is only too long is sent.
TEST_F(FormValidationPageTest, ScriptsSubmitOnlyFormsThatValidate) {
  AddFile("sent.html", "<title>sent</title>");
  LoadHtml(
      "<title>-</title><form id=f><input name=a required></form>"
      "<form id=g action=sent.html><input id=l name=l maxlength=2></form><script>"
      "var found = [];"
      "try { document.getElementById('f').submit() } catch (e) { found.push(e.code, e.message) }"
      "document.title = found.join();"
      "document.getElementById('l').value = 'abcd'; document.getElementById('g').submit();</script>");
  EXPECT_EQ(Title(), "sent");
  LoadHtml(
      "<title>-</title><form id=f><input name=a required></form><script>"
      "try { document.getElementById('f').submit() } catch (e) { document.title = e.code + ',' + e.message }"
      "</script>");
  EXPECT_EQ(Title(), "12,SYNTAX_ERR - Form didn't validate in submit()");
  // On another element they do nothing.
  LoadHtml(
      "<title>-</title><form id=f></form><script>var f = document.getElementById('f');"
      "document.title = [f.submit.call(document.body), f.reset.call(document.body)].length + typeof "
      "f.submit.call(document.body);</script>");
  EXPECT_EQ(Title(), "2undefined");
}

// A custom validity message restyles the control at once.
TEST_F(FormValidationPageTest, ACustomMessageMakesTheControlInvalidForStyle) {
  LoadHtml(
      "<style>input { border: none; width: 100px; height: 40px; background: white }"
      " input:invalid { background: red }</style>"
      "<body style='margin: 0'><form><input id=a name=a></form>"
      "<button id=b style='position: absolute; top: 100px' onclick=\"var a = document.getElementById('a');"
      " a.setCustomValidity(a.value ? '' : 'bad')\">x</button>");
  EXPECT_EQ(PixelAt({20, 20}), 0xFFFFFFu);
  Click("b");
  Settle();
  EXPECT_EQ(PixelAt({20, 20}), 0xFF0000u);
}

}  // namespace
}  // namespace torvi
