/*
 * Posts three console messages around a preference write and reads the error log back, to show
 * that both the preference and the message's source decide what is written.
 */
#include "foundation/console/message_console.h"
#include "prefs/collections/core_prefs.h"
#include "support/engine/engine_test.h"
#include "support/fake_clock.h"

namespace torvi {
namespace {

using ConsoleLogTest = EngineTest;

TEST_F(ConsoleLogTest, FollowsThePreferences) {
  const FakeClock clock;
  const auto post = [](ConsoleSource source, WideView text) {
    // Messages already due run before the post, so a preference written just before it has had its
    // turn; the second run handles the post itself.
    RunDueMessages();
    PostConsoleMessage({.source = source, .url = u"http://h/", .message = WideString(text)});
    RunDueMessages();
  };
  post(ConsoleSource::JavaScript, u"before the log is on");
  ASSERT_EQ(CorePrefs::Get().Write(CorePref::ConsoleErrorLogEnabled, 1), STATUS_OK);
  post(ConsoleSource::Css, u"filtered out");
  post(ConsoleSource::JavaScript, u"logged");
  // Comparing the whole file also proves that the first two posts left nothing; the fixed time
  // comes from the fake clock.
  EXPECT_EQ(device_.ReadFile(u"error.log", Folder::Home), "\n--- 13 Feb 2009 23:31:30 ---\nhttp://h/\nlogged\n");
}

}  // namespace
}  // namespace torvi
