/*
 * Opens torvi:history while it is empty and again after two page loads, and checks the texts it
 * shows and their order.
 */
#include <gtest/gtest.h>

#include "browsing/stores/global_history.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

using HistoryPageTest = PageTest;

TEST_F(HistoryPageTest, ListsTheVisitsNewestFirst) {
  LoadUrl("torvi:history");
  EXPECT_EQ(Title(), "History");
  EXPECT_NE(Text().find("There is nothing here."), std::string::npos) << Text();

  // The title holds escaped angle brackets, which must show as plain characters in the list and
  // not be read as a tag.
  LoadHtml("<title>First &lt;visit&gt;</title><p>one");
  LoadHtml("<title>Second visit</title><p>two");
  ASSERT_EQ(GlobalHistory::Get().GetVisitedCount(), 2);
  LoadUrl("torvi:history");
  const std::string text = Text();
  EXPECT_LT(text.find("Second visit"), text.find("First <visit>")) << text;
  // The page of the history is not a visit.
  EXPECT_EQ(GlobalHistory::Get().GetVisitedCount(), 2);
}

}  // namespace
}  // namespace torvi
