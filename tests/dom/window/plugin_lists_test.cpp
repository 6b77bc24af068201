#include <gtest/gtest.h>

#include "prefs/collections/display_prefs.h"
#include "support/engine/page_test.h"
#include "support/versioned_library.h"

namespace torvi {
namespace {

constexpr char kVersionResource[] =
    TORVI_VERSION_STRING("ProductName", "Player") TORVI_VERSION_STRING("FileDescription", "Plays 2.5")
        TORVI_VERSION_STRING("MIMEType", "video/x-one|video/x-two") TORVI_VERSION_STRING("FileExtents", "one|two");

class PluginListsTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    device_.WriteFile(u"plugins\\player.dll", VersionedLibraryFile(kVersionResource), Folder::Resources);
  }

  /// Loads a page whose script rescans the plug-ins and puts what `expression` gives in the title.
  std::string Evaluate(std::string_view expression) {
    LoadHtml(
        "<title>-</title><script>navigator.plugins.refresh(); var p = navigator.plugins, m = navigator.mimeTypes;"
        "try { document.title = " +
        std::string(expression) + "; } catch (e) { document.title = e.name + ' ' + e.message; }</script>");
    return Title();
  }
};

TEST_F(PluginListsTest, ThePluginListShowsTheScannedPluginsAndTheirTypes) {
  EXPECT_EQ(Evaluate("[p.length, p[0].name, p[0].description, p[0].filename, p[0].length, p[0][1].type,"
                     " p[0]['video/x-one'].suffixes, p.Player.name, p[1], p.Other].join('|')"),
            "1|Player|Plays 2.5|player.dll|2|video/x-two|one|Player||");
  // The lists are kept; their items are new copies on every read.
  EXPECT_EQ(Evaluate("[navigator.plugins === p, p[0] === p[0], m[0] === m[0]].join()"), "true,false,false");
  // refresh is there but not enumerated.
  EXPECT_EQ(Evaluate("(function () { var seen = false; for (var name in p) seen = seen || name == 'refresh';"
                     " return seen + typeof p.refresh; })()"),
            "falsefunction");
}

TEST_F(PluginListsTest, TheTypeListHoldsEveryKnownTypeAndNamesItsPlugin) {
  EXPECT_EQ(Evaluate("[m.length > 2, m['text/html'].type, m['text/html'].enabledPlugin,"
                     " m['video/x-two'].enabledPlugin.name, m['video/x-two'].description, m['no/such']].join('|')"),
            "true|text/html||Player||");
}

TEST_F(PluginListsTest, SwitchedOffPluginsLeaveTheListEmptyButEveryTypeListed) {
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::Plugins, 0), STATUS_OK);
  EXPECT_EQ(Evaluate("[p.length, p[0], p.Player, m.length > 2, !!m['text/html'], m['video/x-one']].join('|')"),
            "0|||true|true|");
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::Plugins, 1), STATUS_OK);
}

TEST_F(PluginListsTest, TheCopiesCannotBeWritten) {
  for (const char* write : {"p[0].name = 'x'", "m[0].type = 'x'"})
    EXPECT_EQ(Evaluate(write), "DOMException NO_MODIFICATION_ALLOWED_ERR") << write;
  EXPECT_EQ(Evaluate("(p.refresh.call(m), 'called')"), "InternalException WRONG_THIS_ERR");
}

}  // namespace
}  // namespace torvi
