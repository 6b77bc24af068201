#include <gmock/gmock.h>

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

}  // namespace
}  // namespace torvi
