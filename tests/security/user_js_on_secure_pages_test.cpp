/*
 * Checks when a user script may run on a page fetched over TLS. The fixture writes a page whose
 * inline script stores `typeof fromUser` in the status, and a user script that defines that
 * variable. So "number" means the user script ran before the page's own, and "undefined" that it
 * did not. Each test sets the answer that the tab will give and counts the questions put to it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dom/userjs/user_js_manager.h"
#include "prefs/collections/script_prefs.h"
#include "security/certificates/authority_store.h"
#include "support/engine/page_test.h"
#include "tls_test_support.h"

namespace torvi {
namespace {

/// A user script that marks the page, and pages served over TLS by a server that the device trusts.
class UserJsOnSecurePagesTest : public PageTest {
 protected:
  // The comma expression creates the folder before the authority that keeps its PEM files there is
  // constructed.
  UserJsOnSecurePagesTest()
      : folder_(device_.Root() + "/tls"), authority_((std::filesystem::create_directories(folder_), folder_)) {
    std::ofstream(folder_ + "/page.html") << "<script>status = typeof fromUser;</script>secure";
    std::ofstream(folder_ + "/user.js") << "var fromUser = 1;";
    EXPECT_EQ(AuthorityStore::Get().AddFromFile(authority_.CertificatePath()), STATUS_OK);
    authority_.Issue("server", {});
    // Answers outlast a single page load, so they are cleared here and again in the destructor to
    // keep the tests independent.
    UserJsHttpsQuestion::Forget();
    EXPECT_EQ(ScriptPrefs::Get().Write(ScriptPref::UserJavaScript, 1), STATUS_OK);
    EXPECT_EQ(ScriptPrefs::Get().Write(ScriptStringPref::UserJavaScriptFile, FromUtf8(folder_ + "/user.js")),
              STATUS_OK);
  }
  ~UserJsOnSecurePagesTest() override {
    IgnoreStatus(ScriptPrefs::Get().Write(ScriptPref::UserJavaScript, 0));
    IgnoreStatus(ScriptPrefs::Get().Write(ScriptPref::UserJavaScriptOnHttps, 0));
    IgnoreStatus(ScriptPrefs::Get().Write(ScriptStringPref::UserJavaScriptFile, u""));
    UserJsHttpsQuestion::Forget();
  }

  /// What the page's script saw of the user script.
  std::string LoadSecurePage(const OpensslServer& server) {
    LoadUrl(server.Address("localhost", "/page.html"));
    for (int step = 0; step < 20; ++step) RunDueMessages();
    Settle();
    return ScriptStatus();
  }

  // Must stay declared before `authority_`: members are initialized in this order, and the
  // initializer of `authority_` reads it.
  std::string folder_;
  TestAuthority authority_;
};

TEST_F(UserJsOnSecurePagesTest, WithoutThePreferenceNoneRunsAndNobodyIsAsked) {
  const OpensslServer server(folder_, "server", "TLSv1");
  // With a yes ready, a question would have let the script run, so "undefined" comes from the
  // preference alone.
  Tab().user_js_on_https_answer = true;
  EXPECT_EQ(LoadSecurePage(server), "undefined");
  EXPECT_EQ(Tab().user_js_on_https_questions, 0);
}

// The page's script waits behind the question, so a yes lets the user script run before it.
TEST_F(UserJsOnSecurePagesTest, AYesIsAskedOnceAndHoldsForLaterPages) {
  ASSERT_EQ(ScriptPrefs::Get().Write(ScriptPref::UserJavaScriptOnHttps, 1), STATUS_OK);
  const OpensslServer server(folder_, "server", "TLSv1");
  Tab().user_js_on_https_answer = true;
  EXPECT_EQ(LoadSecurePage(server), "number");
  EXPECT_EQ(LoadSecurePage(server), "number");
  EXPECT_EQ(Tab().user_js_on_https_questions, 1);

  // A script that the user has not yet let run there asks again.
  std::ofstream(folder_ + "/other.js") << "var fromUser = 2;";
  ASSERT_EQ(ScriptPrefs::Get().Write(ScriptStringPref::UserJavaScriptFile,
                                     FromUtf8(folder_ + "/user.js," + folder_ + "/other.js")),
            STATUS_OK);
  Tab().user_js_on_https_answer = false;
  // Both files define `fromUser`, so "undefined" shows that the no also held back user.js, which
  // had its yes earlier.
  EXPECT_EQ(LoadSecurePage(server), "undefined");
  EXPECT_EQ(Tab().user_js_on_https_questions, 2);
}

TEST_F(UserJsOnSecurePagesTest, ANoIsFinalWhilePlainPagesStillRunThem) {
  ASSERT_EQ(ScriptPrefs::Get().Write(ScriptPref::UserJavaScriptOnHttps, 1), STATUS_OK);
  const OpensslServer server(folder_, "server", "TLSv1");
  EXPECT_EQ(LoadSecurePage(server), "undefined");
  // The first load has already been refused, so this yes goes unused: the count stays at 1.
  Tab().user_js_on_https_answer = true;
  EXPECT_EQ(LoadSecurePage(server), "undefined");
  EXPECT_EQ(Tab().user_js_on_https_questions, 1);

  LoadHtml("<script>status = typeof fromUser;</script>plain");
  for (int step = 0; step < 20; ++step) RunDueMessages();
  Settle();
  EXPECT_EQ(ScriptStatus(), "number");
}

}  // namespace
}  // namespace torvi
