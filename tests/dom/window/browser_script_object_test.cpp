#include <gtest/gtest.h>

#include "foundation/console/message_console.h"
#include "prefs/prefs_manager.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

class BrowserScriptObjectTest : public PageTest {
 protected:
  static std::string Preference(std::string_view section, std::string_view key) {
    return ToUtf8(PrefsManager::Get().GetPreferenceByName(section, key).value_or(u"none"));
  }
};

// An ordinary page sees the object, its figures and its console, but none of the preferences.
TEST_F(BrowserScriptObjectTest, AWebPageGetsNoPreferences) {
  const uint32_t messages_before = MessageConsole::Get().LastId();
  LoadHtml(
      "<body><p id=p></p><script>"
      "var seen = [typeof torvi.getPreference('Adaptive Zoom', 'Maximum Zoom'),"
      "  torvi.setPreference('Adaptive Zoom', 'Maximum Zoom', '150') === undefined,"
      "  typeof torvi.reflowCount, torvi.feeds === undefined, typeof torvi.addEventListener];"
      "torvi.postError('from the page');"
      "torvi.mine = 5; seen.push(torvi.mine);"
      "document.getElementById('p').appendChild(document.createTextNode(seen.join(' ')));"
      "</script>");
  EXPECT_EQ(Text(), "undefined true number true function 5");
  EXPECT_NE(Preference("Adaptive Zoom", "Maximum Zoom"), "150");
  ASSERT_GT(MessageConsole::Get().LastId(), messages_before);
  EXPECT_EQ(ToUtf8(MessageConsole::Get().GetMessage(MessageConsole::Get().LastId())->message), "from the page");
}

// On the configuration page a field saves what fits its preference at once, and shows the stored value again for
// what does not.
TEST_F(BrowserScriptObjectTest, TheConfigurationPageChangesPreferences) {
  const std::string before = Preference("Adaptive Zoom", "Maximum Zoom");
  ASSERT_NE(before, "none");
  LoadUrl("torvi:config");
  Click("find");
  Type("maximum zoom");
  Settle();
  const std::string field = "Adaptive Zoom/Maximum Zoom";
  Click(field);
  PressKey(Key::End);
  Type("x");
  // The change is told when the field loses the focus.
  Click("find");
  Settle();
  EXPECT_EQ(Preference("Adaptive Zoom", "Maximum Zoom"), before);
  EXPECT_NE(Text().find("Not saved"), std::string::npos) << Text().substr(0, 200);

  // The refused text is gone again.
  Click(field);
  PressKey(Key::End);
  Type("0");
  Click("find");
  Settle();
  EXPECT_EQ(Preference("Adaptive Zoom", "Maximum Zoom"), before + "0");
  EXPECT_NE(Text().find("Saved: Adaptive Zoom Maximum Zoom"), std::string::npos) << Text().substr(0, 200);
}

}  // namespace
}  // namespace torvi
