/*
 * Loads a file of preferences for single sites twice through SitePrefsLoader, and expects its font
 * size to take effect only when the user agrees. User answers in place of the dialog with a flag
 * that the test sets, and keeps the question for the test to read.
 */
#include "browsing/navigation/site_prefs_loader.h"

#include "foundation/core/message_loop.h"
#include "foundation/messages/message_handler.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/language/message_dialog.h"
#include "support/engine/engine_test.h"
#include "url/url_api.h"

namespace torvi {
namespace {

struct User : MessageDialogPresenter {
  bool Present(DocumentTab*, const Request& request) override {
    question = request.message;
    return agrees;
  }

  bool agrees = false;
  std::string question;
};

using SitePrefsLoading = EngineTest;

TEST_F(SitePrefsLoading, AppliesTheFileOnlyOnConsent) {
  device_.WriteFile(u"\\Temp\\sites.xml",
                    " <?xml version='1.0'?><sites><host name='a.example'><section name='User Prefs'>"
                    "<pref name='Minimum Font Size' value='20'/></section></host><host name='b.example'/></sites>");
  User user;
  // The refusal has to come first: preferences applied in an earlier round would still be there
  // and hide whether the refusal was heeded.
  for (const bool agrees : {false, true}) {
    user.agrees = agrees;
    SitePrefsLoader loader(UrlApi::GetFileUrl(u"\\Temp\\sites.xml"), *MainMessageHandler());
    ASSERT_EQ(loader.Start(), STATUS_OK);
    RunMessagesUntil([&] { return loader.IsDone(); });
    // The question names both hosts, also the one without any preferences.
    EXPECT_THAT(user.question, testing::EndsWith("a.example b.example"));
    EXPECT_EQ(DisplayPrefs::Get().IsOverridden(DisplayPref::MinimumFontSize, u"a.example"), agrees);
  }
}

}  // namespace
}  // namespace torvi
