#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "browsing/tabs/window_commander.h"
#include "document/html_element.h"
#include "dom/dom_environment.h"
#include "foundation/console/message_console.h"
#include "prefs/prefs_manager.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "support/real_time_wait.h"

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
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(
        "<body><p id=p></p><script>"
        "var seen = [typeof torvi.getPreference('Adaptive Zoom', 'Maximum Zoom'),"
        "  torvi.setPreference('Adaptive Zoom', 'Maximum Zoom', '150') === undefined,"
        "  typeof torvi.reflowCount, torvi.feeds === undefined, typeof torvi.addEventListener];"
        "torvi.postError('from the page');"
        "torvi.mine = 5; seen.push(torvi.mine);"
        "document.getElementById('p').appendChild(document.createTextNode(seen.join(' ')));"
        "</script>",
        "Content-Type: text/html\r\n");
  });
  LoadUrl(server.Address("/"));
  EXPECT_EQ(Text(), "undefined true number true function 5");
  EXPECT_NE(Preference("Adaptive Zoom", "Maximum Zoom"), "150");
  ASSERT_GT(MessageConsole::Get().LastId(), messages_before);
  EXPECT_EQ(ToUtf8(MessageConsole::Get().GetMessage(MessageConsole::Get().LastId())->message), "from the page");
}

// The engine's own functions answer on every window and on the browser's object alike.
TEST_F(BrowserScriptObjectTest, TheEngineExtrasAnswerOnTheWindowAndTheBrowserObject) {
  LoadHtml(
      "<p id=out></p><script>document.getElementById('out').textContent = [buildNumber(), torvi.buildNumber(),"
      "  version(), torvi.version(), typeof collect(), typeof torvi.collect(), window.collect === collect].join(' ');"
      "</script>");
  EXPECT_EQ(Text(), "1000 1000 0 0 undefined undefined true");
}

// A local file sees the feed store: a feed that it loads, its entries and their contents, and the store's limits.
TEST_F(BrowserScriptObjectTest, ALocalPageReadsAndChangesTheFeedStore) {
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(
        "<?xml version='1.0'?><feed xmlns='http://www.w3.org/2005/Atom'><title>News</title>"
        "<entry><title>First</title><id>a</id><updated>2009-02-13T23:31:30Z</updated>"
        "<link href='http://me:secret@example.com/story#part'/><content "
        "type='html'>&lt;script>alert(1)&lt;/script>Hello</content></entry>"
        "<entry><title>Second</title><id>b</id><updated>2009-02-12T23:31:30Z</updated></entry></feed>",
        "Content-Type: application/atom+xml\r\n");
  });
  LoadHtml(
      "<p id=out></p><script>var feeds = torvi.feeds, out = document.getElementById('out');"
      "var seen = [typeof feeds, torvi.Feed.STATUS_OK, torvi.FeedEntry.STATUS_READ, feeds.subscribedFeeds.length];"
      "out.title = seen.join('|'); feeds.loadFeed('" +
      server.Address("/news.atom") +
      "', function (feed, status) {"
      "  var first = feed.entries[0];"
      "  seen.push(status, feed.title.data, feed.total, feed.unread, first.title.data, first.content.isMarkup, "
      "first.uri,"
      "    feed.entries.item(1).title.data, feed.entries[2], first === feed.entries[0], feed.size, feed.logo);"
      "  first.status = torvi.FeedEntry.STATUS_READ; seen.push(feed.unread);"
      "  try { feed.id = 3; } catch (e) { seen.push(e.code); }"
      "  feed.subscribe(); seen.push(feeds.subscribedFeeds.length, feeds.subscribedFeeds[0] === feed);"
      "  out.textContent = seen.join('|');"
      "});</script>");
  RunMessagesUntil([&] { return Text().find('|') != std::string::npos; }, 1000);
  EXPECT_EQ(ToUtf8(ById("out").GetTextAttr(HtmlAttr::Title)), "object|0|1|0");
  EXPECT_EQ(Text(), "object|0|1|0|0|News|2|2|First|true|http://example.com/story#part|Second||true|0||1|7|1|true");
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

// Finding keeps only the sections with a match: a section near the end is not pushed down by the empty frames of
// those before it.
TEST_F(BrowserScriptObjectTest, FindingOnTheConfigurationPageLeavesNoEmptySections) {
  LoadUrl("torvi:config");
  const std::string field = "User Prefs/Auto Fullscreen";
  ASSERT_GT(RectOf(field).y, RectOf("find").Bottom() + 2000);
  Click("find");
  Type("auto fullscreen");
  Settle();
  EXPECT_GT(RectOf(field).height, 0);
  EXPECT_LT(RectOf(field).y, RectOf("find").Bottom() + 200);
}

/// The device interface's texts, as the embedder keeps them.
class UiTexts final : public WebUiListener {
 public:
  WideString GetUiString(WindowCommander&, WideView id) override { return Concat(u"text of ", id); }
  void SetUiString(WindowCommander&, WideView id, WideView text) override {
    set.push_back(ToUtf8(Concat(id, u"=", text)));
  }
  std::vector<std::string> set;
};

// A page of the browser's own window reads and writes preferences and interface texts through the web-UI object, and
// hears the events that the embedder sends it.
TEST_F(BrowserScriptObjectTest, TheBrowsersOwnWindowHasTheWebUiObject) {
  UiTexts texts;
  Commander().SetWebUiListener(&texts);
  GetTab().SetType(WindowType::Embedded);
  LoadHtml(
      "<p id=out></p><script>var ui = torvi.webUi;"
      "var seen = [typeof ui, ui.length, typeof ui.getPreference('No Such Section', 'No Such Key'),"
      "  ui.getPreference('Adaptive Zoom', 'Maximum Zoom'),"
      "  ui.setPreference() === undefined, ui.getUiString('title')];"
      "ui.setUiString('status', 'busy');"
      "try { ui.getUiString.call({}, 'title'); } catch (e) { seen.push(e.message); }"
      "ui.addEventListener('fromdevice', function (e) { status = [e.type, e.value, e.target === ui].join(); }, false);"
      "document.getElementById('out').textContent = seen.join('|');</script>");
  EXPECT_EQ(Text(), "object|177|undefined|" + Preference("Adaptive Zoom", "Maximum Zoom") +
                        "|true|text of title|WRONG_THIS_ERR");
  EXPECT_EQ(texts.set, std::vector<std::string>{"status=busy"});
  DomEnvironment::Of(Doc().GetScripts())->SendPlatformEvent(u"fromdevice", u"the value");
  Settle();
  EXPECT_EQ(ScriptStatus(), "fromdevice,the value,true");
  Commander().SetWebUiListener(nullptr);
}

}  // namespace
}  // namespace torvi
