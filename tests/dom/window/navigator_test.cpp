#include <gtest/gtest.h>

#include "platform/display/screen_display.h"
#include "prefs/collections/script_prefs.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

class NavigatorTest : public PageTest {
 protected:
  void TearDown() override {
    IgnoreStatus(ScriptPrefs::Get().Write(ScriptPref::ScriptSpoof, 0));
    PageTest::TearDown();
  }
  /// Runs `body`, whose return value becomes the status.
  std::string Evaluate(std::string_view body) {
    LoadHtml("<script>try { status = String((function () { " + std::string(body) +
             " })()); } catch (e) { status = 'code ' + e.code; }</script>");
    return ScriptStatus();
  }
};

TEST_F(NavigatorTest, TheVersionIsCutFromTheUserAgentAndTheNameFollowsTheDisguise) {
  // "name/version (details) rest" gives "version (details)".
  EXPECT_EQ(Evaluate("var a = navigator.userAgent, v = navigator.appVersion;"
                     "return a.slice(a.indexOf('/') + 1, a.indexOf(')') + 1) == v && v.slice(-1) == ')'"),
            "true");
  EXPECT_EQ(Evaluate("return [navigator.platform, navigator.appMinorVersion === '', navigator.javaEnabled(),"
                     " navigator.taintEnabled(), navigator.onLine].join()"),
            "Windows Mobile,true,false,false,true");
  ASSERT_EQ(ScriptPrefs::Get().Write(ScriptPref::ScriptSpoof, 3), STATUS_OK);
  EXPECT_EQ(Evaluate("return navigator.appName"), "Microsoft Internet Explorer");
}

TEST_F(NavigatorTest, TheScreenShowsTheDisplayAndCannotBeWritten) {
  const Size size = platform::ConfiguredScreenSize();
  EXPECT_EQ(Evaluate("return [screen.width, screen.availHeight, screen.pixelDepth > 0, screen.colorDepth > 0].join()"),
            std::to_string(size.width) + "," + std::to_string(size.height) + ",true,true");
  EXPECT_EQ(Evaluate("screen.width = 5"), "code 7");
}

TEST_F(NavigatorTest, TheImageConstructorMakesAnImgOfTheWholeSizesGiven) {
  EXPECT_EQ(
      Evaluate("var i = new Image(100.7, 50), j = Image();"
               "return [i.tagName, i.getAttribute('width'), i.getAttribute('height'), j.hasAttribute('width')].join()"),
      "IMG,100,50,false");
}

}  // namespace
}  // namespace torvi
