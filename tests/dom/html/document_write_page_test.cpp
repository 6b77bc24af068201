#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "prefs/collections/script_prefs.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// A page served over loopback whose scripts write markup with a slow external script in it.
class DocumentWritePageTest : public PageTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ASSERT_EQ(ScriptPrefs::Get().Write(ScriptPref::DelayedScriptExecution, GetParam() ? 1 : 0), STATUS_OK);
  }
  void TearDown() override { IgnoreStatus(ScriptPrefs::Get().Write(ScriptPref::DelayedScriptExecution, 1)); }

  std::string Status() const { return ToUtf8(GetTab().GetScriptStatus().value_or(u"-")); }

  LoopbackServer server_{[](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/") return exchange.Respond(kPage, "Content-Type: text/html\r\n");
    // The parser must wait for the script, and must not read on while it is on its way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (exchange.Path() != "/slow.js") return exchange.Respond("", {}, "404 Not Found");
    exchange.Respond("order.push('slow'); document.write('three ');", "Content-Type: text/javascript\r\n");
  }};

  static constexpr const char* kPage =
      "<body>one <script>var order = ['a'];"
      " document.write('two <script src=slow.js></scr' + 'ipt> four '); order.push('a-end');</script>"
      "five <script>order.push('c'); status = order.join();</script>six</body>";
};

TEST_P(DocumentWritePageTest, ASlowScriptInWrittenTextHoldsTheRestOfThatText) {
  LoadUrl(server_.Address());
  EXPECT_EQ(Text(), "one two three four five six");
  // A writer waits until its written scripts have run and the parser has read its text.
  EXPECT_EQ(Status(), "a,slow,a-end,c");
}

INSTANTIATE_TEST_SUITE_P(DelayedAndNot, DocumentWritePageTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Delayed" : "AtOnce"; });

}  // namespace
}  // namespace torvi
