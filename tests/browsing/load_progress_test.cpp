#include <gmock/gmock.h>

#include <array>
#include <cctype>
#include <string>

#include "prefs/collections/network_prefs.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "support/fake_clock.h"

namespace torvi {
namespace {

// With one connection to a server allowed, an image of a page still arriving has to wait for that connection; the
// status line says so, and how many connections are open.
class LoadProgressTest : public PageTest {
 protected:
  ~LoadProgressTest() override { rest_of_page_.Open(); }

  Gate rest_of_page_;
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() != "/") return exchange.Respond("", {}, "404 Not Found");
    exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 200\r\nConnection: close\r\n\r\n");
    exchange.Write("<body><img src=b.png><p>first part");
    rest_of_page_.Pass();
    exchange.Close();
  }};
};

TEST_F(LoadProgressTest, AnImageWaitingForAConnectionTellsHowManyAreOpen) {
  FakeClock clock;
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::MaxConnectionsServer, 1), STATUS_OK);
  EXPECT_TRUE(Commander().OpenURL(FromUtf8(server_.Address())));
  ASSERT_TRUE(RunMessagesUntil([&] { return Tab().progress_status == "Receiving data"; }));
  // The page is laid out, and its image asked for, once it has been loading for a while.
  clock.Advance(2000);
  EXPECT_TRUE(RunMessagesUntil([&] { return Tab().progress_status.starts_with("Waiting for a connection"); }))
      << Tab().progress_status;
  EXPECT_EQ(Tab().progress_status, "Waiting for a connection to 127.0.0.1 (1 open)");
}

// The window showing progress can run out of memory like anything else; whichever report fails, the load goes on to
// its end all the same, also when its image arrives after the page itself.
class LoadProgressMemoryTest : public PageTest {
 protected:
  static constexpr int kLoads = 16;

  ~LoadProgressMemoryTest() override {
    for (Gate& gate : images_) gate.Open();
  }

  std::array<Gate, kLoads + 1> images_;
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) {
    const std::string path = exchange.Path();
    if (path.ends_with("/page")) {
      return exchange.Respond("<body><img src=a.png><p>text", "Content-Type: text/html\r\n");
    }
    if (path.size() > 1 && std::isdigit(static_cast<unsigned char>(path[1])))
      images_[std::stoi(path.substr(1)) % (kLoads + 1)].Pass();
    exchange.Respond("", {}, "404 Not Found");
  }};
};

TEST_F(LoadProgressMemoryTest, AProgressReportThatRunsOutOfMemoryLeavesTheLoadToEnd) {
  for (int failing = 1; failing <= kLoads; ++failing) {
    int reports = 0;
    Tab().on_progress = [&reports, failing] {
      if (++reports == failing) RaiseOutOfMemory();
    };
    IgnoreStatus(TrapFrame::Run([&] {
      if (!Commander().OpenURL(FromUtf8(server_.Address("/" + std::to_string(failing) + "/page")))) return;
      (void)RunMessagesUntil([&] { return GetTab().GetCurrentDocument() && Doc().IsParseComplete(); });
      images_[failing].Open();
      (void)Tab().WaitUntilLoaded(4000);
    }));
    images_[failing].Open();
    Tab().on_progress = nullptr;
    EXPECT_TRUE(Tab().WaitUntilLoaded(4000)) << "report " << failing << " of " << reports << " failed";
  }
}

}  // namespace
}  // namespace torvi
