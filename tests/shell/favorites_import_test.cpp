/*
 * Runs the favourites import in a running browser and compares the whole bookmark list with what
 * the registry and the favourites folder held. The helpers write shortcut files below that folder
 * and flatten the bookmark tree into sorted lines, so a missing, extra or duplicate entry fails
 * the comparison. The first import goes through the menu, the second calls the importer directly,
 * and a restart then shows that the result was stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "embedding/api/stores.h"
#include "platform/files/device.h"
#include "platform/registry/registry.h"
#include "running_browser.h"
#include "shell/main_window/main_window.h"
#include "shell/panels/favorites_importer.h"

namespace torvi {
namespace {

constexpr ZupoHotlist kBookmarks = ZupoHotlist::Bookmarks;

// `device_name` is appended to the folder as it is, so it must begin with a backslash. Parent
// folders are created as needed, and an existing file is overwritten.
void WriteShortcut(const std::string& device_name, const std::string& content) {
  const std::filesystem::path path = platform::ToHostPath(ToUtf8(FavoritesImporter::kFavoritesFolder) + device_name);
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the content is written out before
  // the caller goes on.
  std::ofstream(path, std::ios::binary) << content;
}

std::string Shortcut(const std::string& address) { return "[InternetShortcut]\r\nURL=" + address + "\r\n"; }

/// Every entry below the root as "path/title address".
std::vector<std::string> DescribeBookmarks() {
  std::vector<std::string> lines;
  for (const ZupoNodeId id : ZupoHotlistWalk(kBookmarks)) {
    const std::optional<ZupoNode> node = ZupoHotlistGetNode(kBookmarks, id);
    if (!node || node->parent == 0) continue;
    const std::string folder = ToUtf8(ZupoHotlistGetFolderPath(kBookmarks, node->parent));
    lines.push_back(folder + (folder == "/" ? "" : "/") + ToUtf8(node->title) +
                    (node->is_folder ? "" : " " + ToUtf8(node->address)));
  }
  // '/' sorts before letters, so entries in the root come first; `updated[1]` below relies on
  // this.
  std::ranges::sort(lines);
  return lines;
}

class FavoritesImport : public RunningBrowser {};

TEST_F(FavoritesImport, TakesRegistryAndFolderIntoItsOwnFolderAndUpdatesOnTheSecondRun) {
  const platform::RegistryKey entry(platform::RegistryHive::CurrentUser,
                                    std::string(FavoritesImporter::kRegistryKey) + "\\Registry Site");
  ASSERT_TRUE(IsOk(entry.Write("URL", std::string("http://registry.example/"))));
  WriteShortcut("\\News.url", Shortcut("http://news.example/"));
  // The address ends at the space: " rest" is not imported.
  WriteShortcut("\\Sport\\Ball.url", Shortcut("http://ball.example/ rest"));
  // An address of just "url" yields no bookmark.
  WriteShortcut("\\Blank.url", Shortcut("url"));
  WriteShortcut("\\Long.url", Shortcut("http://long.example/" + std::string(5000, 'a')));
  WriteShortcut("\\notes.txt", Shortcut("http://not-a-shortcut.example/"));

  Start();
  // A bookmark elsewhere that has the title of a favourite, in another case, takes the favourite.
  Robot().Do([] { ZupoHotlistAdd(kBookmarks, 0, {.title = u"news", .address = u"http://mine.example/"}); });
  Robot().Do([] { MainWindow::Get().PostCommand(MainCommand::ManageBookmarks); });
  // The import needs no entry: a hold beside the entries offers it.
  Robot().Hold(Point{20, 400});
  Robot().Tap(u"Import IE Bookmarks");
  EXPECT_TRUE(Robot().WaitForText(u"IE Favorites"));
  const std::string long_address = "http://long.example/" + std::string(2048 - 20, 'a');
  const std::vector<std::string> expected = {
      "/IE Favorites",
      "/News http://news.example/",
      "IE Favorites/Long " + long_address,
      "IE Favorites/Registry Site http://registry.example/",
      "IE Favorites/Sport",
      "IE Favorites/Sport/Ball http://ball.example/",
  };
  Robot().Do([&] { EXPECT_EQ(DescribeBookmarks(), expected); });

  WriteShortcut("\\News.url", Shortcut("http://news.example/moved"));
  Robot().Do([] { FavoritesImporter().Run(/*importing=*/true); });
  std::vector<std::string> updated = expected;
  updated[1] = "/News http://news.example/moved";
  Robot().Do([&] { EXPECT_EQ(DescribeBookmarks(), updated); });
  Restart();
  Robot().Do([&] { EXPECT_EQ(DescribeBookmarks(), updated); });
}

}  // namespace
}  // namespace torvi
