// The browser's dialogs, with the engine behind them, played by a robot on both screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "embedding/api/core.h"
#include "embedding/api/settings.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/label.h"
#include "platform/controls/list_view.h"
#include "platform/files/device.h"
#include "shell/chrome/chrome_bar.h"
#include "shell/chrome/sharing.h"
#include "shell/dialogs/file_dialogs.h"
#include "shell/dialogs/message_dialogs.h"
#include "shell/dialogs/script_dialogs.h"
#include "shell/dialogs/security_dialogs.h"
#include "shell/dialogs/vasp_dialogs.h"
#include "shell/framework/dialog_base.h"
#include "shell/framework/localized_string.h"
#include "shell/framework/skin_image_set.h"
#include "shell/framework/skinned_rows.h"
#include "shell/main_window/engine_questions.h"
#include "support/device_robot.h"
#include "support/temporary_device.h"

namespace torvi {
namespace {

using platform::VirtualKey;

constexpr WideView kServer = u"intranet.example";
constexpr uint16_t kPort = 8080;
constexpr WideView kLoginKey = u"intranet.example:8080";

class Dialogs : public testing::TestWithParam<Size> {
 protected:
  Dialogs() {
    EXPECT_EQ(PlatformStartup(), STATUS_OK);
    EXPECT_EQ(ZupoCreateInstance([](const ZupoEvent&) { return true; }), STATUS_OK);
    ZupoEnableAsync();
  }
  ~Dialogs() override {
    robot_.Stop();
    ZupoShutdown();
  }

  /// Runs `dialog` on the program's thread; `done_` is set when it has returned.
  void Show(std::function<void()> dialog) {
    done_ = false;
    robot_.Do([this, dialog = std::move(dialog)] {
      dialog();
      done_ = true;
    });
  }
  bool WaitUntilDone() {
    return robot_.WaitUntil([this] { return done_.load(); });
  }
  void Shoot(const std::string& name) {
    robot_.SaveScreenshot(name + "-" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height));
  }
  static ZupoAuthentication Request(WideView proposed_user) {
    return {.server = WideString(kServer), .port = kPort, .user_name = WideString(proposed_user), .realm = u"Staff"};
  }

  const TemporaryDevice device_;
  std::atomic<bool> done_ = false;
  DeviceRobot robot_{[](platform::ScreenDisplay& display) {
    platform::WindowManager manager(display, GetParam());
    platform::TopLevelWindow page;
    page.SetFullScreen(true);
    page.Show();
    manager.Run();
  }};
};

INSTANTIATE_TEST_SUITE_P(, Dialogs, testing::Values(Size{480, 800}, Size{240, 320}));

// A text that the language file lacks still shows which one it is: its id, as a signed number. Read into a buffer
// of a given size, a text keeps what fits before the buffer's terminator.
TEST(LocalizedStringTest, AMissingTextShowsItsIdAsASignedNumberAndABufferCutsWhatDoesNotFit) {
  const TemporaryDevice device;
  ASSERT_EQ(PlatformStartup(), STATUS_OK);
  ASSERT_EQ(ZupoCreateInstance([](const ZupoEvent&) { return true; }), STATUS_OK);
  ZupoEnableAsync();
  EXPECT_EQ(GetLocalizedString(0xFFFFFFF0), u"< -16 >");
  EXPECT_EQ(GetLocalizedString(0x7FFFFFF0), u"< 2147483632 >");
  EXPECT_EQ(GetLocalizedString(0x1DC7B7DD), u"History");

  const std::u16string long_text = GetLocalizedString(0x84185323);
  ASSERT_GT(long_text.size(), 64u);
  const struct {
    uint32_t id;
    size_t capacity;
    std::u16string shown;
  } kCases[] = {{0x1DC7B7DD, 24, u"History"}, {0x1DC7B7DD, 8, u"History"}, {0x1DC7B7DD, 7, u"Histor"},
                {0x1DC7B7DD, 1, u""},         {0x1DC7B7DD, 0, u""},        {0x84185323, 64, long_text.substr(0, 63)},
                {0xFFFFFFF0, 5, u"< -1"}};
  for (const auto& [id, capacity, shown] : kCases)
    EXPECT_EQ(GetLocalizedString(id, capacity), shown) << std::hex << id << " in " << std::dec << capacity;
  ZupoShutdown();
}

TEST_P(Dialogs, TheLoginPromptNamesTheProtectedAreaBesideTheEnginesMessage) {
  ZupoAuthentication request = Request(u"");
  request.message = u"The server needs a user name and a password.";
  std::optional<ZupoCredentials> login;
  Show([&] { login = AuthenticationDialog::Run(request); });
  ASSERT_TRUE(robot_.WaitForText(u"Log in"));
  EXPECT_TRUE(robot_.Find(u"The server needs a user name and a password.\n\u201CStaff\u201D")) << robot_.ScreenText();
  Shoot("login-realm");
  robot_.Tap(u"Cancel");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_FALSE(login);
}

TEST_P(Dialogs, TheLoginPromptFillsInThePasswordOfTheUserNameShown) {
  ASSERT_TRUE(ZupoVaspAddLogin(kLoginKey, u"anna", u"annas-secret"));
  ASSERT_TRUE(ZupoVaspAddLogin(kLoginKey, u"ben", u"bens-secret"));
  std::optional<ZupoCredentials> login;
  // Ben is proposed first, although Anna's login is the first that is stored.
  Show([&] { login = AuthenticationDialog::Run(Request(u"ben")); });
  ASSERT_TRUE(robot_.WaitForText(u"Log in")) << robot_.ScreenText();
  Shoot("login");
  robot_.Rotate();
  ASSERT_TRUE(robot_.WaitForText(u"Log in"));
  Shoot("login-turned");
  robot_.Rotate();
  robot_.Tap(u"OK");
  ASSERT_TRUE(WaitUntilDone());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->user_name, u"ben");
  EXPECT_EQ(login->password, u"bens-secret");

  Show([&] { login = AuthenticationDialog::Run(Request(u"")); });
  ASSERT_TRUE(robot_.WaitForText(u"Remember password"));
  robot_.Tap(u"Remember password");  // unticked: the login is forgotten
  robot_.Tap(u"OK");
  ASSERT_TRUE(WaitUntilDone());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->user_name, u"anna");
  EXPECT_EQ(login->password, u"annas-secret");
  ASSERT_TRUE(ZupoVaspFindLogin(kLoginKey, 0));
  EXPECT_EQ(ZupoVaspFindLogin(kLoginKey, 0)->user_name, u"ben");
  EXPECT_FALSE(ZupoVaspFindLogin(kLoginKey, 1));
}

TEST_P(Dialogs, TheLoginPromptStoresWhatIsTypedAndOffersNothingWhenPrefillingIsOff) {
  std::optional<ZupoCredentials> login;
  Show([&] { login = AuthenticationDialog::Run(Request(u"")); });
  ASSERT_TRUE(robot_.WaitForText(u"Remember password"));
  robot_.Type(u"carl");
  robot_.Press(VirtualKey::Tab);
  robot_.Type(u"pässwörd");
  robot_.Tap(u"Remember password");
  robot_.Tap(u"OK");
  ASSERT_TRUE(WaitUntilDone());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->password, u"pässwörd");
  ASSERT_TRUE(ZupoVaspFindLogin(kLoginKey, 0));
  EXPECT_EQ(ZupoVaspFindLogin(kLoginKey, 0)->password, u"pässwörd");
  EXPECT_FALSE(ZupoVaspFindLogin(u"intranet.example:8081", 0)) << "another port is another server";

  ZupoSetSetting(ZupoSetting::PrefillFormFields, 0);
  Show([&] { login = AuthenticationDialog::Run(Request(u"")); });
  ASSERT_TRUE(robot_.WaitForText(u"Remember password"));
  robot_.Tap(u"Cancel");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_FALSE(login);
  ZupoSetSetting(ZupoSetting::PrefillFormFields, 1);
}

TEST_P(Dialogs, TheLoginPromptHandsOnAndStoresAtMost99CharactersOfAUserName) {
  const WideString long_name(120, u'n');
  std::optional<ZupoCredentials> login;
  // A proposed user name without a stored login still starts with "Remember password" ticked.
  Show([&] { login = AuthenticationDialog::Run(Request(long_name)); });
  ASSERT_TRUE(robot_.WaitForText(u"Remember password"));
  robot_.Tap(u"OK");
  ASSERT_TRUE(WaitUntilDone());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->user_name, long_name.substr(0, 99));
  ASSERT_TRUE(ZupoVaspFindLogin(kLoginKey, 0));
  EXPECT_EQ(ZupoVaspFindLogin(kLoginKey, 0)->user_name, long_name.substr(0, 99));
}

TEST_P(Dialogs, AScriptPromptReportsTheStopBoxEvenWhenCancelled) {
  const ZupoDialog prompt{.kind = ZupoDialogKind::Prompt,
                          .title = u"JavaScript",
                          .message = u"Your name?",
                          .default_text = WideString(300, u'x')};
  ScriptDialogResult result;
  Show([&] { result = ScriptDialog::Run(prompt, true); });
  ASSERT_TRUE(robot_.WaitForText(u"Your name?"));
  Shoot("prompt");
  robot_.Tap(u"Stop executing scripts on this page");
  robot_.Tap(u"Cancel");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_FALSE(result.accepted);
  EXPECT_TRUE(result.stop_scripts);
  EXPECT_TRUE(result.text.empty());

  Show([&] { result = ScriptDialog::Run(prompt, false); });
  ASSERT_TRUE(robot_.WaitForText(u"Your name?"));
  EXPECT_FALSE(robot_.Find(u"Stop executing scripts on this page"));
  robot_.Press(VirtualKey::Return);
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.text, WideString(255, u'x'));
}

// Leaving a dialog's text field for one of its buttons takes the input panel down, and coming back brings it up.
TEST_P(Dialogs, TheInputPanelFollowsTheFocusInAndOutOfATextField) {
  const ZupoDialog prompt{.kind = ZupoDialogKind::Prompt, .title = u"JavaScript", .message = u"Your name?"};
  Show([&] { (void)ScriptDialog::Run(prompt, false); });
  ASSERT_TRUE(robot_.WaitForText(u"Your name?"));
  const auto panel_shown = [this] {
    std::atomic<int> shown = -1;
    robot_.Do([&] { shown = platform::WindowManager::Get().IsInputPanelShown(); });
    robot_.WaitUntil([&] { return shown.load() >= 0; });
    return shown.load() == 1;
  };
  EXPECT_TRUE(panel_shown());
  robot_.Press(VirtualKey::Tab);  // to OK
  EXPECT_FALSE(panel_shown());
  robot_.Press(VirtualKey::Tab);  // to Cancel
  robot_.Press(VirtualKey::Tab);  // back to the field
  EXPECT_TRUE(panel_shown());
  robot_.Press(VirtualKey::Escape);
  ASSERT_TRUE(WaitUntilDone());
}

// An empty field still offers to select all of it.
TEST_P(Dialogs, AnEmptyFieldsMenuOffersToSelectAll) {
  const ZupoDialog prompt{.kind = ZupoDialogKind::Prompt, .message = u"Your name?"};
  Show([&] { ScriptDialog::Run(prompt, false); });
  ASSERT_TRUE(robot_.WaitForText(u"Your name?"));
  const Rect question = *robot_.Find(u"Your name?");
  robot_.Hold(Point{question.x + 20, question.Bottom() + question.height * 2});
  std::u16string first;
  EXPECT_TRUE(robot_.WaitUntil([&] {
    const platform::TopLevelWindow* menu = platform::WindowManager::Get().ActiveWindow();
    if (!menu || menu->GetKind() != platform::TopLevelWindow::Kind::Menu) return false;
    for (const platform::Window* child : menu->Children())
      if (const auto* list = dynamic_cast<const platform::ListView*>(child); list && !list->Items().empty())
        first = list->Items().front().text;
    return true;
  }));
  EXPECT_EQ(first, u"Select all");
  robot_.Press(VirtualKey::Escape);
  robot_.Press(VirtualKey::Escape);
  EXPECT_TRUE(WaitUntilDone());
}

// Each of a page's questions names the server that asks it. Without soft keys, F1 and F2 answer nothing: the buttons,
// Return and Escape do. Alerts and confirmations are headed "Javascript" where the box that stops scripts is offered;
// an alert's own title is never shown, a question's is its caption.
TEST_P(Dialogs, ScriptQuestionsNameTheirServerAndLeaveTheSoftKeysAlone) {
  struct Case {
    ZupoDialogKind kind;
    bool offer_stop;
    std::u16string_view button;
    bool accepted;
    bool headed;
  };
  for (const Case& test :
       {Case{ZupoDialogKind::Confirm, true, u"OK", true, true},
        Case{ZupoDialogKind::Confirm, false, u"Cancel", false, false},
        Case{ZupoDialogKind::Prompt, true, u"Cancel", false, false},
        Case{ZupoDialogKind::Alert, true, u"OK", true, true}, Case{ZupoDialogKind::Alert, false, u"OK", true, false}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(test.kind) << (test.offer_stop ? " offering" : ""));
    const ZupoDialog question{
        .kind = test.kind, .title = u"JavaScript Window", .message = u"Go on?", .origin = u"http://shop.example"};
    ScriptDialogResult result{.accepted = !test.accepted};
    Show([&] { result = ScriptDialog::Run(question, test.offer_stop); });
    ASSERT_TRUE(robot_.WaitForText(u"http://shop.example"));
    if (test.kind == ZupoDialogKind::Confirm && test.offer_stop) Shoot("confirm");
    EXPECT_EQ(robot_.Find(u"Javascript").has_value(), test.headed);
    EXPECT_EQ(robot_.Find(u"JavaScript Window").has_value(), test.kind != ZupoDialogKind::Alert);
    robot_.Press(VirtualKey::F1);
    robot_.Press(VirtualKey::F2);
    EXPECT_FALSE(done_);
    robot_.Tap(test.button);
    ASSERT_TRUE(WaitUntilDone());
    EXPECT_EQ(result.accepted, test.accepted);
  }
}

// The exit question has no soft keys: F1 neither exits nor F2 stays, and its three buttons answer.
TEST_P(Dialogs, TheExitQuestionLeavesTheSoftKeysAlone) {
  for (const auto& [button, answer] :
       {std::pair{u"Yes", ExitDialog::Answer::Exit}, std::pair{u"No", ExitDialog::Answer::Stay}}) {
    ExitDialog::Answer given = ExitDialog::Answer::Minimize;
    Show([&] { given = ExitDialog::Run(); });
    ASSERT_TRUE(robot_.WaitForText(u"Minimize"));
    if (answer == ExitDialog::Answer::Exit) Shoot("exit");
    robot_.Press(VirtualKey::F1);
    robot_.Press(VirtualKey::F2);
    EXPECT_FALSE(done_);
    robot_.Tap(button);
    ASSERT_TRUE(WaitUntilDone());
    EXPECT_EQ(given, answer);
  }
}

/// The texts of the open dialog's rows.
std::vector<WideString> ListedRows() {
  std::vector<WideString> rows;
  const auto dialogs = DialogBase::OpenDialogs();
  if (dialogs.empty()) return rows;
  std::function<void(const platform::Window&)> look = [&](const platform::Window& window) {
    if (const auto* list = dynamic_cast<const platform::ListView*>(&window))
      for (const platform::ListItem& item : list->Items()) rows.push_back(item.text);
    for (const platform::Window* child : window.Children()) look(*child);
  };
  look(*dialogs.back());
  return rows;
}

/// Whether each row of the open dialog's lists has a picture.
std::vector<bool> ListedIcons() {
  std::vector<bool> icons;
  const auto dialogs = DialogBase::OpenDialogs();
  if (dialogs.empty()) return icons;
  std::function<void(const platform::Window&)> look = [&](const platform::Window& window) {
    if (const auto* list = dynamic_cast<const platform::ListView*>(&window))
      for (const platform::ListItem& item : list->Items()) icons.push_back(static_cast<bool>(item.icon));
    for (const platform::Window* child : window.Children()) look(*child);
  };
  look(*dialogs.back());
  return icons;
}

// The choice keeps the position last chosen: Delete acts on it again after a deletion, on the name that moved up
// into it, and OK answers it; past the end of the list Delete finds nothing.
TEST_P(Dialogs, TheUserNameChoiceStartsOnTheFirstNameAndKeepsItsPlaceAfterADeletion) {
  std::optional<int> chosen;
  Show([&] { chosen = VaspUserChoiceDialog::Run({u"anna", u"ben"}); });
  ASSERT_TRUE(robot_.WaitForText(u"anna"));
  robot_.Tap(u"OK");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(chosen, 0);

  Show([&] { chosen = VaspUserChoiceDialog::Run({u"anna", u"ben", u"", u"dora"}); });
  ASSERT_TRUE(robot_.WaitForText(u"dora"));
  EXPECT_NE(robot_.ScreenText().find("Select the username"), std::string::npos) << robot_.ScreenText();
  Shoot("choose-login");
  robot_.Tap(u"Delete");  // the first name is chosen to begin with
  robot_.Tap(u"Delete");  // and then the one that moved up into its place
  robot_.Do([] { EXPECT_EQ(ListedRows(), (std::vector<WideString>{u"", u"dora"})); });
  robot_.Tap(u"dora");
  robot_.Tap(u"Delete");
  robot_.Tap(u"Delete");  // nothing is left at the last place
  robot_.Do([] { EXPECT_EQ(ListedRows(), (std::vector<WideString>{u""})); });
  robot_.Press(VirtualKey::Up);  // the login without a user name
  robot_.Tap(u"OK");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(chosen, 0);

  // Once the list is empty only Cancel is left.
  Show([&] { chosen = VaspUserChoiceDialog::Run({u"anna"}); });
  ASSERT_TRUE(robot_.WaitForText(u"anna"));
  robot_.Tap(u"Delete");
  EXPECT_FALSE(robot_.Find(u"anna"));
  robot_.Press(VirtualKey::Return);
  EXPECT_FALSE(done_) << "OK has nothing to answer";
  robot_.Tap(u"Cancel");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_FALSE(chosen);
}

TEST_P(Dialogs, TheStorePromptAnswersWhatWasChosenAndDiscardsOnCancel) {
  ZupoVaspChoice choice = ZupoVaspChoice::Store;
  Show([&] { choice = VaspSavePromptDialog::Run(); });
  ASSERT_TRUE(robot_.WaitForText(u"Store it for this page"));
  Shoot("store-prompt");
  robot_.Tap(u"Cancel");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(choice, ZupoVaspChoice::Discard);

  Show([&] { choice = VaspSavePromptDialog::Run(); });
  ASSERT_TRUE(robot_.WaitForText(u"Store it for this page"));
  robot_.Tap(u"Store it for this page");
  robot_.Tap(u"Never for this site");
  robot_.Tap(u"OK");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(choice, ZupoVaspChoice::NeverForServer);
}

TEST_P(Dialogs, ThePasswordListGroupsBySiteAndDeletesEverythingOnlyWhenAsked) {
  ASSERT_TRUE(ZupoVaspAddLogin(u"http://a.ex/one", u"anna", u"1"));
  ASSERT_TRUE(ZupoVaspAddLogin(u"http://a.ex/two", u"ben", u"2"));
  ASSERT_TRUE(ZupoVaspAddLogin(kLoginKey, u"carl", u"3"));
  Show([] { VaspListDialog::Run(); });
  ASSERT_TRUE(robot_.WaitForText(u"a.ex"));
  robot_.Tap(u"a.ex");
  ASSERT_TRUE(robot_.WaitForText(u"http://a.ex/two ben"));
  Shoot("passwords");
  // The switch stands at the top left at its own size, and its label 5 pixels to the right of it, as high as the
  // higher of the two.
  Rect client, box, label;
  ASSERT_TRUE(robot_.WaitUntil([&] {
    const std::vector<DialogBase*> open = DialogBase::OpenDialogs();
    if (open.empty()) return false;
    const Point origin = open.back()->ScreenRect().Origin();
    client = open.back()->CardRect().Offset(origin.x, origin.y);
    for (const platform::Window* child : open.back()->Children()) {
      if (dynamic_cast<const platform::CheckBox*>(child)) box = child->ScreenRect();
      if (child->Text() == u"Fill in forms with stored passwords") label = child->ScreenRect();
    }
    return true;
  }));
  EXPECT_EQ(box.Origin(), Point(client.x + 5, client.y + 5));
  EXPECT_EQ(label.Origin(), Point(box.Right() + 5, client.y + 5));
  EXPECT_EQ(label.Right(), client.Right() - 5);
  EXPECT_GE(label.height, box.height);
  robot_.Tap(box.Center());
  robot_.Tap(u"Delete");
  ASSERT_TRUE(robot_.WaitForText(u"Delete all stored passwords?"));
  robot_.Tap(u"Cancel");
  EXPECT_EQ(ZupoVaspGetLogins().size(), 3u);
  robot_.Tap(u"Delete");
  robot_.Tap(u"OK");
  ASSERT_TRUE(robot_.WaitForText(u"No passwords are stored."));
  EXPECT_TRUE(ZupoVaspGetLogins().empty());
  robot_.Press(VirtualKey::Escape);
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(ZupoGetSetting(ZupoSetting::PrefillFormFields), 0) << "Cancel keeps the switch too";
  ZupoSetSetting(ZupoSetting::PrefillFormFields, 1);
}

// Sites are listed in the order of their names, whatever order the logins were stored in, and a site's logins in
// the order of their rows, each with its site's picture; the chosen row is bold.
TEST_P(Dialogs, ThePasswordListSortsSitesAndTheirLoginsByName) {
  ASSERT_TRUE(ZupoVaspAddLogin(u"http://b.ex/two", u"zed", u"1"));
  ASSERT_TRUE(ZupoVaspAddLogin(u"http://a.ex/one", u"anna", u"2"));
  ASSERT_TRUE(ZupoVaspAddLogin(u"http://b.ex/one", u"bea", u"3"));
  // An address without a scheme is named by what comes before its first "/", and is a site of its own even where
  // that name repeats.
  ASSERT_TRUE(ZupoVaspAddLogin(u"c.ex/realm", u"cat", u"4"));
  ASSERT_TRUE(ZupoVaspAddLogin(u"c.ex/other", u"cid", u"5"));
  Show([] { VaspListDialog::Run(); });
  ASSERT_TRUE(robot_.WaitForText(u"b.ex"));
  robot_.Do([] { EXPECT_EQ(ListedRows(), (std::vector<WideString>{u"a.ex", u"b.ex", u"c.ex", u"c.ex"})); });
  robot_.Tap(u"b.ex");
  ASSERT_TRUE(robot_.WaitForText(u"http://b.ex/one bea"));
  robot_.Do([] {
    EXPECT_EQ(ListedRows(), (std::vector<WideString>{u"a.ex", u"b.ex", u"http://b.ex/one bea", u"http://b.ex/two zed",
                                                     u"c.ex", u"c.ex"}));
    // A login's row shows its site's picture, as the site's row does.
    EXPECT_EQ(ListedIcons(), (std::vector<bool>{true, true, true, true, true, true}));
  });
  // Only the chosen row is bold: its letters stand wider than when another row is chosen.
  const auto ink_width = [&](std::u16string_view text) {
    const auto row = robot_.Find(text);
    if (!row) return 0;
    const platform::Surface screen = robot_.Screenshot();
    const auto sum = [&](int x, int y) {
      const platform::Color color = platform::Color::From565(screen.PixelAt({x, y}));
      return color.red + color.green + color.blue;
    };
    const int background = sum(row->Right() - 1, row->y + row->height / 2);
    int first = 0, last = -1;
    for (int x = row->x; x < row->Right(); ++x)
      for (int y = row->y; y < row->Bottom(); ++y) {
        if (std::abs(sum(x, y) - background) < 3 * 80) continue;
        if (last < first) first = x;
        last = x;
      }
    return last - first + 1;
  };
  const int site_chosen = ink_width(u"b.ex");
  const int login_alone = ink_width(u"http://b.ex/one bea");
  robot_.Tap(u"http://b.ex/one bea");
  EXPECT_LT(ink_width(u"b.ex"), site_chosen - 1) << site_chosen;
  EXPECT_GT(ink_width(u"http://b.ex/one bea"), login_alone + 1) << login_alone;
  robot_.Tap(u"Delete");
  robot_.Tap(u"OK");
  ASSERT_TRUE(robot_.WaitForText(u"No passwords are stored."));
  robot_.Press(VirtualKey::Escape);
  ASSERT_TRUE(WaitUntilDone());
}

// A row of the password list is its address and user name in a line of the given length, of which each takes at
// most a third once they do not fit whole.
TEST(VaspLoginLine, CutsTheAddressAndTheUserNameToTheLine) {
  const struct {
    const char16_t* address;
    const char16_t* user;
    size_t host;
    int capacity;
    const char16_t* line;
  } cases[] = {
      {u"http://a.example/one", u"anna", 9, 30, u"http://a.example/one anna"},
      {u"https://bank.example/accounts/login", u"anna", 12, 30, u"https:... anna"},
      {u"https://b.ex", u"abcdefghijklmnopqrstuvwxyzabcdefghijklmn", 4, 45, u"https://b.ex abcdefghijk..."},
      {u"http://news.example/very/long/path/to/login", u"anna", 12, 30, u"../ver... anna"},
      {u"http://news.example/a/b", u"anna", 12, 24, u"../a/b anna"},
      {u"http://a.example/one", u"a-rather-long-user-name", 9, 30, u"../one a-rath..."},
  };
  for (const auto& each : cases)
    EXPECT_EQ(VaspLoginLine(each.address, each.user, each.host, each.capacity), each.line) << ToUtf8(each.address);
}

TEST_P(Dialogs, ACertificateIsAcceptedForGoodOnlyAfterASecondQuestion) {
  const ZupoDialog warning{.kind = ZupoDialogKind::Certificate,
                           .title = u"Security warning",
                           .message = u"The certificate of bank.example has expired.",
                           .may_remember = true,
                           .certificates = {{.short_name = u"bank.example", .issuer = u"Example CA"}},
                           .comments = {u"The certificate has expired."}};
  ZupoAnswer answer = ZupoAnswer::Ok;
  Show([&] { answer = CertificateWarningDialog::Run(warning); });
  ASSERT_TRUE(robot_.WaitForText(u"Always accept"));
  Shoot("certificate");
  robot_.Rotate();
  Shoot("certificate-turned");
  robot_.Rotate();
  robot_.Press(VirtualKey::Return);
  EXPECT_FALSE(done_) << "Return never accepts a doubtful certificate";
  robot_.Tap(u"View");
  ASSERT_TRUE(robot_.WaitForText(u"Example CA"));
  EXPECT_TRUE(robot_.Find(u"Allow connections to sites using this certificate")) << robot_.ScreenText();
  EXPECT_TRUE(robot_.Find(u"Warn me before using this certificate"));
  Shoot("certificate-details");
  robot_.Press(VirtualKey::Escape);
  robot_.Tap(u"Always accept");
  ASSERT_TRUE(robot_.WaitForText(u"Accept this certificate from now on, without asking again?"));
  robot_.Tap(u"Cancel");
  EXPECT_FALSE(done_);
  robot_.Tap(u"Cancel");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(answer, ZupoAnswer::Cancel);
}

// Where each control of the dialog on top stands on the screen, by its text, and the dialog's client area.
struct PlacedControls {
  Rect client;
  std::map<WideString, Rect> by_text;
  std::vector<std::pair<Rect, bool>> check_boxes;  // where, and whether it is shown
  Rect list;
  std::vector<platform::ListItem> items;
  bool install_shown = false;
};

bool ReadTopDialog(DeviceRobot& robot, PlacedControls& placed) {
  return robot.WaitUntil([&] {
    const std::vector<DialogBase*> open = DialogBase::OpenDialogs();
    if (open.empty()) return false;
    placed = {};
    const Point origin = open.back()->ScreenRect().Origin();
    placed.client = open.back()->CardRect().Offset(origin.x, origin.y);
    for (const platform::Window* child : open.back()->Children()) {
      const Rect at = child->Bounds().Offset(origin.x, origin.y);
      if (const auto* list = dynamic_cast<const platform::ListView*>(child)) {
        placed.list = at;
        placed.items = list->Items();
      } else if (dynamic_cast<const platform::CheckBox*>(child)) {
        placed.check_boxes.emplace_back(at, child->IsVisible());
      } else if (!child->Text().empty()) {
        placed.by_text[child->Text()] = at;
        if (child->Text() == u"Install") placed.install_shown = child->IsVisible();
      }
    }
    return true;
  });
}

// The warning names the server's own certificate, the one that the question is about, and says the engine's message
// as it stands; the details show its subject, its issuer and the engine's comments, each under its heading.
TEST_P(Dialogs, ACertificateWarningNamesTheServersCertificateAndItsDetailsGiveTheComments) {
  const WideString message = u"The certificate has expired.\nThe issuer is not known.";
  const ZupoDialog warning{
      .kind = ZupoDialogKind::Certificate,
      .title = u"Security warning",
      .message = message,
      .certificates = {{.short_name = u"bank.example",
                        .full_name = u"CN=bank.example",
                        .issuer = u"CN=Example CA",
                        .valid_from = u"2020-01-01",
                        .details = u"https://bank.example/\r\nThe certificate has expired.\r\n\r\nVersion 3\r\n"},
                       {.short_name = u"Example CA", .full_name = u"CN=Example CA"}},
      .comments = {u"The certificate has expired.", u"The issuer is not known."}};
  Show([&] { CertificateWarningDialog::Run(warning); });
  ASSERT_TRUE(robot_.WaitForText(u"Cancel"));
  PlacedControls shown;
  ASSERT_TRUE(ReadTopDialog(robot_, shown));
  EXPECT_TRUE(shown.by_text.contains(message));
  EXPECT_EQ(robot_.ScreenText().find("\u2022"), std::string::npos) << robot_.ScreenText();
  ASSERT_EQ(shown.items.size(), 1u);
  EXPECT_EQ(shown.items[0].text, u"bank.example");

  robot_.Tap(u"View");
  ASSERT_TRUE(robot_.WaitForText(u"Comments"));
  ASSERT_TRUE(ReadTopDialog(robot_, shown));
  std::vector<WideString> rows;
  for (const platform::ListItem& item : shown.items) rows.push_back(item.text);
  EXPECT_EQ(rows,
            (std::vector<WideString>{u"Issued to", u"CN=bank.example", u"Issued by", u"CN=Example CA", u"Comments",
                                     u"https://bank.example/", u"The certificate has expired.", u"Version 3"}));
  robot_.Tap(u"Cancel");
  ASSERT_TRUE(robot_.WaitForText(u"Accept"));
  robot_.Tap(u"Cancel");
  ASSERT_TRUE(WaitUntilDone());
}

constexpr WideView kLongDetail =
    u"The connection to this site is encrypted, but the certificate it showed was issued by an authority that this "
    u"device does not know, so the name in it cannot be trusted without your word";

constexpr WideView kShortLines = u"The issuer of bank.example is not known.\nAsk its owner.\nOr go back.";

// The details of a certificate are one list, each text under its heading and broken at its line ends (and where a
// line is wider than the list, so that none is cut off), with the two
// boxes under it and OK and Cancel, 20 apart, centred under those; the warning puts its message across the top, the
// list with the certificate's name under it with VIEW beside it, and spreads Accept, Install and Cancel with equal
// gaps below, Install keeping its place where it is not offered. Both in both turns. Turned, the message keeps the
// area of its text, where its text needs no more, and the list never moves up and keeps its height.
TEST_P(Dialogs, TheCertificateWarningAndItsDetailsPlaceTheirControlsBySize) {
  const ZupoDialog warning{.kind = ZupoDialogKind::Certificate,
                           .title = u"Security warning",
                           .message = WideString(kShortLines),
                           .certificates = {{.short_name = u"bank.example",
                                             .full_name = u"CN=bank.example\r\nO=Bank",
                                             .issuer = u"CN=Nobody\r\n\r\nO=Nowhere\n",
                                             .valid_from = u"2026-01-01",
                                             .valid_to = u"2028-01-01",
                                             .details = WideString(kLongDetail)}}};
  Show([&] { CertificateWarningDialog::Run(warning); });
  ASSERT_TRUE(robot_.WaitForText(u"View"));
  std::optional<PlacedControls> first, last;
  for (const char* turn : {"upright", "turned", "upright again"}) {
    SCOPED_TRACE(turn);
    Shoot(std::string("certificate-placed-") + turn);
    PlacedControls shown;
    ASSERT_TRUE(ReadTopDialog(robot_, shown));
    const Rect& client = shown.client;
    const Rect message = shown.by_text.at(WideString(kShortLines));
    if (last) {
      const Rect before = last->by_text.at(WideString(kShortLines));
      const int kept = before.width * before.height / (client.width - 16) + 1;
      int needs = 0;
      robot_.Do([&] { needs = platform::Label(kShortLines).PreferredHeight(client.width - 16); });
      if (client.width < before.width) {
        EXPECT_GT(kept, needs) << "three short lines, kept from the wide turn";
      }
      EXPECT_EQ(message.height, std::max(kept, needs));
      EXPECT_EQ(shown.list.y - client.y, std::max(message.Bottom() + 15 - client.y, last->list.y - last->client.y));
      EXPECT_EQ(shown.list.height, first->list.height);
    } else {
      EXPECT_EQ(message.y, client.y + 8);
      EXPECT_EQ(shown.list.y, message.Bottom() + 15);
    }
    const Rect view = shown.by_text.at(u"View");
    const Rect accept = shown.by_text.at(u"Accept");
    const Rect install = shown.by_text.at(u"Install");
    const Rect cancel = shown.by_text.at(u"Cancel");
    EXPECT_FALSE(shown.install_shown);
    EXPECT_EQ(message.x, client.x + 8);
    EXPECT_EQ(message.width, client.width - 16);
    EXPECT_EQ(shown.list.x, client.x + 10);
    EXPECT_GE(shown.list.y, message.Bottom() + 15);
    EXPECT_EQ(shown.list.width, client.width - view.width - 30);
    EXPECT_EQ(view.Origin(), Point(shown.list.Right() + 10, shown.list.y));
    ASSERT_EQ(shown.items.size(), 1u);
    EXPECT_EQ(shown.items[0].text, u"bank.example");
    const int gap = (client.width - accept.width - install.width - cancel.width) / 4;
    const int y = shown.list.Bottom() + (client.Bottom() - accept.height - shown.list.Bottom() - 8) / 2;
    EXPECT_EQ(accept.Origin(), Point(client.x + gap, y));
    EXPECT_EQ(install.Origin(), Point(client.x + 2 * gap + accept.width, y));
    EXPECT_EQ(cancel.Origin(), Point(client.x + 3 * gap + accept.width + install.width, y));
    EXPECT_LE(cancel.Right(), client.Right());
    EXPECT_LE(accept.Bottom(), client.Bottom());
    if (!first) first = shown;
    last = shown;
    robot_.Rotate();
  }
  robot_.Rotate();

  robot_.Tap(u"View");
  ASSERT_TRUE(robot_.WaitForText(u"CN=Nobody"));
  for (const char* turn : {"upright", "turned"}) {
    SCOPED_TRACE(turn);
    Shoot(std::string("certificate-details-placed-") + turn);
    PlacedControls shown;
    ASSERT_TRUE(ReadTopDialog(robot_, shown));
    std::vector<WideString> rows;
    for (const platform::ListItem& item : shown.items) rows.push_back(item.text);
    ASSERT_GT(rows.size(), 8u);
    EXPECT_EQ(std::vector<WideString>(rows.begin(), rows.begin() + 7),
              (std::vector<WideString>{u"Issued to", u"CN=bank.example", u"O=Bank", u"Issued by", u"CN=Nobody",
                                       u"O=Nowhere", u"Comments"}));
    // The long line is in two rows or more, which together say all of it.
    WideString joined;
    for (size_t row = 7; row < rows.size(); ++row) joined += (joined.empty() ? u"" : u" ") + rows[row];
    EXPECT_EQ(joined, kLongDetail);
    const Rect& client = shown.client;
    ASSERT_EQ(shown.check_boxes.size(), 2u);
    const Rect first = shown.check_boxes[0].first;
    const Rect second = shown.check_boxes[1].first;
    const Rect allow = shown.by_text.at(u"Allow connections to sites using this certificate");
    const Rect warn = shown.by_text.at(u"Warn me before using this certificate");
    const Rect ok = shown.by_text.at(u"OK");
    const Rect cancel = shown.by_text.at(u"Cancel");
    EXPECT_EQ(shown.list.x, client.x + 10);
    EXPECT_EQ(shown.list.width, client.width - 20);
    EXPECT_EQ(first.Origin(), Point(client.x + 10, shown.list.Bottom() + 10));
    // A label is its box's height and one more, unless it needs more lines to be read whole.
    const auto row_bottom = [](const Rect& box, const Rect& label) {
      return label.height > box.height + 1 ? label.Bottom() : box.Bottom();
    };
    EXPECT_EQ(second.Origin(), Point(client.x + 10, row_bottom(first, allow) + 5));
    EXPECT_EQ(allow.Origin(), Point(first.Right() + 5, first.y));
    EXPECT_EQ(warn.Origin(), Point(second.Right() + 5, second.y));
    for (const auto& [box, label] : {std::pair{first, allow}, std::pair{second, warn}}) {
      EXPECT_GE(label.height, box.height + 1);
      EXPECT_EQ(label.Right(), client.Right() - 10);
    }
    EXPECT_GE(allow.width, robot_.Find(u"Allow connections to sites using this certificate")->width)
        << "the label is cut";
    EXPECT_EQ(ok.y, row_bottom(second, warn) + 10);
    EXPECT_EQ(cancel, Rect(ok.Right() + 20, ok.y, cancel.width, ok.height));
    EXPECT_EQ(ok.x, client.x + 10 + (client.width - ok.width - cancel.width - 40) / 2);
    EXPECT_LE(ok.Bottom(), client.Bottom()) << "the buttons are cut off";
    robot_.Rotate();
  }
  robot_.Tap(u"Cancel");
  ASSERT_TRUE(robot_.WaitForText(u"Accept"));
  robot_.Tap(u"Cancel");
  ASSERT_TRUE(WaitUntilDone());
}

TEST_P(Dialogs, ACertificateIsRefusedForGoodOnlyAfterASecondQuestion) {
  const ZupoDialog warning{.kind = ZupoDialogKind::Certificate,
                           .title = u"Security warning",
                           .message = u"The issuer of bank.example is not known.",
                           .may_remember = true,
                           .certificates = {{.short_name = u"bank.example", .issuer = u"Nobody"}}};
  ZupoAnswer answer = ZupoAnswer::Ok;
  Show([&] { answer = CertificateWarningDialog::Run(warning); });
  ASSERT_TRUE(robot_.WaitForText(u"Never accept"));
  robot_.Tap(u"Never accept");
  ASSERT_TRUE(robot_.WaitForText(
      u"Refuse this certificate from now on? Sites that show it will not be opened, and you will not be asked again."));
  robot_.Tap(u"OK");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(answer, ZupoAnswer::RejectAndRemember);
}

TEST_P(Dialogs, ARootIsInstalledOnlyWhereOfferedAndAfterASecondQuestion) {
  ZupoDialog warning{.kind = ZupoDialogKind::Certificate,
                     .message = u"The issuer of intranet.example is not trusted.",
                     .may_remember = true,
                     .may_install = true,
                     .certificates = {{.short_name = u"intranet.example", .issuer = u"intranet.example"}}};
  ZupoAnswer answer = ZupoAnswer::Ok;
  Show([&] { answer = CertificateWarningDialog::Run(warning); });
  ASSERT_TRUE(robot_.WaitForText(u"Install"));
  robot_.Tap(u"Install");
  ASSERT_TRUE(
      robot_.WaitForText(u"Trust the root of this certificate as an authority? Every site it certifies will "
                         u"then be opened without a warning."));
  robot_.Tap(u"OK");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(answer, ZupoAnswer::Install);

  warning.may_install = false;
  Show([&] { answer = CertificateWarningDialog::Run(warning); });
  ASSERT_TRUE(robot_.WaitForText(u"Never accept"));
  EXPECT_FALSE(robot_.Find(u"Install"));
  robot_.Tap(u"Cancel");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(answer, ZupoAnswer::Cancel);
}

TEST_P(Dialogs, TheClientCertificateChoiceAnswersTheChosenOneOrNone) {
  const ZupoDialog choice{.kind = ZupoDialogKind::ClientCertificate,
                          .title = u"Choose a certificate",
                          .origin = u"https://bank.example:443/",
                          .certificates = {{.short_name = u"Anna at work", .issuer = u"Work CA"},
                                           {.short_name = u"Anna at home", .issuer = u"Home CA"}}};
  for (const bool cancel : {false, true}) {
    std::optional<size_t> chosen = 7;
    Show([&] { chosen = ClientCertificateDialog::Run(choice); });
    ASSERT_TRUE(robot_.WaitForText(u"Anna at home"));
    if (!cancel) Shoot("client-certificate");
    robot_.Tap(u"Anna at home");
    robot_.Tap(u"View");
    ASSERT_TRUE(robot_.WaitForText(u"Home CA"));
    robot_.Press(VirtualKey::Escape);
    robot_.Tap(cancel ? u"Cancel" : u"OK");
    ASSERT_TRUE(WaitUntilDone());
    EXPECT_EQ(chosen, cancel ? std::nullopt : std::optional<size_t>(1));
  }
}

TEST_P(Dialogs, TheExitQuestionAndNoticesAnswerAsTheirButtonsSay) {
  ExitDialog::Answer answer = ExitDialog::Answer::Exit;
  Show([&] { answer = ExitDialog::Run(); });
  ASSERT_TRUE(robot_.WaitForText(u"Would you like to exit Torvi9?"));
  Shoot("exit");
  robot_.Tap(u"Minimize");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(answer, ExitDialog::Answer::Minimize);
  Show([&] { answer = ExitDialog::Run(); });
  ASSERT_TRUE(robot_.WaitForText(u"Would you like to exit Torvi9?"));
  robot_.Press(VirtualKey::Escape);
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(answer, ExitDialog::Answer::Stay);

  bool confirmed = true;
  Show([&] { confirmed = ConfirmDialog::Run(u"Torvi", u"Replace the saved page?"); });
  ASSERT_TRUE(robot_.WaitForText(u"Replace the saved page?"));
  Shoot("confirm");
  robot_.Tap(u"Cancel");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_FALSE(confirmed);

  Show([] { NoticeDialog::Run(u"Memory is low", u"Close some tabs.", NoticeDialog::Kind::Warning); });
  ASSERT_TRUE(robot_.WaitForText(u"Close some tabs."));
  Shoot("notice");
  robot_.Tap(u"Ok");
  EXPECT_TRUE(WaitUntilDone());
}

// The exit question stands as its dialog places it, upright and turned: with h the soft-key bar's height, an h x h
// picture at the top left, the title beside it two bars high, and the three answers as big as "Yes" along the foot,
// "Minimize" 12 wider and ending at the right margin. Nothing overlaps or leaves the card.
TEST_P(Dialogs, TheExitQuestionPlacesItsControlsByTheSizeOfItsCard) {
  Show([] { (void)ExitDialog::Run(); });
  ASSERT_TRUE(robot_.WaitForText(u"Minimize"));
  const WideString title = GetLocalizedString(0x5B7512DB);
  for (const char* turn : {"upright", "turned"}) {
    SCOPED_TRACE(turn);
    Shoot(std::string("exit-") + turn);
    struct Placed {
      Rect card, picture, title, question, yes, no, minimize;
    } shown;
    ASSERT_TRUE(robot_.WaitUntil([&] {
      const std::vector<DialogBase*> open = DialogBase::OpenDialogs();
      if (open.empty()) return false;
      const Point origin = open.back()->ScreenRect().Origin();
      shown.card = open.back()->CardRect().Offset(origin.x, origin.y);
      for (const platform::Window* child : open.back()->Children()) {
        const Rect at = child->Bounds().Offset(origin.x, origin.y);
        if (child->Bounds().IsEmpty()) continue;
        const WideString& text = child->Text();
        if (text.empty()) shown.picture = at;
        if (text == title) shown.title = at;
        if (text == u"Would you like to exit Torvi9?") shown.question = at;
        if (text == u"Yes") shown.yes = at;
        if (text == u"No") shown.no = at;
        if (text == u"Minimize") shown.minimize = at;
      }
      return true;
    }));
    const int h = ChromeBar::BarHeight();
    const Rect& card = shown.card;
    const int w = shown.yes.width;
    const int b = shown.yes.height;
    const int d = (card.width - 3 * w - 10) / 2 + w - 6;
    const int y = card.height - b - 10;
    EXPECT_EQ(shown.picture, Rect(card.x + 5, card.y + 5, h, h));
    EXPECT_EQ(shown.title, Rect(card.x + h + 10, card.y + 5, card.width - h - 15, 2 * h));
    EXPECT_EQ(shown.yes, Rect(card.x + 5, card.y + y, w, b));
    EXPECT_EQ(shown.no, Rect(card.x + 5 + d, card.y + y, w, b));
    EXPECT_EQ(shown.minimize, Rect(card.x + 5 + 2 * d, card.y + y, w + 12, b));
    EXPECT_GE(shown.minimize.width, robot_.Find(u"Minimize")->width) << "the caption is cut";
    EXPECT_LE(shown.minimize.Right(), card.Right());
    EXPECT_LE(shown.question.Bottom(), shown.yes.y);
    EXPECT_GT(shown.no.x, shown.yes.Right());
    EXPECT_GT(shown.minimize.x, shown.no.Right());
    EXPECT_TRUE(Rect::At({}, GetParam()).Contains(card) ||
                Rect::At({}, {GetParam().height, GetParam().width}).Contains(card));
    robot_.Rotate();
  }
  robot_.Tap(u"No");
  EXPECT_TRUE(WaitUntilDone());
}

// A confirmation has no icon; under the caption its text stands 5 pixels inside the card down to its buttons, and OK
// and Cancel, each as wide as Cancel, stand 10 pixels from the two edges and 6 above the foot. A message's text takes
// the upper half of the area under the caption, and its OK keeps its own width in the middle, two thirds down.
TEST_P(Dialogs, AConfirmationsButtonsStandAtTheEdgesAndAMessagesOkInTheMiddle) {
  struct Shown {
    bool icon = true;
    Rect card, text, ok, cancel;
  };
  const auto read_dialog = [this](Shown& shown, WideView text) {
    return robot_.WaitUntil([&] {
      const std::vector<DialogBase*> open = DialogBase::OpenDialogs();
      if (open.empty()) return false;
      const Point origin = open.back()->ScreenRect().Origin();
      const platform::Window* ok = open.back()->FindCommand(kCommandOk);
      const platform::Window* cancel = open.back()->FindCommand(kCommandCancel);
      shown = {.icon = open.back()->HasIcon(),
               .card = open.back()->CardRect().Offset(origin.x, origin.y),
               .ok = ok ? ok->ScreenRect() : Rect(),
               .cancel = cancel ? cancel->ScreenRect() : Rect()};
      for (const platform::Window* child : open.back()->Children())
        if (child->Text() == text) shown.text = child->ScreenRect();
      return true;
    });
  };
  Shown confirm;
  Show([] { (void)ConfirmDialog::Run(u"Saved pages", u"Replace the saved page?"); });
  ASSERT_TRUE(robot_.WaitForText(u"Replace the saved page?"));
  ASSERT_TRUE(read_dialog(confirm, u"Replace the saved page?"));
  Shoot("confirm-placed");
  robot_.Tap(u"Cancel");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_FALSE(confirm.icon);
  const int cancel_width = confirm.cancel.width;
  EXPECT_EQ(confirm.ok.width, cancel_width);
  EXPECT_EQ(confirm.ok.height, confirm.cancel.height);
  EXPECT_EQ(confirm.ok.Origin(), Point(confirm.card.x + 10, confirm.card.Bottom() - confirm.ok.height - 6));
  EXPECT_EQ(confirm.cancel.Origin(), Point(confirm.card.Right() - cancel_width - 10, confirm.ok.y));
  EXPECT_EQ(confirm.text.x, confirm.card.x + 5);
  EXPECT_EQ(confirm.text.width, confirm.card.width - 10);
  EXPECT_EQ(confirm.text.Bottom(), confirm.ok.y);
  EXPECT_GT(confirm.text.y, confirm.card.y) << "below the caption";

  Shown message;
  Show([] { MessageDialog::Run(u"Saved pages", u"The page is saved."); });
  ASSERT_TRUE(robot_.WaitForText(u"The page is saved."));
  ASSERT_TRUE(read_dialog(message, u"The page is saved."));
  Shoot("message-placed");
  robot_.Tap(u"OK");
  ASSERT_TRUE(WaitUntilDone());
  const int top = message.text.y - 5;
  const int height = message.card.Bottom() - top;
  EXPECT_EQ(message.text, Rect(message.card.x + 5, top + 5, message.card.width - 10, height / 2));
  EXPECT_LT(message.ok.width, message.card.width / 2);
  EXPECT_NEAR(message.ok.Center().x, message.card.Center().x, 1);
  EXPECT_EQ(message.ok.y, top + 2 * height / 3);
  EXPECT_LE(message.ok.Bottom(), message.card.Bottom());
}

// With no messaging program on the device, a link that cannot be sent is told with the error icon, selected text in a
// plain box.
TEST_P(Dialogs, ATextThatCannotBeSentIsToldInAPlainBox) {
  constexpr WideView kNotSent = u"The message could not be sent by this device.";
  // Whether the open notice says so, and with an icon.
  const auto notice_icon = [this, kNotSent] {
    std::optional<bool> icon;
    robot_.WaitUntil([&] {
      const auto dialogs = DialogBase::OpenDialogs();
      if (dialogs.empty()) return false;
      for (const platform::ScreenText& shown : platform::WindowManager::Get().ListScreenText())
        if (shown.text == kNotSent) icon = dialogs.back()->HasIcon();
      return icon.has_value();
    });
    return icon;
  };
  Show([] { SendLink(MessageComposer::Kind::Sms, u"http://example.com/"); });
  EXPECT_EQ(notice_icon(), true) << "a link\n" << robot_.ScreenText();
  robot_.Tap(u"Ok");
  ASSERT_TRUE(WaitUntilDone());

  Show([] { SendTextBySms(u"Selected words"); });
  EXPECT_EQ(notice_icon(), false) << "selected text\n" << robot_.ScreenText();
  robot_.Tap(u"OK");
  EXPECT_TRUE(WaitUntilDone());
}

// A message box of the engine shows the icon that its raiser gave it, as a notice with its own Ok; one without an icon
// is a plain box.
TEST_P(Dialogs, AnEngineMessageBoxShowsTheIconItCameWith) {
  const struct {
    ZupoDialogIcon icon;
    bool has_icon;
    WideView button;
  } kCases[] = {{ZupoDialogIcon::Error, true, u"Ok"},
                {ZupoDialogIcon::Information, true, u"Ok"},
                {ZupoDialogIcon::None, false, u"OK"}};
  for (const auto& [icon, has_icon, button] : kCases) {
    Show([icon] {
      AskDialogRequest(
          {.kind = ZupoDialogKind::Question, .title = u"Torvi", .message = u"Told", .has_cancel = false, .icon = icon},
          ZupoWindow::None);
    });
    ASSERT_TRUE(robot_.WaitForText(u"Told")) << robot_.ScreenText();
    const auto dialogs = DialogBase::OpenDialogs();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back()->HasIcon(), has_icon) << static_cast<int>(icon);
    if (icon == ZupoDialogIcon::Error) Shoot("engine-error-box");
    robot_.Tap(button);
    ASSERT_TRUE(WaitUntilDone());
  }
}

// A question about two texts together puts them into a sentence of its own.
TEST_P(Dialogs, AQuestionWithAPlaceNamesBothPartsOfItsMessage) {
  Show([] {
    AskDialogRequest({.kind = ZupoDialogKind::QuestionWithPlace, .message = u"Use the camera @ place.example"},
                     ZupoWindow::None);
  });
  ASSERT_TRUE(robot_.WaitForText(u"Use the camera\nat place.example")) << robot_.ScreenText();
  robot_.Tap(u"OK");
  ASSERT_TRUE(WaitUntilDone());

  // Without the separator neither part is known.
  Show([] { AskDialogRequest({.kind = ZupoDialogKind::QuestionWithPlace, .message = u"Unsplit"}, ZupoWindow::None); });
  ASSERT_TRUE(robot_.WaitForText(u"\nat ")) << robot_.ScreenText();
  robot_.Tap(u"Cancel");
  EXPECT_TRUE(WaitUntilDone());
}

// A menu row is as high as its icon while nine rows fit on the screen, or eleven without icons, and a separator is an
// empty row of its own.
TEST_P(Dialogs, MenuRowsLetNineFitTheScreenAndASeparatorIsARowOfItsOwn) {
  const platform::Picture icon(Size{40, 40}, std::vector<uint32_t>(40 * 40, 0xFF336699));
  const bool small = GetParam().height == 320;
  robot_.Do([&] {
    EXPECT_EQ(MenuRowHeight({.text = u"Row", .icon = icon}, /*has_icons=*/true), small ? 35 : 40);
    EXPECT_EQ(MenuRowHeight({.text = u"Row", .icon = icon}, /*has_icons=*/false), small ? 29 : 40);
  });

  int row_height = 0;
  robot_.Do([&] { row_height = MenuRowHeight({.text = u"First"}, false); });
  Show([] {
    platform::Menu menu = SkinnedMenu({{.command = 1, .text = u"First"}});
    menu.AddSeparator();
    menu.Add({.command = 2, .text = u"Second"});
    menu.Track(Point{10, 10});
  });
  const auto first = robot_.Find(u"First");
  const auto second = robot_.Find(u"Second");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->y - first->y, row_height + 10);
  robot_.Press(VirtualKey::Escape);
  EXPECT_TRUE(WaitUntilDone());
}

// An entry that cannot be chosen is written in dark grey at full strength, not faded, and a selection never lights it.
TEST_P(Dialogs, AMenuEntryThatCannotBeChosenIsWrittenInDarkGrey) {
  Show([] {
    platform::Menu menu =
        SkinnedMenu({{.command = 1, .text = u"Open"}, {.command = 2, .text = u"Shut", .enabled = false}});
    menu.Track(Point{10, 10});
  });
  ASSERT_TRUE(robot_.WaitForText(u"Shut"));
  robot_.Press(VirtualKey::Down);
  robot_.Press(VirtualKey::Down);
  Shoot("menu-disabled-entry");
  const Rect text = *robot_.Find(u"Shut");
  const platform::Surface screen = robot_.Screenshot();
  constexpr uint16_t kDarkGrey = 7 << 11 | 14 << 5 | 6;  // 0x393831 in the screen's 5-6-5 bits
  int grey = 0;
  for (int y = text.y; y < text.Bottom(); ++y)
    for (int x = text.x; x < text.Right(); ++x) grey += screen.PixelAt({x, y}) == kDarkGrey;
  EXPECT_GT(grey, 0);
  robot_.Press(VirtualKey::Escape);
  EXPECT_TRUE(WaitUntilDone());
}

/// A panel with a Menu soft key that notes every command it is sent.
class MenuPanel : public DialogBase {
 public:
  explicit MenuPanel(std::vector<platform::MenuEntry> items) : DialogBase(Style::Card, u"Panel"), items_(items) {
    AddSoftKeys({kCommandMenu, kCommandClose});
  }
  std::vector<int> commands;

 private:
  bool OnCommand(int command) override {
    commands.push_back(command);
    return command == kCommandClose;
  }
  std::vector<platform::MenuEntry> GetMenuItems() override { return items_; }

  std::vector<platform::MenuEntry> items_;
};

// The Menu key sends its own command after the entry chosen, and alone when there is nothing to choose.
TEST_P(Dialogs, TheMenuSoftKeySendsItsCommandAfterTheChoiceAndWithoutAMenu) {
  for (const bool has_entries : {false, true}) {
    SCOPED_TRACE(has_entries);
    std::vector<platform::MenuEntry> items;
    if (has_entries) items.push_back({.command = 77, .text = u"Sort"});
    std::vector<int> commands;
    Show([&] {
      MenuPanel panel(items);
      panel.RunModal();
      commands = panel.commands;
    });
    ASSERT_TRUE(robot_.WaitForText(u"Menu"));
    robot_.Tap(u"Menu");
    if (has_entries) {
      ASSERT_TRUE(robot_.WaitForText(u"Sort"));
      robot_.Tap(u"Sort");
    }
    ASSERT_TRUE(robot_.WaitForText(u"Cancel"));
    robot_.Tap(u"Cancel");
    ASSERT_TRUE(WaitUntilDone());
    const std::vector<int> expected =
        has_entries ? std::vector<int>{77, kCommandMenu, kCommandClose} : std::vector<int>{kCommandMenu, kCommandClose};
    EXPECT_EQ(commands, expected);
  }
}

/// Whether the rows of the open dialog's list wear the skin's folder picture.
bool ShowsFolderIcons() {
  const auto dialogs = DialogBase::OpenDialogs();
  if (dialogs.empty()) return false;
  const platform::ListView* list = nullptr;
  std::function<void(const platform::Window&)> look = [&](const platform::Window& window) {
    if (const auto* found = dynamic_cast<const platform::ListView*>(&window)) list = found;
    for (const platform::Window* child : window.Children()) look(*child);
  };
  look(*dialogs.back());
  if (!list || list->Items().empty()) return false;
  const platform::Picture folder = LoadSkinBitmap("FolderSub Enable");
  return std::ranges::all_of(list->Items(), [&](const platform::ListItem& item) {
    if (item.icon.GetSize() != folder.GetSize()) return false;
    for (int y = 0; y < folder.GetSize().height; ++y) {
      if (!std::equal(folder.Row(y), folder.Row(y) + folder.GetSize().width, item.icon.Row(y))) return false;
    }
    return true;
  });
}

// Choosing a file to send: the labels of the location and the type one above the other at the left, each box beside
// its label as high as it and reaching 5 pixels short of the right edge, and the list under both to 5 pixels above the
// foot, upright and turned.
TEST_P(Dialogs, TheFileToSendIsChosenFromBoxesBesideTheirLabelsAboveTheList) {
  Show([] { (void)ChooseUploadFile(); });
  ASSERT_TRUE(robot_.WaitForText(u"Program Files"));
  const WideString location = GetLocalizedString(0xF63BCFE4);
  const WideString type = GetLocalizedString(0xC4417CF9);
  for (const char* turn : {"upright", "turned"}) {
    SCOPED_TRACE(turn);
    struct {
      Rect client, location_label, type_label, list;
      std::vector<Rect> boxes;
    } shown;
    ASSERT_TRUE(robot_.WaitUntil([&] {
      const std::vector<DialogBase*> open = DialogBase::OpenDialogs();
      if (open.empty()) return false;
      const Point origin = open.back()->ScreenRect().Origin();
      shown.client = open.back()->CardRect().Offset(origin.x, origin.y);
      shown.boxes.clear();
      for (const platform::Window* child : open.back()->Children()) {
        if (child->Text() == location) shown.location_label = child->ScreenRect();
        if (child->Text() == type) shown.type_label = child->ScreenRect();
        if (dynamic_cast<const platform::ComboBox*>(child)) shown.boxes.push_back(child->ScreenRect());
        if (dynamic_cast<const platform::ListView*>(child)) shown.list = child->ScreenRect();
      }
      return true;
    }));
    Shoot(std::string("open-file-") + turn);
    ASSERT_EQ(shown.boxes.size(), 2u);
    const Rect& client = shown.client;
    const int w = shown.location_label.width;
    const int h = shown.location_label.height;
    EXPECT_GE(w, robot_.Find(location)->width);
    EXPECT_EQ(shown.location_label.Origin(), Point(client.x + 5, client.y + 5));
    EXPECT_EQ(shown.type_label, Rect(client.x + 5, client.y + h + 10, w, h));
    EXPECT_EQ(shown.boxes[0], Rect(client.x + w + 10, client.y + 5, client.width - w - 15, h));
    EXPECT_EQ(shown.boxes[1], Rect(client.x + w + 10, client.y + h + 10, client.width - w - 15, h));
    EXPECT_EQ(shown.list, Rect(client.x + 5, client.y + 2 * h + 15, client.width - 10, client.height - 2 * h - 20));
    robot_.Rotate();
  }
  robot_.Press(VirtualKey::F2);
  EXPECT_TRUE(WaitUntilDone());
}

TEST_P(Dialogs, TheFileDialogsSaveUnderAPlainNameAndAskBeforeReplacing) {
  const std::string documents = platform::ToHostPath("\\My Documents");
  std::ofstream(documents + "/page.html") << "old";
  std::optional<WideString> path;
  // Without a folder chosen the path is the location and the name, which keeps none of the suggestion's folders.
  Show([&] { path = ChooseSaveFile(u"..\\..\\Windows\\page.html", {}); });
  ASSERT_TRUE(robot_.WaitForText(u"Main memory"));
  EXPECT_TRUE(robot_.Find(u"page.html"));
  EXPECT_TRUE(robot_.Find(u".html"));
  Shoot("save-as");
  // The heading, the labels, the buttons and the first location are the language file's texts of their numbers.
  constexpr uint32_t kShownTexts[] = {0xC234BF2B, 0xFC4153B8, 0xE5C59274, 0xC4417CF9,
                                      0xF63BCFE4, 0xC453A8EE, 0x3FF7B951, 0x17E400D7};
  for (const uint32_t id : kShownTexts)
    EXPECT_TRUE(robot_.Find(GetLocalizedString(id))) << std::hex << id << "\n" << robot_.ScreenText();
  robot_.Tap(u"Save");
  ASSERT_TRUE(robot_.WaitForText(u"page.html exists already. Replace it?"));
  EXPECT_TRUE(robot_.Find(GetLocalizedString(0x4D59C9F7)));
  EXPECT_EQ(GetLocalizedString(0x5BFC71DC), u"%s exists already. Replace it?");
  robot_.Tap(u"Cancel");
  EXPECT_FALSE(done_);
  robot_.Tap(u"Save");
  robot_.Tap(u"OK");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(path, u"\\My Documents\\page.html");

  // The kind of content chooses its folder of the location; "None" leaves it out.
  std::filesystem::create_directories(documents + "/My Pictures");
  std::filesystem::create_directories(documents + "/Work");
  Show([&] { path = ChooseSaveFile(u"photo.png", "image/png"); });
  ASSERT_TRUE(robot_.WaitForText(u"My Pictures"));
  robot_.Tap(u"Save");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(path, u"\\My Documents\\My Pictures\\photo.png");
  Show([&] { path = ChooseSaveFile(u"photo.png", "image/png"); });
  robot_.Tap(u"My Pictures");
  robot_.Tap(u"Work");
  robot_.Tap(u"Save");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(path, u"\\My Documents\\Work\\photo.png");
  Show([&] { path = ChooseSaveFile(u"song.amr", "application/octet-stream"); });
  ASSERT_TRUE(robot_.WaitForText(u"None"));
  robot_.Tap(u"Save");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(path, u"\\My Documents\\song.amr");

  Show([&] { path = ChooseSaveFile(u"a:b.png", "image/png"); });
  ASSERT_TRUE(robot_.WaitForText(u"My Pictures"));
  robot_.Type(u"x:y.png");
  robot_.Press(VirtualKey::Return);
  ASSERT_NE(robot_.ScreenText().find("without slashes"), std::string::npos) << robot_.ScreenText();
  EXPECT_TRUE(GetLocalizedString(0x7F1A45A3).starts_with(u"Type a name without slashes"));
  EXPECT_TRUE(robot_.Find(GetLocalizedString(0xAF3BAB7E)));
  robot_.Press(VirtualKey::Return);
  EXPECT_FALSE(done_);
  robot_.Press(VirtualKey::Escape);
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_FALSE(path);

  // Choosing a file to send starts at the top of the device, whatever kind of file it is; the location goes to the
  // documents, and a tap on a folder enters it.
  Show([&] { path = ChooseUploadFile(); });
  ASSERT_TRUE(robot_.WaitForText(u"Program Files"));
  EXPECT_TRUE(robot_.Find(u"*.*"));
  EXPECT_EQ(robot_.ScreenText().find("page.html"), std::string::npos);
  robot_.Do([] {
    EXPECT_TRUE(ShowsFolderIcons());
    // The device's own folders, in the order of any listing.
    EXPECT_EQ(ListedRows(),
              (std::vector<WideString>{u"Application Data", u"My Documents", u"Program Files", u"Temp", u"Windows"}));
  });
  // Folders and files come in one order.
  std::ofstream(documents + "/Notes.txt") << "notes";
  robot_.Tap(u"Main memory");
  robot_.Tap(u"Main memory");
  ASSERT_TRUE(robot_.WaitForText(u"page.html"));
  robot_.Do([] {
    const std::vector<WideString> rows = ListedRows();
    const auto at = [&](WideView name) { return std::ranges::find(rows, name) - rows.begin(); };
    EXPECT_LT(at(u"My Pictures"), at(u"Notes.txt"));
    EXPECT_LT(at(u"Notes.txt"), at(u"Work"));
    EXPECT_LT(at(u"Work"), at(u"page.html"));
    EXPECT_LT(at(u"page.html"), static_cast<ptrdiff_t>(rows.size()));
  });
  Shoot("open-file");
  robot_.Tap(u"page.html");
  EXPECT_FALSE(done_) << "the first tap only takes the file up";
  robot_.Tap(u"page.html");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(path, u"\\My Documents\\page.html");

  std::ofstream(documents + "/photo.PNG") << "png";
  const ZupoFileFilter filters[] = {{u"image/png (*.png)", u"*.png"}, {u"*", u"*"}};
  Show([&] { path = ChooseUploadFile(filters); });
  robot_.Tap(u"My Documents");
  ASSERT_TRUE(robot_.WaitForText(u"photo.PNG"));
  // A folder below the top is headed by the row that leads back up, which at a top-level folder is the top again.
  robot_.Do([] { EXPECT_EQ(ListedRows().front(), u".."); });
  robot_.Tap(u"..");
  ASSERT_TRUE(robot_.WaitForText(u"Program Files"));
  robot_.Tap(u"My Documents");
  ASSERT_TRUE(robot_.WaitForText(u"photo.PNG"));
  Shoot("open-file-of-a-kind");
  EXPECT_EQ(robot_.ScreenText().find("page.html"), std::string::npos) << "only the kind the page asks for";
  robot_.Tap(u"image/png (*.png)");
  robot_.Tap(u"All files");
  ASSERT_TRUE(robot_.WaitForText(u"page.html"));
  robot_.Tap(u"page.html");
  robot_.Tap(u"page.html");
  ASSERT_TRUE(WaitUntilDone());
  EXPECT_EQ(path, u"\\My Documents\\page.html");
}

}  // namespace
}  // namespace torvi
