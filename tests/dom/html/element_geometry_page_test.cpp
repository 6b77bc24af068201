#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// A page whose scripts read layout while the style sheet that sets it is still on its way.
class ElementGeometryPageTest : public PageTest {
 protected:
  LoopbackServer server_{[](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/") return exchange.Respond(kPage, "Content-Type: text/html\r\n");
    if (exchange.Path() != "/slow.css") return exchange.Respond("", {}, "404 Not Found");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    exchange.Respond("#a { width: 123px; height: 7px } #b { position: relative }", "Content-Type: text/css\r\n");
  }};

  static constexpr const char* kPage =
      "<head><link rel=stylesheet href=slow.css></head>"
      "<body style='margin: 0'><div id=b><div id=a></div></div>"
      "<script>var a = document.getElementById('a'); var seen = [a.offsetWidth, a.offsetHeight];"
      " seen.push(a.offsetParent.id, a.getBoundingClientRect().right); status = seen.join();</script></body>";
};

TEST_F(ElementGeometryPageTest, AScriptReadingLayoutWaitsForTheStyleSheetsThatHoldItBack) {
  LoadUrl(server_.Address());
  // Each read gives the layout of the sheet, which a read made before it arrived could not know.
  EXPECT_EQ(ScriptStatus(), "123,7,b,123");
}

// Older pages read where the body stands through its margin properties.
class BodyMarginTest : public PageTest {};

TEST_F(BodyMarginTest, ABodysMarginsAreWhereItsBoxStands) {
  LoadHtml(
      "<body style='margin: 7px 0 0 5px'><p>x</p><script>var b = document.body, p = "
      "document.getElementsByTagName('p')[0];"
      "status = [b.leftMargin, b.leftMargin == b.offsetLeft, b.topMargin == b.offsetTop, typeof p.leftMargin].join()"
      "</script>");
  EXPECT_EQ(ScriptStatus(), "5,true,true,undefined");
}

}  // namespace
}  // namespace torvi
