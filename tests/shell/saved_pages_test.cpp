/*
 * Checks how saved pages are kept, listed, opened, moved and deleted in a running browser. Pages
 * come from a loopback server and are saved through the main window's command; the tests then
 * compare the store's entries, the panel on the screen and the files on the device. Calls to the
 * store and the main window go through Do or WaitUntil, so that they run on the program's thread.
 * A restart keeps the device, so whatever a test expects afterwards must have been written to it
 * before.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "embedding/api/stores.h"
#include "platform/controls/dialog.h"
#include "platform/files/device.h"
#include "platform/files/file_system.h"
#include "platform/windows/window_manager.h"
#include "running_browser.h"
#include "shell/main_window/main_window.h"
#include "shell/panels/bookmark_manager.h"
#include "support/engine/loopback_server.h"

namespace torvi {
namespace {

constexpr ZupoHotlist kSavedPages = ZupoHotlist::SavedPages;

class SavedPages : public RunningBrowser {
 protected:
  bool WaitForTitle(std::u16string_view title) {
    return WaitUntil([&] { return MainWindow::Get().CurrentTab().GetTitle() == title; });
  }
  // The name is both path and title: "Kept" is fetched from "/Kept" and titled "Kept", so waiting
  // for the title makes sure that this page, not the one before it, is saved. A failed assertion
  // leaves only this method, not the test that called it.
  void SavePage(const std::string& name) {
    Robot().Do([&] { MainWindow::Get().OpenUrl(FromUtf8(server_->Address("/" + name))); });
    ASSERT_TRUE(WaitForTitle(FromUtf8(name)));
    Robot().Do([] { MainWindow::Get().HandleCommand(MainCommand::SavePage); });
  }
  // Run is posted, so Do can return before the panel shows; the wait makes up for that.
  void OpenPanel() {
    Robot().Do([] { platform::WindowManager::Get().Post([] { BookmarkManager::Run(kSavedPages); }); });
    Robot().WaitForText(u"Saved pages");
  }
  std::vector<WideString> SavedTitles() {
    std::vector<WideString> titles;
    Robot().Do([&] {
      // The ids are read and looked up within one Do, so each still has its node when it is
      // dereferenced.
      for (const ZupoNodeId id : ZupoHotlistGetChildren(kSavedPages, ZupoHotlistGetRoot(kSavedPages)))
        titles.push_back(ZupoHotlistGetNode(kSavedPages, id)->title);
    });
    return titles;
  }

  // Counts the requests for "/changing". Declared before the server, whose handler uses it, so
  // that it is destroyed after it.
  std::atomic<int> changes_ = 0;
  std::unique_ptr<LoopbackServer> server_ =
      std::make_unique<LoopbackServer>([this](const LoopbackServer::Exchange& exchange) {
        if (exchange.Path() == "/changing") {
          // The first request gets "First", each later one "Second". With no-store the reload has
          // to ask the server again instead of showing a cached first edition.
          const std::string edition = ++changes_ == 1 ? "First" : "Second";
          return exchange.Respond("<title>" + edition + "</title><p>The " + edition + " edition",
                                  "Content-Type: text/html\r\nCache-Control: no-store\r\n");
        }
        // Drops the leading slash: "/Kept" becomes "Kept".
        const std::string name = exchange.Path().substr(1);
        exchange.Respond("<title>" + name + "</title><p>The page " + name, "Content-Type: text/html\r\n");
      });
};

// Saving a page that was saved before keeps the copy saved then, which only takes the page's title of now.
TEST_F(SavedPages, SavingAPageAgainRetitlesItsSavedCopy) {
  Start();
  Robot().Do([&] { MainWindow::Get().OpenUrl(FromUtf8(server_->Address("/changing"))); });
  ASSERT_TRUE(WaitForTitle(u"First"));
  Robot().Do([] { MainWindow::Get().HandleCommand(MainCommand::SavePage); });
  ASSERT_EQ(SavedTitles(), std::vector<WideString>{u"First"});
  Robot().Do([] { MainWindow::Get().HandleCommand(MainCommand::Reload); });
  ASSERT_TRUE(WaitForTitle(u"Second"));
  Robot().Do([] { MainWindow::Get().HandleCommand(MainCommand::SavePage); });
  ASSERT_TRUE(Robot().WaitForText(u"This page has been saved before. Give its saved copy the title it has now?"));
  Robot().Tap(u"OK");
  // Still a single entry: the old one was retitled and no second one added.
  EXPECT_EQ(SavedTitles(), std::vector<WideString>{u"Second"});
  std::string saved;
  Robot().Do([&] {
    const ZupoNodeId id = ZupoHotlistGetChildren(kSavedPages, ZupoHotlistGetRoot(kSavedPages)).front();
    // The entry's short_name is a path on the device, which must be turned into one of the host
    // before a stream can open it.
    std::ifstream file(platform::ToHostPath(ToUtf8(ZupoHotlistGetNode(kSavedPages, id)->short_name)));
    saved.assign(std::istreambuf_iterator<char>(file), {});
  });
  // The text tells the copies apart: the first answer reads "The First edition", while a copy made
  // anew would read "The Second edition".
  EXPECT_NE(saved.find("First edition"), std::string::npos) << saved;
}

TEST_F(SavedPages, ASavedPageOpensOfflineFromItsFileAfterARestart) {
  Start();
  SavePage("Kept");
  ASSERT_EQ(SavedTitles(), std::vector<WideString>{u"Kept"});
  // Saving is silent when it works.
  EXPECT_FALSE(Robot().Find(u"Page saved"));
  // With the server gone, the page can come only from what the device keeps.
  server_.reset();

  Restart();
  OpenPanel();
  Look("saved-pages");
  Robot().Tap(u"Kept");
  ASSERT_TRUE(WaitForTitle(u"Kept"));
  Robot().Do([] { EXPECT_TRUE(MainWindow::Get().CurrentTab().GetAddress().starts_with(u"file:")); });
}

TEST_F(SavedPages, APageWhoseFileHasGoneIsForgottenAndDeleteAllAsksFirst) {
  Start();
  SavePage("Lost");
  SavePage("Other");
  std::string lost_file;
  Robot().Do([&] {
    const ZupoNode node = *ZupoHotlistGetNode(kSavedPages, ZupoHotlistFindByTitle(kSavedPages, u"Lost"));
    lost_file = platform::ToHostPath(ToUtf8(node.short_name));
  });
  // The file goes without the browser being told, so the entry for "Lost" is still in the store
  // until the panel opens.
  ASSERT_TRUE(IsOk(platform::DeleteHostPath(lost_file)));

  OpenPanel();
  // Waiting for the row that stays shows that the list is drawn; only then does the absence of
  // "Lost" mean anything.
  ASSERT_TRUE(Robot().WaitForText(u"Other"));
  EXPECT_FALSE(Robot().Find(u"Lost"));
  EXPECT_EQ(SavedTitles(), std::vector<WideString>{u"Other"});

  Robot().Tap(u"Delete");
  Look("saved-pages-delete-all");
  Robot().Tap(u"OK");
  EXPECT_TRUE(SavedTitles().empty());
}

// Entries without a page icon of their own show the same default one in both lists.
TEST_F(SavedPages, ASavedPageWithoutAPageIconShowsTheDefaultPageIcon) {
  Start();
  SavePage("Kept");
  ASSERT_EQ(SavedTitles(), std::vector<WideString>{u"Kept"});
  Robot().Do([] {
    const ZupoNodeId id = ZupoHotlistGetChildren(kSavedPages, ZupoHotlistGetRoot(kSavedPages)).front();
    const ZupoNode saved = *ZupoHotlistGetNode(kSavedPages, id);
    // The bookmark takes the same title and address, so that the two rows differ only in the list
    // they belong to. It is saved at once because the restart below reads the lists anew.
    ZupoHotlistAdd(ZupoHotlist::Bookmarks, 0, {.title = saved.title, .address = saved.address});
    ZupoHotlistSave(ZupoHotlist::Bookmarks);
  });
  // Without the notice that the page was saved over the list.
  Restart();
  // Opens the list and returns the pixels to the left of the title, over the title's height. A
  // text found at x 30 and 16 pixels high gives 30 * 16 = 480 of them, row by row. The results can
  // be equal only if the title starts at the same x in both panels.
  const auto icon_of_row = [this](ZupoHotlist list) {
    Robot().Do([list] { platform::WindowManager::Get().Post([list] { BookmarkManager::Run(list); }); });
    EXPECT_TRUE(Robot().WaitForText(u"Kept"));
    const Rect row = *Robot().Find(u"Kept");
    const platform::Surface screen = Robot().Screenshot();
    std::vector<uint16_t> pixels;
    for (int y = row.y; y < row.Bottom(); ++y)
      for (int x = 0; x < row.x; ++x) pixels.push_back(screen.PixelAt({x, y}));
    Robot().Press(platform::VirtualKey::Escape);
    // The panel must be gone before the next call, or that call could find "Kept" in the old one.
    EXPECT_TRUE(WaitUntil([] {
      return !platform::WindowManager::Get().ActiveWindow() ||
             !dynamic_cast<platform::Dialog*>(platform::WindowManager::Get().ActiveWindow());
    }));
    return pixels;
  };
  const std::vector<uint16_t> saved = icon_of_row(kSavedPages);
  // Two empty vectors would be equal too, so the comparison below needs pixels to compare.
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved, icon_of_row(ZupoHotlist::Bookmarks));
}

// Unlike a deletion, a move reaches the list's file only when the panel closes.
TEST_F(SavedPages, AMoveIsWrittenWhenThePanelCloses) {
  Start();
  SavePage("Kept");
  Robot().Do([] {
    ZupoHotlistAdd(kSavedPages, 0, {.title = u"Box", .is_folder = true});
    ZupoHotlistSave(kSavedPages);
  });
  // Without the notice that the page was saved over the list.
  Restart();
  OpenPanel();
  ASSERT_TRUE(Robot().WaitForText(u"Kept"));
  const auto written = [this] { return device_.ReadFile(u"torvi.svp", Folder::Home); };
  const std::string before = written();
  // The folder is already in the file, so a later difference cannot come from adding it.
  ASSERT_NE(before.find("Box"), std::string::npos) << before;
  Robot().Hold(u"Kept");
  Robot().Tap(u"Edit");
  Robot().Tap(u"/");
  Robot().Tap(u"Box");
  Robot().Tap(u"OK");
  // The move is awaited in the store first. Only then does an unchanged file show that the write
  // is still to come, and not merely that the move has not happened yet.
  ASSERT_TRUE(WaitUntil([&] {
    const std::optional<ZupoNode> kept = ZupoHotlistGetNode(kSavedPages, ZupoHotlistFindByTitle(kSavedPages, u"Kept"));
    return kept && kept->parent == ZupoHotlistFindByTitle(kSavedPages, u"Box");
  }));
  EXPECT_EQ(written(), before);

  Robot().Press(platform::VirtualKey::Escape);
  // The file is read again and again, as the write may come some time after the key press.
  EXPECT_TRUE(WaitUntil([&] { return written() != before; }));
}

TEST_F(SavedPages, DeleteAllWantsAnEntryChosenAndNotTheRowThatLeadsUp) {
  Start();
  Robot().Do([] { ZupoHotlistAdd(kSavedPages, 0, {.title = u"Box", .is_folder = true}); });
  OpenPanel();
  ASSERT_TRUE(Robot().WaitForText(u"Box"));
  // A missing panel or key counts as disabled. The check that expects true therefore comes first:
  // it proves that the key can be found, so that the later false means something.
  const auto delete_enabled = [this] {
    bool enabled = false;
    Robot().Do([&] {
      auto* panel = dynamic_cast<platform::Dialog*>(platform::WindowManager::Get().ActiveWindow());
      const platform::Window* key = panel ? panel->FindCommand(kCommandDelete) : nullptr;
      enabled = key && key->IsEnabled();
    });
    return enabled;
  };
  EXPECT_TRUE(delete_enabled());

  Robot().Tap(u"Box");
  // "Box" is empty, so the row that leads up is the only one there to be chosen.
  ASSERT_TRUE(Robot().WaitForText(u".."));
  EXPECT_FALSE(delete_enabled());
}

}  // namespace
}  // namespace torvi
