#include <gtest/gtest.h>

#include <string>

#include "foundation/strings/wide_string.h"
#include "prefs/collections/display_prefs.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

using ScriptCharsetTest = PageTest;

/// A script served without a charset is read as its SCRIPT element's charset attribute says, where the page may name
/// it: within its own origin, and never UTF-7. Where the page may not, the fallback applies: UTF-8 here, so that the
/// Latin-1 byte shows which one was used.
TEST_F(ScriptCharsetTest, ThePageNamesTheCharsetOfItsOwnScriptsOnly) {
  DisplayPrefs& prefs = DisplayPrefs::Get();
  const WideString fallback = FromLatin1(prefs.Latin1(DisplayStringPref::FallbackHtmlEncoding));
  ASSERT_EQ(prefs.Write(DisplayStringPref::FallbackHtmlEncoding, u"utf-8"), STATUS_OK);
  const auto serve_script = [](const LoopbackServer::Exchange& exchange) {
    exchange.Respond("status = 'caf\xE9';", "Content-Type: application/javascript\r\n");
  };
  const LoopbackServer elsewhere(serve_script);
  const struct {
    const char* name;
    std::string script;
    const char* charset;
    const char* expected;
  } cases[] = {
      {"own script", "/s.js", "iso-8859-1", "caf\xC3\xA9"},
      {"utf-7", "/s.js", "utf-7", "caf\xEF\xBF\xBD"},
      {"another origin's script", elsewhere.Address("/s.js"), "iso-8859-1", "caf\xEF\xBF\xBD"},
  };
  for (const auto& each : cases) {
    const LoopbackServer server([&](const LoopbackServer::Exchange& exchange) {
      if (exchange.Path() == "/s.js") return serve_script(exchange);
      exchange.Respond("<script src='" + each.script + "' charset=" + each.charset + "></script>",
                       "Content-Type: text/html; charset=utf-8\r\n");
    });
    LoadUrl(server.Address("/page.html"));
    EXPECT_EQ(ScriptStatus(), each.expected) << each.name;
  }
  EXPECT_EQ(prefs.Write(DisplayStringPref::FallbackHtmlEncoding, fallback), STATUS_OK);
}

}  // namespace
}  // namespace torvi
