#include <gtest/gtest.h>

#include "browsing/tabs/window_commander.h"
#include "embedding/api/core.h"
#include "embedding/api/stores.h"
#include "embedding/core/zupo_instance.h"
#include "embedding/tabs/window_entry.h"
#include "foundation/strings/ascii.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_view.h"
#include "platform/windows/theme.h"
#include "running_browser.h"
#include "shell/chrome/address_completion.h"
#include "shell/framework/dialog_base.h"
#include "shell/main_window/main_window.h"
#include "support/engine/loopback_server.h"

namespace torvi {
namespace {

using platform::VirtualKey;

TEST(AddressCompletionMatchesTest, TheTextBeginsTheAddressOrFollowsTheStartOfAPrefix) {
  const struct {
    std::u16string_view address;
    std::u16string_view typed;
    bool matches;
  } kCases[] = {
      {u"http://www.example.com/", u"exa", true},
      {u"www.example.com/", u"exam", true},
      {u"http://example.org/", u"example", true},
      {u"https://www.example.net/", u"exa", true},
      {u"http://www.example.com/", u"http", true},
      {u"http://www.example.com/", u"ttp", true},
      {u"http://e.com/example", u"example", false},
      {u"http://www.example.com/", u"Exa", false},
      {u"http://www.example.com/", u"", false},
      {u"ftp://example.com/", u"example", false},
      // A local file is kept with the host "localhost", and is typed either with or without it.
      {u"file://localhost/home/a.html", u"file:///", true},
      {u"file://localhost/home/a.html", u"file:///home/a", true},
      {u"file://localhost/home/a.html", u"file://localhost/h", true},
      {u"file://localhost/home/a.html", u"file:///usr", false},
      {u"file://localhost/home/a.html", u"home", false},
  };
  for (const auto& [address, typed, matches] : kCases)
    EXPECT_EQ(AddressCompletionMatches(address, typed), matches) << ToUtf8(address) << " " << ToUtf8(typed);
}

class AddressDialogTest : public RunningBrowser {
 protected:
  void OpenGoTo() {
    Robot().Do([] { MainWindow::Get().HandleCommand(MainCommand::GoTo); });
    ASSERT_TRUE(Robot().WaitForText(u"www."));
  }

  LoopbackServer server_{[](const LoopbackServer::Exchange& exchange) {
    exchange.Respond("<title>Alpha</title><p>The page", "Content-Type: text/html\r\n");
  }};
};

// The address is typed in a large bold face, above the box that opens it in a new window. The title bar shows the
// dialog's own caption.
TEST_F(AddressDialogTest, TheAddressIsTypedInBoldAboveTheBoxForANewWindow) {
  Start();
  OpenGoTo();
  EXPECT_TRUE(Robot().Find(u"Dialog"));
  EXPECT_TRUE(Robot().Find(u"Open URL in new window"));
  const std::optional<Rect> field = Robot().Find(u"www.");
  ASSERT_TRUE(field);
  Robot().Do([&] {
    EXPECT_GT(field->height, platform::theme::BodyFont().LineHeight());
    int size = 1;
    while (platform::UiFont{size}.LineHeight() < field->height) ++size;
    EXPECT_EQ(field->width, (platform::UiFont{size, true}.Width(u"www.")));
  });
}

// The field stands 3 pixels inside the edges, a line of its face high; the box for a new window 15 pixels in, 6 below
// its own template height; the list under both to the foot. Laying the dialog out again, as each turn of the screen
// does, keeps the box's height.
TEST_F(AddressDialogTest, TheFieldTheBoxAndTheListStandWhereTheDialogPlacesThem) {
  Start("torvi:blank", {240, 320});
  OpenGoTo();
  std::optional<int> box_height;
  for (const char* turn : {"upright", "turned", "upright again"}) {
    SCOPED_TRACE(turn);
    struct {
      Rect client, field, box, list;
      int line = 0;
    } shown;
    ASSERT_TRUE(Robot().WaitUntil([&] {
      const std::vector<DialogBase*> open = DialogBase::OpenDialogs();
      if (open.empty()) return false;
      const Point origin = open.back()->ScreenRect().Origin();
      shown.client = open.back()->CardRect().Offset(origin.x, origin.y);
      for (const platform::Window* child : open.back()->Children()) {
        if (dynamic_cast<const platform::Edit*>(child)) shown.field = child->ScreenRect();
        if (dynamic_cast<const platform::CheckBox*>(child)) shown.box = child->ScreenRect();
        if (dynamic_cast<const platform::ListView*>(child)) shown.list = child->ScreenRect();
      }
      shown.line = platform::UiFont{platform::theme::Units(15), true}.LineHeight();
      return true;
    }));
    const Rect& client = shown.client;
    const int h = shown.box.height - 3;
    EXPECT_EQ(shown.field, Rect(client.x + 3, client.y + 3, client.width - 6, shown.line + 4));
    EXPECT_EQ(shown.box, Rect(client.x + 15, client.y + h + 6, client.width - 18, h + 3));
    EXPECT_EQ(shown.list, Rect::FromEdges(client.x + 3, shown.box.Bottom(), client.Right() - 3, client.Bottom()));
    EXPECT_LE(shown.field.Bottom(), shown.box.y);
    EXPECT_EQ(shown.box.height, box_height.value_or(shown.box.height));
    box_height = shown.box.height;
    Robot().Rotate();
  }
}

// The history is asked for the first character; what follows narrows that list, matching case, and Backspace brings
// back what the last character hid.
TEST_F(AddressDialogTest, TypingNarrowsTheEntriesOfTheFirstCharacter) {
  const std::string address = server_.Address("/Alpha");
  Start("http://localhost" + address.substr(address.rfind(':')));
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"Alpha"; }));
  OpenGoTo();
  Robot().Type(u"l");
  EXPECT_TRUE(Robot().WaitForText(u"Alpha"));
  Robot().Type(u"O");
  EXPECT_FALSE(Robot().Find(u"Alpha"));
  Robot().Press(VirtualKey::Backspace);
  EXPECT_TRUE(Robot().WaitForText(u"Alpha"));
  Robot().Press(VirtualKey::F2);
}

// A file the user opened is offered while they type its address without the host the history files it under.
TEST_F(AddressDialogTest, AVisitedFileIsOfferedForItsAddressWithoutAHost) {
  device_.WriteFile(u"\\My Documents\\beta.html", "<title>Beta</title><p>A file");
  Start("file:///My%20Documents/beta.html");
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"Beta"; }));
  OpenGoTo();
  Robot().Type(u"file:///My");
  EXPECT_TRUE(Robot().WaitForText(u"Beta"));
  Robot().Press(VirtualKey::F2);
}

// What was typed is there again at the next opening once a page's field reports the third or the sixth property of its
// input mode; another property leaves the dialog to start afresh.
TEST_F(AddressDialogTest, AFieldsInputModeKeepsTheTypedTextOnlyByItsThirdOrSixthProperty) {
  Start();
  ZupoWindow window{};
  Robot().Do([&] { window = MainWindow::Get().CurrentApiWindow(); });
  const auto report = [&](int property) {
    ASSERT_TRUE(ZupoRunOnCoreThreadSync([&] {
      WindowCommander& commander = ZupoInstance::Get().Windows().Find(window)->Commander();
      EXPECT_TRUE(commander.GetInputModeListener().OnInputModeProperty(commander, property, 0));
    }));
  };
  const auto open = [&] {
    Robot().Do([] { MainWindow::Get().HandleCommand(MainCommand::GoTo); });
    return Robot().WaitForText(u"Open URL in new window");
  };
  const auto leave = [&] {
    Robot().Tap(u"Cancel");
    EXPECT_FALSE(Robot().Find(u"Open URL in new window"));
  };
  ASSERT_TRUE(open());
  Robot().Type(u"abc");
  leave();
  report(1);
  ASSERT_TRUE(open());
  EXPECT_TRUE(Robot().Find(u"www."));
  EXPECT_FALSE(Robot().Find(u"abc"));
  Robot().Type(u"abc");
  leave();
  report(6);
  ASSERT_TRUE(open());
  EXPECT_TRUE(Robot().Find(u"abc"));
  EXPECT_FALSE(Robot().Find(u"www."));
  leave();
}

// Stepping through the bookmarks leaves the field as it is, and OK opens the bookmark that the list has selected.
TEST_F(AddressDialogTest, OkOpensTheSelectedBookmarkWithoutCopyingItIntoTheField) {
  Start();
  Robot().Do([&] {
    const ZupoNodeId root = ZupoHotlistGetRoot(ZupoHotlist::Bookmarks);
    ZupoHotlistAdd(ZupoHotlist::Bookmarks, root, {.title = u"Marked", .address = FromUtf8(server_.Address("/Alpha"))});
  });
  OpenGoTo();
  Robot().Press(VirtualKey::Up);
  Robot().Press(VirtualKey::Return);
  ASSERT_TRUE(Robot().WaitForText(u"Marked"));
  Robot().Press(VirtualKey::Down);
  Robot().Press(VirtualKey::Down);
  EXPECT_TRUE(Robot().Find(u"www."));
  Robot().Press(VirtualKey::F1);
  EXPECT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"Alpha"; }));
}

// Up and Down keep to the field, the box and the list: with the list empty, Up from the field reaches the box, which
// Space ticks without leaving the dialog, and Up from the box returns to the field.
TEST_F(AddressDialogTest, TheArrowKeysMoveAmongTheFieldTheBoxAndTheList) {
  Start();
  OpenGoTo();
  Robot().Press(VirtualKey::A, {.control = true});
  Robot().Type(FromUtf8(server_.Address("/")));
  Robot().Press(VirtualKey::Up);
  Robot().Press(VirtualKey::Space);
  Robot().Press(VirtualKey::Up);
  Robot().Type(u"Alpha");
  Robot().Press(VirtualKey::Return);
  EXPECT_TRUE(WaitUntil([] { return MainWindow::Get().Tabs().size() == 2; }));
  EXPECT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"Alpha"; }));
  Robot().Do([&] { EXPECT_EQ(MainWindow::Get().CurrentTab().GetAddress(), FromUtf8(server_.Address("/Alpha"))); });
}

}  // namespace
}  // namespace torvi
