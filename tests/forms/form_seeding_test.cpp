#include <gmock/gmock.h>

#include "document/html_element.h"
#include "document/tree/element_range.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

using testing::ElementsAre;

constexpr std::string_view kOptions =
    "data:application/xml,<select xmlns='http://www.w3.org/1999/xhtml'><option>one</option><option>two</option>"
    "</select>";

class FormSeedingTest : public PageTest {
 protected:
  std::vector<std::string> Options(std::string_view id) {
    std::vector<std::string> texts;
    for (const HtmlElement& each : ActualSubtree(ById(id)))
      if (each.IsMatchingType(ElementType::Option)) texts.push_back(ToUtf8(each.GetNormalizedText()));
    return texts;
  }
};

TEST_F(FormSeedingTest, AListTakesItsOptionsFromItsData) {
  LoadHtml("<select id=s data=\"" + std::string(kOptions) + "\"><option>old</option></select>");
  EXPECT_THAT(Options("s"), ElementsAre("one", "two"));
}

TEST_F(FormSeedingTest, AnIncrementalListKeepsItsOptions) {
  LoadHtml(
      "<select id=s data=\"data:application/xml,<select xmlns='http://www.w3.org/1999/xhtml' type='incremental'>"
      "<option>new</option></select>\"><option>old</option></select>");
  EXPECT_THAT(Options("s"), ElementsAre("old", "new"));
}

TEST_F(FormSeedingTest, OnlyXmlIsApplied) {
  LoadHtml("<select id=s data=\"data:text/html,<select><option>html</option></select>\"><option>old</option></select>");
  EXPECT_THAT(Options("s"), ElementsAre("old"));
}

TEST_F(FormSeedingTest, ASeedFromAnotherServerIsNeverLoaded) {
  LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(std::string(kOptions.substr(kOptions.find('<'))), "Content-Type: application/xml\r\n");
  });
  LoadHtml("<select id=s data='" + server.Address("/seed") + "'><option>old</option></select>");
  EXPECT_THAT(Options("s"), ElementsAre("old"));
  EXPECT_EQ(server.Requests().size(), 0u);
}

}  // namespace
}  // namespace torvi
