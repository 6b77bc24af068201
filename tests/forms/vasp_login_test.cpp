// The password manager on real pages: a login is captured when its form is submitted, stored when the user agrees,
// and filled in again after a restart, only where it belongs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "browsing/tabs/window_commander_manager.h"
#include "forms/form_values.h"
#include "forms/values/form_value_list.h"
#include "forms/values/form_value_radio_check.h"
#include "forms/vasp/vasp_manager.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/prefs_manager.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

constexpr std::string_view kLoginPage =
    "<form action='/session' method=post><input id=user name=user><input id=pass type=password name=pass>"
    "<input type=submit id=go name=go value=Go></form>";
constexpr WideView kPassword = u"s3cret-pässwört";
constexpr WideView kMasterPassword = u"Zq7-tornado";
constexpr std::string_view kRichPage =
    "<form action='/session'><input id=user name=user><input id=pass type=password name=pass>"
    "<select id=s name=s multiple><option>a<option>b<option>c</select>"
    "<input type=radio name=r value=x id=rx><input type=radio name=r value=Y id=ry>"
    "<input type=checkbox name=c id=c><input type=submit id=go name=go value=Go></form>";
constexpr std::string_view kChangePage =
    "<form action='/session'><input id=user name=user><input id=pass type=password name=pass>"
    "<input id=again type=password name=again><input type=submit id=go name=go value=Go></form>";
constexpr std::string_view kUnrememberedPage =
    "<form action='/session' autocomplete=off><input id=user name=user><input id=pass type=password name=pass>"
    "<input type=submit id=go name=go value=Go></form>";
constexpr std::string_view kScriptedLoginPage =
    "<form action='/session' method=post><input id=user name=user><input id=pass type=password name=pass>"
    "<button type=button id=go onclick='this.form.submit()'>Go</button></form>";
constexpr std::string_view kLanguagePage =
    "<form action='/session'><select id=lang name=lang><option>en<option>fi</select><input id=user name=user>"
    "<input id=pass type=password name=pass><input type=submit id=go name=go value=Go></form>";
const std::string kHtml = "Content-Type: text/html; charset=utf-8\r\n";

/// Answers for the user: each question is noted, and stays open until the test answers it.
struct UserAnswers : VaspListener {
  bool OnStoreQuery(WideView page_url) override {
    asked.push_back(ToUtf8(page_url));
    return true;
  }
  bool OnChooseLogin(const std::vector<WideString>& names) override {
    choices.push_back(names);
    return true;
  }
  void OnStoreRefused() override { ++refusals; }
  std::vector<std::string> asked;
  int refusals = 0;
  std::vector<std::vector<WideString>> choices;
};

/// Gives the master password when the engine asks for it, from a list; none once the list is used up.
struct MasterPasswordUser : CertificateListener {
  std::optional<WideString> AskPasswordNow(WindowCommander*, const PasswordQuestion&) override {
    ++questions;
    if (answers.empty()) return std::nullopt;
    WideString answer(answers.front());
    answers.erase(answers.begin());
    return answer;
  }
  std::vector<WideView> answers;
  int questions = 0;
};

class VaspLoginTest : public PageTest {
 protected:
  VaspLoginTest() { VaspManager::Get().AddListener(answers_); }
  ~VaspLoginTest() override {
    if (VaspManager* manager = VaspManager::TryGet()) manager->RemoveListener(answers_);
  }

  void Restart() {
    VaspManager::Get().RemoveListener(answers_);
    CloseTab();
    RestartEngine();
    OpenNewTab();
    VaspManager::Get().AddListener(answers_);
  }
  void LogIn(std::string_view user, WideView password, const std::string& page = "/login") {
    LoadUrl(server_.Address(page));
    TypeInto("user", user);
    TypeInto("pass", ToUtf8(password));
    if (HasElement("again")) TypeInto("again", ToUtf8(password));
    Click("go");
    WaitUntilLoaded();
  }
  /// Replaces what is there, which the password manager may have filled in.
  void TypeInto(std::string_view id, std::string_view text) {
    Click(id);
    PressKey(Key::End);
    for (size_t left = ValueOf(id).size(); left > 0; --left) PressKey(Key::Backspace);
    Type(text);
  }
  WideString ValueOf(std::string_view id) { return ById(id).GetFormValue()->GetValueText(ById(id)); }
  /// Whether any file of the device holds the text as UTF-8 or as UTF-16.
  bool AnyFileHolds(WideView text) const {
    std::string wide;
    for (const char16_t unit : text) wide += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(device_.Root())) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string content{std::istreambuf_iterator<char>(in), {}};
      if (content.find(ToUtf8(text)) != std::string::npos || content.find(wide) != std::string::npos) {
        ADD_FAILURE() << entry.path();
        return true;
      }
    }
    return false;
  }

  UserAnswers answers_;
  LoopbackServer server_{[](const LoopbackServer::Exchange& exchange) {
    const std::string path = exchange.Path();
    const std::string_view page = path == "/login" || path == "/login2" ? kLoginPage
                                  : path == "/rich"                     ? kRichPage
                                  : path == "/change"                   ? kChangePage
                                  : path == "/off"                      ? kUnrememberedPage
                                  : path == "/scripted"                 ? kScriptedLoginPage
                                  : path == "/lang" || path == "/lang2" ? kLanguagePage
                                                                        : "<p id=done>welcome";
    exchange.Respond(page, kHtml);
  }};
};

TEST_F(VaspLoginTest, ALoginIsStoredWhenAskedAndFilledInAfterARestart) {
  LogIn("anna", kPassword);
  ASSERT_EQ(answers_.asked, std::vector{server_.Address("/login")});
  VaspManager::Get().AnswerStoreQuery(VaspAnswer::Store);
  ASSERT_EQ(VaspManager::Get().LogProfile().entries.size(), 1u);
  EXPECT_EQ(VaspManager::Get().LogProfile().entries[0].GetDisplayName(), u"anna");

  Restart();
  EXPECT_FALSE(AnyFileHolds(kPassword));
  LoadUrl(server_.Address("/login"));
  EXPECT_EQ(ValueOf("user"), u"anna");
  EXPECT_EQ(ValueOf("pass"), kPassword);
  EXPECT_TRUE(HasElement("user")) << "filling in on load never submits";
}

TEST_F(VaspLoginTest, FieldsThatTheLoginFillsInWearAFrame) {
  constexpr uint32_t kMark = 0xFFCD00;
  // One unit inside the field's own frame. (The right side of a field whose text runs on may carry a mark of its own.)
  const auto framed = [&](std::string_view id) {
    const Rect field = RectOf(id);
    const Point middle = field.Center();
    return PixelAt({field.x + 2, middle.y}) == kMark && PixelAt({middle.x, field.y + 2}) == kMark &&
           PixelAt({middle.x, field.Bottom() - 3}) == kMark;
  };
  LoadUrl(server_.Address("/login"));
  EXPECT_EQ(CountPixels(RectOf("pass"), kMark), 0);
  LogIn("anna", kPassword);
  VaspManager::Get().AnswerStoreQuery(VaspAnswer::Store);
  LoadUrl(server_.Address("/login"));
  EXPECT_TRUE(framed("user"));
  EXPECT_TRUE(framed("pass"));
  EXPECT_EQ(CountPixels(RectOf("go"), kMark), 0);
}

TEST_F(VaspLoginTest, ALoginThatAScriptSubmitsIsCapturedToo) {
  LogIn("anna", kPassword, "/scripted");
  EXPECT_TRUE(HasElement("done"));
  EXPECT_EQ(answers_.asked, std::vector{server_.Address("/scripted")});
}

// A page keeps one login: whoever logs in there later brings it up to date without a question.
TEST_F(VaspLoginTest, ALaterLoginOnAPageWithAStoredOneUpdatesItUnasked) {
  LogIn("anna", u"first");
  VaspManager::Get().AnswerStoreQuery(VaspAnswer::Store);
  LogIn("anna", u"second");
  LogIn("ben", u"bens");
  EXPECT_EQ(answers_.asked.size(), 1u);
  const auto& entries = VaspManager::Get().LogProfile().entries;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].GetDisplayName(), u"ben");
  EXPECT_EQ(VaspManager::Get().GetFieldPassword(entries[0].fields[1]), WideString(u"bens"));

  // A login kept for the whole server, from another of its pages, is offered beside it.
  LogIn("cleo", u"cleos", "/login2");
  ASSERT_EQ(answers_.asked.size(), 2u);
  VaspManager::Get().AnswerStoreQuery(VaspAnswer::StoreForServer);
  LoadUrl(server_.Address("/login"));
  ASSERT_EQ(answers_.choices.size(), 1u);
  EXPECT_EQ(answers_.choices[0], (std::vector<WideString>{u"ben", u"cleo"}));
  VaspManager::Get().ChooseLogin(1);
  Settle();
  WaitUntilLoaded();
  EXPECT_TRUE(HasElement("done")) << "a login chosen by the user is submitted";
}

// The user is asked about one login at a time: a question from another tab replaces the one still open, and the
// answer goes to the login that the user sees.
TEST_F(VaspLoginTest, ANewQuestionDiscardsTheOneStillOpen) {
  LogIn("anna", u"annas");
  const std::unique_ptr<TestTab> first = SetTabAside();
  OpenNewTab();
  LogIn("ben", u"bens");
  ASSERT_EQ(answers_.asked.size(), 2u);
  VaspManager::Get().AnswerStoreQuery(VaspAnswer::Store);
  VaspManager::Get().AnswerStoreQuery(VaspAnswer::Store);
  const auto& entries = VaspManager::Get().LogProfile().entries;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].GetDisplayName(), u"ben");
}

TEST_F(VaspLoginTest, TheUserNameIsWhatFillsATextFieldNotAChoiceBeforeIt) {
  LogIn("anna", u"annas", "/lang");
  VaspManager::Get().AnswerStoreQuery(VaspAnswer::Store);
  LogIn("ben", u"bens", "/lang2");
  ASSERT_EQ(answers_.asked.size(), 2u);
  VaspManager::Get().AnswerStoreQuery(VaspAnswer::StoreForServer);
  LoadUrl(server_.Address("/lang"));
  ASSERT_EQ(answers_.choices.size(), 1u);
  EXPECT_EQ(answers_.choices[0], (std::vector<WideString>{u"anna", u"ben"}));
  ASSERT_EQ(CorePrefs::Get().Write(CorePref::VaspAutosubmit, 0), STATUS_OK);
  VaspManager::Get().ChooseLogin(1);
  EXPECT_EQ(ValueOf("user"), u"ben");
  EXPECT_EQ(ValueOf("pass"), u"bens");
}

TEST_F(VaspLoginTest, NothingIsFilledInForAnotherServerOrUnderAForeignTopFrame) {
  LogIn("anna", kPassword);
  VaspManager::Get().AnswerStoreQuery(VaspAnswer::Store);

  std::string other = server_.Address("/login");
  other.replace(other.find("127.0.0.1"), 9, "localhost");
  LoadUrl(other);
  EXPECT_EQ(ValueOf("user"), u"");
  EXPECT_EQ(ValueOf("pass"), u"");

  LoadHtml("<iframe id=frame src='" + server_.Address("/login") + "'></iframe>");
  WaitUntilLoaded();
  FramesDocument& inner = DocOf("pass");
  EXPECT_NE(&inner, &Doc());
  EXPECT_EQ(ValueOf("pass"), u"");
}

TEST_F(VaspLoginTest, APersonalProfileFillsAnyPageWhenAskedButNeverAPassword) {
  VaspManager& manager = VaspManager::Get();
  const size_t profile = manager.AddProfile();
  VaspPageEntry entry;
  entry.fields = {{.name = u"email", .value = u"anna@example.org"},
                  {.name = u"city", .value = u"Turku"},
                  {.name = u"secret", .value = u"x", .is_password = true}};
  ASSERT_EQ(manager.SetProfileEntry(profile, std::move(entry)), STATUS_OK);
  ASSERT_EQ(manager.SetCurrentProfile(profile), STATUS_OK);
  Restart();
  ASSERT_EQ(VaspManager::Get().GetCurrentProfile(), static_cast<int32_t>(profile));

  const std::string page =
      "<form><input id=email name=EMAIL><input id=city name=city type=hidden>"
      "<input id=secret name=secret type=password><input id=other name=other></form>";
  LoadHtml(page);
  EXPECT_EQ(ValueOf("email"), u"") << "loading a page fills in nothing from a profile";
  VaspManager::Get().UseOnDocument(Doc());
  EXPECT_EQ(ValueOf("email"), u"anna@example.org");
  EXPECT_EQ(ValueOf("city"), u"") << "nor what the user cannot see";
  EXPECT_EQ(ValueOf("secret"), u"");
  EXPECT_EQ(ValueOf("other"), u"");
}

TEST_F(VaspLoginTest, NeverForThisPageStopsTheQuestions) {
  LogIn("anna", kPassword);
  VaspManager::Get().AnswerStoreQuery(VaspAnswer::NeverForPage);
  LogIn("anna", kPassword);
  EXPECT_EQ(answers_.asked.size(), 1u);
  EXPECT_FALSE(AnyFileHolds(kPassword));
}

TEST_F(VaspLoginTest, NeverOnTheServerStopsTheQuestionsOnAllItsPagesAndOffersNothingToChoose) {
  LogIn("anna", kPassword);
  VaspManager::Get().AnswerStoreQuery(VaspAnswer::NeverForServer);
  LogIn("anna", kPassword, "/lang");
  LogIn("anna", kPassword);
  EXPECT_EQ(answers_.asked.size(), 1u);
  EXPECT_TRUE(answers_.choices.empty());
}

TEST_F(VaspLoginTest, ChoicesAreRestoredExactlyAndOnlyPlainLoginFormsAreCaptured) {
  LoadUrl(server_.Address("/rich"));
  auto& list = static_cast<FormValueList&>(*ById("s").GetFormValue());
  for (const int option : {0, 2}) ASSERT_EQ(list.SelectIndex(ById("s"), option, true), STATUS_OK);
  Click("ry");
  TypeInto("user", "anna");
  TypeInto("pass", "pw");
  Click("go");
  WaitUntilLoaded();
  VaspManager::Get().AnswerStoreQuery(VaspAnswer::Store);
  const auto& fields = VaspManager::Get().LogProfile().entries.at(0).fields;
  EXPECT_TRUE(std::ranges::none_of(fields, [](const VaspField& field) { return field.name == u"c"; }))
      << "a box that the user left alone is not kept";

  LoadUrl(server_.Address("/rich"));
  auto& restored = static_cast<FormValueList&>(*ById("s").GetFormValue());
  EXPECT_EQ(restored.GetSelectedIndexes(ById("s")), (std::vector<int>{0, 2}));
  EXPECT_FALSE(static_cast<FormValueRadioCheck&>(*ById("rx").GetFormValue()).IsChecked(ById("rx")));
  EXPECT_TRUE(static_cast<FormValueRadioCheck&>(*ById("ry").GetFormValue()).IsChecked(ById("ry")));
  EXPECT_EQ(ValueOf("pass"), u"pw");

  LogIn("anna", u"new", "/change");
  ASSERT_EQ(CorePrefs::Get().Write(CorePref::AutocompleteOffDisablesVasp, 1), STATUS_OK);
  LogIn("anna", u"new", "/off");
  EXPECT_EQ(answers_.asked.size(), 1u) << "neither a change of password nor a form that says so is captured";
}

TEST_F(VaspLoginTest, ASitesOwnSettingDecidesWhetherItsFormsMayRefuseToBeRemembered) {
  ASSERT_EQ(PrefsManager::Get().WriteOverrideByName(u"127.0.0.1", "User Prefs", "AutocompleteOff Disables Vasp", u"1",
                                                    OverrideSource::User),
            STATUS_OK);
  LogIn("anna", u"pw", "/off");
  EXPECT_TRUE(answers_.asked.empty()) << "the site honours autocomplete=off although other sites do not";

  EXPECT_TRUE(PrefsManager::Get().RemoveOverrides(u"127.0.0.1", OverrideSource::User));
  LogIn("anna", u"pw", "/off");
  EXPECT_EQ(answers_.asked.size(), 1u);
}

TEST_F(VaspLoginTest, UnderMasterPasswordProtectionNothingIsStoredOrFilledInAndTheUserIsTold) {
  LogIn("anna", kPassword);
  VaspManager::Get().AnswerStoreQuery(VaspAnswer::Store);
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::UseParanoidMailpassword, 1), STATUS_OK);

  LoadUrl(server_.Address("/login"));
  EXPECT_EQ(ValueOf("pass"), u"") << "a stored password stays shut away";
  LogIn("ben", u"bens");
  EXPECT_EQ(answers_.asked.size(), 1u);
  EXPECT_EQ(answers_.refusals, 1);
  EXPECT_EQ(VaspManager::Get().StoreLogin(u"intranet.example", u"ben", u"bens"), STATUS_ACCESS_DENIED);
  EXPECT_EQ(VaspManager::Get().LogProfile().entries.size(), 1u);
  EXPECT_TRUE(VaspManager::Get().Logins().empty());
  EXPECT_FALSE(AnyFileHolds(u"bens"));
}

TEST_F(VaspLoginTest, UnderMasterPasswordProtectionPasswordsOpenWithTheMasterPasswordAlone) {
  MasterPasswordUser user;
  WindowCommanderManager::Get().SetCertificateListener(&user);
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::UseParanoidMailpassword, 1), STATUS_OK);
  // The first protected login asks for a new master password, twice, and for the password itself to store it.
  user.answers = {kMasterPassword, kMasterPassword, kMasterPassword};
  LogIn("anna", kPassword);
  VaspManager::Get().AnswerStoreQuery(VaspAnswer::Store);
  ASSERT_EQ(VaspManager::Get().LogProfile().entries.size(), 1u);
  EXPECT_TRUE(VaspManager::Get().UsesMasterPassword());
  EXPECT_TRUE(user.answers.empty());
  EXPECT_EQ(VaspManager::Get().StoreLogin(u"intranet.example", u"ben", u"bens"), STATUS_ACCESS_DENIED);
  user.answers = {kMasterPassword};
  EXPECT_EQ(VaspManager::Get().StoreLogin(u"intranet.example", u"ben", u"bens"), STATUS_OK);
  EXPECT_FALSE(AnyFileHolds(kPassword));
  EXPECT_FALSE(AnyFileHolds(u"bens"));
  EXPECT_FALSE(AnyFileHolds(kMasterPassword));

  Restart();
  WindowCommanderManager::Get().SetCertificateListener(&user);
  const VaspLogin* login = VaspManager::Get().FindLogin(u"intranet.example", 0);
  ASSERT_TRUE(login);
  EXPECT_FALSE(VaspManager::Get().GetLoginPassword(*login)) << "nothing opens without the master password";
  user.answers = {u"wrong", u"zq7-tornado", u"Zq7-tornado "};
  EXPECT_FALSE(VaspManager::Get().GetLoginPassword(*login));
  EXPECT_TRUE(user.answers.empty());
  user.answers = {u"wrong", kMasterPassword};
  EXPECT_EQ(VaspManager::Get().GetLoginPassword(*login), u"bens");

  // Filling in a page asks for it too, and then fills in what was stored.
  user.answers = {};
  LoadUrl(server_.Address("/login"));
  EXPECT_EQ(ValueOf("pass"), u"");
  user.answers = {kMasterPassword};
  LoadUrl(server_.Address("/login"));
  EXPECT_EQ(ValueOf("pass"), kPassword);
  WindowCommanderManager::Get().SetCertificateListener(nullptr);
}

}  // namespace
}  // namespace torvi
