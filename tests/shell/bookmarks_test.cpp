#include <gtest/gtest.h>

#include <algorithm>

#include "embedding/api/stores.h"
#include "foundation/strings/ascii.h"
#include "platform/controls/dialog.h"
#include "platform/registry/registry.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "running_browser.h"
#include "shell/files/page_icons.h"
#include "shell/framework/dialog_base.h"
#include "shell/main_window/main_window.h"
#include "shell/panels/favorites_importer.h"
#include "support/engine/loopback_server.h"

namespace torvi {
namespace {

using platform::VirtualKey;

constexpr ZupoHotlist kBookmarks = ZupoHotlist::Bookmarks;

/// Pages with the titles of their names.
class Bookmarks : public RunningBrowser {
 protected:
  std::optional<ZupoNode> NodeTitled(WideView title) {
    std::optional<ZupoNode> node;
    Robot().Do([&] { node = ZupoHotlistGetNode(kBookmarks, ZupoHotlistFindByTitle(kBookmarks, title)); });
    return node;
  }
  bool WaitForTitle(std::u16string_view title) {
    return WaitUntil([&] { return MainWindow::Get().CurrentTab().GetTitle() == title; });
  }
  void Command(MainCommand command) {
    Robot().Do([command] { MainWindow::Get().HandleCommand(command); });
  }
  /// The pixels of the room where an icon lies before the text of a field.
  std::vector<uint16_t> PixelsBefore(std::u16string_view text) {
    std::vector<uint16_t> pixels;
    const std::optional<Rect> found = Robot().Find(text);
    if (!found) return pixels;
    const platform::Surface screen = Robot().Screenshot();
    for (int y = found->y; y < found->Bottom(); ++y)
      for (int x = found->x - platform::theme::Units(20); x < found->x - platform::theme::Units(4); ++x)
        pixels.push_back(screen.PixelAt({x, y}));
    return pixels;
  }
  /// Replaces the text of the focused field.
  void Retype(std::u16string_view text) {
    Robot().Press(VirtualKey::A, {.control = true});
    Robot().Type(text);
  }

  LoopbackServer server_{[](const LoopbackServer::Exchange& exchange) {
    const std::string name = exchange.Path().substr(1);
    exchange.Respond("<title>" + name + "</title><p>The page " + name, "Content-Type: text/html\r\n");
  }};
};

TEST_F(Bookmarks, AddEditAndMoveLastAcrossARestart) {
  Start(server_.Address("/Alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha"));
  Command(MainCommand::BookmarkPage);
  Look("bookmark-new");
  Robot().Tap(u"OK");
  const std::optional<ZupoNode> added = NodeTitled(u"Alpha");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->address, FromUtf8(server_.Address("/Alpha")));

  Command(MainCommand::ManageBookmarks);
  Robot().Tap(u"Add Folder");
  Robot().Type(u"Work");
  Look("bookmark-folder-new");
  Robot().Tap(u"OK");
  ASSERT_TRUE(NodeTitled(u"Work"));
  Look("bookmarks");

  Robot().Hold(u"Alpha");
  Robot().Tap(u"Edit bookmark");
  Retype(u"Beta");
  Robot().Tap(u"/");
  Robot().Tap(u"Work");
  Look("bookmark-edit");
  Robot().Tap(u"OK");
  const std::optional<ZupoNode> folder = NodeTitled(u"Work");
  const std::optional<ZupoNode> edited = NodeTitled(u"Beta");
  ASSERT_TRUE(folder && edited);
  EXPECT_FALSE(NodeTitled(u"Alpha"));
  Robot().Do([&] {
    EXPECT_EQ(edited->parent, ZupoHotlistFindByTitle(kBookmarks, u"Work"));
    EXPECT_EQ(edited->address, added->address);
  });
  Robot().Tap(u"Cancel");

  Restart();
  Command(MainCommand::ManageBookmarks);
  Robot().Tap(u"Work");
  Look("bookmarks-folder");
  Robot().Tap(u"Beta");
  EXPECT_TRUE(WaitForTitle(u"Alpha"));
}

// In the Go-to dialog, OK on a folder of the list opens the folder rather than the address typed. The list starts
// with the bookmarks' root alone, whose folder begins with the row that leads back up.
TEST_F(Bookmarks, GoToOpensAFolderOnOk) {
  Start("torvi:blank");
  Robot().Do([] {
    const ZupoNodeId folder = ZupoHotlistAdd(kBookmarks, 0, {.title = u"Work", .is_folder = true});
    ZupoHotlistAdd(kBookmarks, folder, {.title = u"Inside", .address = u"http://a.example/"});
  });
  Command(MainCommand::GoTo);
  ASSERT_TRUE(Robot().WaitForText(u"Bookmarks"));
  EXPECT_FALSE(Robot().Find(u"Work"));
  // From the field past the box into the list, at its first row, the root.
  for (int i = 0; i < 2; ++i) Robot().Press(VirtualKey::Down);
  Robot().Press(VirtualKey::F1);
  ASSERT_TRUE(Robot().WaitForText(u"Work"));
  EXPECT_TRUE(Robot().Find(u".."));
  Look("go-to-bookmarks");
  Robot().Tap(u"Work");
  EXPECT_TRUE(Robot().WaitForText(u"Inside"));
  Robot().Tap(u"..");
  EXPECT_TRUE(Robot().WaitForText(u"Work"));
  Robot().Tap(u"..");
  EXPECT_TRUE(Robot().WaitForText(u"Bookmarks"));
  Robot().Press(VirtualKey::Escape);
  Robot().Do([] { EXPECT_TRUE(MainWindow::Get().CurrentTab().IsBlank()); });
}

// Back in the Go-to dialog's field deletes a character and leaves the dialog open; Cancel closes it.
TEST_F(Bookmarks, GoToBackKeyDeletesInTheField) {
  Start("torvi:blank");
  Command(MainCommand::GoTo);
  Robot().Press(VirtualKey::End);
  Robot().Press(VirtualKey::Escape);
  EXPECT_TRUE(Robot().WaitForText(u"www"));
  EXPECT_FALSE(Robot().Find(u"www."));
  Robot().Press(VirtualKey::F2);
  Robot().Do([] { EXPECT_TRUE(MainWindow::Get().CurrentTab().IsBlank()); });
}

TEST_F(Bookmarks, DeleteAFolderWithWhatIsInItAndKeepTheDescriptionOnEdit) {
  Start();
  Robot().Do([] {
    const ZupoNodeId folder = ZupoHotlistAdd(kBookmarks, 0, {.title = u"Old", .is_folder = true});
    ZupoHotlistAdd(kBookmarks, folder, {.title = u"Inside", .address = u"http://a.example/"});
    ZupoHotlistAdd(kBookmarks, 0,
                   {.title = u"Kept", .address = u"http://b.example/", .description = u"A note of the user's"});
  });
  Command(MainCommand::ManageBookmarks);
  Robot().Hold(u"Kept");
  Robot().Tap(u"Edit bookmark");
  Retype(u"Renamed");
  Robot().Tap(u"OK");
  const std::optional<ZupoNode> renamed = NodeTitled(u"Renamed");
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->description, u"A note of the user's");

  Robot().Hold(u"Old");
  Robot().Tap(u"Delete folder");
  Look("bookmark-delete");
  Robot().Tap(u"OK");
  EXPECT_FALSE(NodeTitled(u"Old"));
  EXPECT_FALSE(NodeTitled(u"Inside"));
}

TEST_F(Bookmarks, AFolderCannotBeMovedIntoItselfButANewEntryMayGoAnywhere) {
  Start();
  Robot().Do([] {
    const ZupoNodeId work = ZupoHotlistAdd(kBookmarks, 0, {.title = u"Work", .is_folder = true});
    ZupoHotlistAdd(kBookmarks, work, {.title = u"Inner", .is_folder = true});
    ZupoHotlistAdd(kBookmarks, 0, {.title = u"Other", .is_folder = true});
  });
  Command(MainCommand::ManageBookmarks);
  Robot().Hold(u"Work");
  Robot().Tap(u"Edit folder");
  Robot().Tap(u"/");
  ASSERT_TRUE(Robot().WaitForText(u"Other"));
  std::string offered = Robot().ScreenText();
  EXPECT_EQ(offered.find("Inner"), std::string::npos) << offered;
  Robot().Tap(u"Other");
  Robot().Tap(u"Cancel");
  Robot().Tap(u"Cancel");

  Command(MainCommand::BookmarkPage);
  Robot().Tap(u"/");
  ASSERT_TRUE(Robot().WaitForText(u"Other"));
  offered = Robot().ScreenText();
  EXPECT_NE(offered.find("Inner"), std::string::npos) << offered;
}

TEST_F(Bookmarks, AFolderMadeInTheDialogTakesTheNewBookmarkAndATitleTakenAlreadyIsAskedAbout) {
  Start(server_.Address("/Alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha"));
  Robot().Do([] {
    ZupoHotlistAdd(kBookmarks, 0, {.title = u"alpha", .address = u"http://elsewhere.example/"});
    ZupoHotlistAdd(kBookmarks, 0, {.title = u"Work", .is_folder = true});
  });
  Command(MainCommand::BookmarkPage);
  // The new folder goes where the dialog began, not into the folder chosen since.
  Robot().Tap(u"/");
  Robot().Tap(u"Work");
  Robot().Tap(u"New folder");
  Robot().Type(u"Later");
  Robot().Tap(u"OK");
  ASSERT_TRUE(Robot().WaitForText(u"Later"));
  Robot().Tap(u"OK");
  Look("bookmark-title-taken");
  Robot().Tap(u"OK");

  std::vector<ZupoNode> alphas;
  Robot().Do([&] {
    for (const ZupoNodeId id : ZupoHotlistWalk(kBookmarks)) {
      const std::optional<ZupoNode> node = ZupoHotlistGetNode(kBookmarks, id);
      if (node && EqualsIgnoreCase(node->title, WideView(u"alpha"))) alphas.push_back(*node);
    }
  });
  ASSERT_EQ(alphas.size(), 2u);
  const std::optional<ZupoNode> later = NodeTitled(u"Later");
  ASSERT_TRUE(later);
  Robot().Do([&] {
    EXPECT_EQ(later->parent, ZupoHotlistGetRoot(kBookmarks));
    EXPECT_EQ(alphas[1].parent, ZupoHotlistFindByTitle(kBookmarks, u"Later"));
  });
}

// The dialog stores the title as the user typed it, spaces and all; only an empty one is refused.
TEST_F(Bookmarks, TheTitleIsKeptAsTyped) {
  Start(server_.Address("/Alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha"));
  Command(MainCommand::BookmarkPage);
  Retype(u" Alpha at work ");
  Robot().Tap(u"OK");
  EXPECT_TRUE(NodeTitled(u" Alpha at work "));
}

// The title field of the edit dialog begins with what the entry is: a folder's picture, or the page's own icon where
// the site gave one and the skin's page picture where it did not.
TEST_F(Bookmarks, TheEditDialogShowsTheEntrysIconBeforeItsTitle) {
  constexpr uint16_t kRed565 = 0xF800;
  Start();
  Robot().Do([] {
    SavePageIcon(u"http://red.example/", {.size = {16, 16}, .pixels = std::vector<uint32_t>(16 * 16, 0xFFFF0000)});
    ZupoHotlistAdd(kBookmarks, 0, {.title = u"Red", .address = u"http://red.example/"});
    ZupoHotlistAdd(kBookmarks, 0, {.title = u"Plain", .address = u"http://plain.example/"});
    ZupoHotlistAdd(kBookmarks, 0, {.title = u"Work", .is_folder = true});
  });
  Command(MainCommand::ManageBookmarks);
  const auto icon_of = [this](std::u16string_view title, std::u16string_view edit) {
    Robot().Hold(title);
    Robot().Tap(edit);
    EXPECT_TRUE(Robot().WaitForText(u"Cancel"));
    const std::vector<uint16_t> pixels = PixelsBefore(title);
    Robot().Tap(u"Cancel");
    EXPECT_TRUE(Robot().WaitForText(u"Work"));
    return pixels;
  };
  const std::vector<uint16_t> red = icon_of(u"Red", u"Edit bookmark");
  const std::vector<uint16_t> plain = icon_of(u"Plain", u"Edit bookmark");
  const std::vector<uint16_t> folder = icon_of(u"Work", u"Edit folder");
  ASSERT_FALSE(red.empty());
  EXPECT_NE(std::ranges::count(red, kRed565), 0);
  EXPECT_EQ(std::ranges::count(plain, kRed565), 0);
  EXPECT_NE(plain, folder);
}

// Delete in the edit dialog carries the bin before its text, the two centred together; Clear, for a new entry, only
// its text.
TEST_F(Bookmarks, DeleteInTheEditDialogCarriesTheBinPicture) {
  Start();
  Robot().Do([] { ZupoHotlistAdd(kBookmarks, 0, {.title = u"Kept", .address = u"http://kept.example/"}); });
  // Whether the button's face is bare just before where its text would begin if it stood alone.
  const auto bare_before_text = [this](std::u16string_view text) {
    const std::optional<Rect> button = Robot().Find(text);
    if (!button) return false;
    const int text_width = platform::theme::BoldFont().Width(text);
    const int centre = button->x + button->width / 2;
    const platform::Surface screen = Robot().Screenshot();
    std::vector<uint16_t> pixels;
    for (int y = button->y + platform::theme::Units(4); y < button->Bottom() - platform::theme::Units(4); ++y)
      for (int x = centre - (text_width + platform::theme::Units(20)) / 2; x < centre - text_width / 2 - 1; ++x)
        pixels.push_back(screen.PixelAt({x, y}));
    return !pixels.empty() && std::ranges::adjacent_find(pixels, std::not_equal_to()) == pixels.end();
  };
  Command(MainCommand::BookmarkPage);
  ASSERT_TRUE(Robot().WaitForText(u"Clear"));
  EXPECT_TRUE(bare_before_text(u"Clear"));
  Robot().Tap(u"Cancel");

  Command(MainCommand::ManageBookmarks);
  Robot().Hold(u"Kept");
  Robot().Tap(u"Edit bookmark");
  ASSERT_TRUE(Robot().WaitForText(u"Delete"));
  EXPECT_FALSE(bare_before_text(u"Delete"));

  // While the pen holds Delete down the bin takes the accent colour; the pen then leaves without deleting.
  const auto accent_before_text = [this] {
    return std::ranges::count_if(PixelsBefore(u"Delete"),
                                 [](uint16_t pixel) { return (pixel & 0x1F) > (pixel >> 11) + 8; });
  };
  EXPECT_EQ(accent_before_text(), 0);
  const std::optional<Rect> button = Robot().Find(u"Delete");
  ASSERT_TRUE(button);
  const Point away{button->x, button->y - platform::theme::Units(60)};
  Robot().Send({platform::DisplayEvent::Type::PointerDown, button->Center()});
  EXPECT_GT(accent_before_text(), 0);
  Robot().Send({platform::DisplayEvent::Type::PointerMove, away});
  Robot().Send({platform::DisplayEvent::Type::PointerUp, away});
  Robot().Tap(u"Cancel");
  EXPECT_TRUE(NodeTitled(u"Kept"));
}

// A hold in a field of the edit dialog offers to select all, copy and paste whatever the field and the clipboard hold.
TEST_F(Bookmarks, AHoldInTheEditDialogsFieldsOffersSelectAllCopyAndPaste) {
  Start();
  Command(MainCommand::BookmarkPage);
  ASSERT_TRUE(Robot().WaitForText(u"Clear"));
  Robot().Hold(u"torvi:blank");
  ASSERT_TRUE(Robot().WaitForText(u"Select all"));
  EXPECT_TRUE(Robot().Find(u"Copy"));
  EXPECT_TRUE(Robot().Find(u"Paste"));
  Robot().Tap(u"Select all");
  Robot().Hold(u"torvi:blank");
  Robot().Tap(u"Copy");
  Robot().Do([] { EXPECT_EQ(platform::WindowManager::Get().ClipboardText(), u"torvi:blank"); });
}

TEST_F(Bookmarks, AFolderListsTheRowUpFirstThenFoldersThenEntriesInCodeUnitOrder) {
  Start();
  Robot().Do([] {
    const ZupoNodeId work = ZupoHotlistAdd(kBookmarks, 0, {.title = u"Work", .is_folder = true});
    ZupoHotlistAdd(kBookmarks, work, {.title = u"apple", .address = u"http://one.example/"});
    ZupoHotlistAdd(kBookmarks, work, {.title = u"Banana", .address = u"http://two.example/"});
    ZupoHotlistAdd(kBookmarks, work, {.title = u"zinc", .is_folder = true});
  });
  Command(MainCommand::ManageBookmarks);
  Robot().Tap(u"Work");
  ASSERT_TRUE(Robot().WaitForText(u"zinc"));
  std::vector<int> tops;
  for (const std::u16string_view row : {u"..", u"zinc", u"Banana", u"apple"}) {
    const std::optional<Rect> found = Robot().Find(row);
    ASSERT_TRUE(found) << ToUtf8(row) << "\n" << Robot().ScreenText();
    tops.push_back(found->y);
  }
  EXPECT_TRUE(std::ranges::is_sorted(tops)) << Robot().ScreenText();
  Look("bookmarks-folder-order");
}

// Manage edits the chosen entry at once, and is off while nothing or only the row that leads up is chosen; the import
// of the device's favourites is offered by a hold on that row or beside the entries.
TEST_F(Bookmarks, ManageEditsTheChosenEntryAndAHoldBesideTheEntriesOffersTheImport) {
  const platform::RegistryKey favourite(platform::RegistryHive::CurrentUser,
                                        std::string(FavoritesImporter::kRegistryKey) + "\\Registry Site");
  ASSERT_TRUE(IsOk(favourite.Write("URL", std::string("http://registry.example/"))));
  Start();
  Robot().Do([] {
    const ZupoNodeId folder = ZupoHotlistAdd(kBookmarks, 0, {.title = u"Work", .is_folder = true});
    ZupoHotlistAdd(kBookmarks, folder, {.title = u"Inside", .address = u"http://a.example/"});
  });
  const auto manage_enabled = [this] {
    bool enabled = false;
    Robot().Do([&] {
      auto* panel = dynamic_cast<platform::Dialog*>(platform::WindowManager::Get().ActiveWindow());
      const platform::Window* key = panel ? panel->FindCommand(kCommandManage) : nullptr;
      enabled = key && key->IsEnabled();
    });
    return enabled;
  };
  Command(MainCommand::ManageBookmarks);
  ASSERT_TRUE(Robot().WaitForText(u"Work"));
  EXPECT_TRUE(manage_enabled());
  Robot().Tap(u"Manage");
  ASSERT_TRUE(Robot().WaitForText(u"Title")) << Robot().ScreenText();
  EXPECT_FALSE(Robot().Find(u"Import IE Bookmarks"));
  Robot().Tap(u"Cancel");

  Robot().Tap(u"Work");
  ASSERT_TRUE(Robot().WaitForText(u".."));
  EXPECT_FALSE(manage_enabled());
  Robot().Hold(u"..");
  EXPECT_TRUE(Robot().WaitForText(u"Import IE Bookmarks")) << Robot().ScreenText();
  Robot().Tap(u"Import IE Bookmarks");
  EXPECT_TRUE(NodeTitled(u"Registry Site"));
}

}  // namespace
}  // namespace torvi
