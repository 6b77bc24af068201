#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prefs/collections/display_prefs.h"
#include "support/engine/page_test.h"
#include "support/fake_clock.h"

namespace torvi {
namespace {

class MarqueeTest : public PageTest {
 protected:
  /// Where the moving red block starts on the marquee's row, after a second more has passed; -1 when it is not shown.
  int BlockAfterASecond() {
    clock_.Advance(1000);
    for (int step = 0; step < 5; ++step) RunDueMessages();
    for (int x = 0; x < 400; ++x)
      if (PixelAt({x, 10}) == 0xFF0000) return x;
    return -1;
  }
  void RunScript(const std::string& text) {
    ASSERT_TRUE(Commander().OpenURL(FromUtf8("javascript:void(" + text + ")")));
    Settle();
  }

  FakeClock clock_;
};

TEST_F(MarqueeTest, AStoppedMarqueeHoldsStillUntilStartedAgain) {
  LoadHtml(
      "<title>-</title><body style='margin: 0'><marquee id=m scrollamount=7 scrolldelay=100 style='width: 400px'>"
      "<span style='display: inline-block; width: 20px; height: 20px; background: red'></span></marquee>");
  const int first = BlockAfterASecond();
  const int moved = BlockAfterASecond();
  ASSERT_NE(moved, -1);
  EXPECT_NE(moved, first);

  RunScript("document.getElementById('m').stop()");
  const int stopped = BlockAfterASecond();
  EXPECT_EQ(BlockAfterASecond(), stopped);

  RunScript("document.getElementById('m').start()");
  EXPECT_NE(BlockAfterASecond(), stopped);
  RunScript("document.title = typeof document.createElement('p').stop + typeof document.createElement('marquee').stop");
  EXPECT_EQ(Title(), "undefinedfunction");
}

// The clock is read at each paint: a paint that comes late takes every step that has fallen due since the last.
TEST_F(MarqueeTest, ALatePaintTakesEveryStepThatIsDue) {
  LoadHtml(
      "<body style='margin: 0'><marquee scrollamount=7 scrolldelay=100 style='width: 400px'>"
      "<span style='display: inline-block; width: 20px; height: 20px; background: red'></span></marquee>");
  BlockAfterASecond();
  const int before = BlockAfterASecond();
  const int after = BlockAfterASecond();
  ASSERT_NE(before, -1);
  EXPECT_EQ(before - after, 70);
}

// Where a marquee stands belongs to its element: a style change that gives it a new box leaves a finished slide
// where it stopped, and a running marquee where it was, even when the box was gone between.
TEST_F(MarqueeTest, AMarqueeKeepsItsPlaceWhenItsBoxIsMadeAgain) {
  struct Case {
    const char* behaviour;
    int seconds;
  };
  for (const Case c : {Case{"slide", 8}, Case{"scroll", 2}}) {
    SCOPED_TRACE(c.behaviour);
    LoadHtml(std::string("<body style='margin: 0'><marquee id=m behavior=") + c.behaviour +
             " scrollamount=7 scrolldelay=100 style='width: 400px'>"
             "<span style='display: inline-block; width: 20px; height: 20px; background: red'></span></marquee>");
    for (int second = 0; second < c.seconds; ++second) BlockAfterASecond();
    const int before = BlockAfterASecond();
    ASSERT_NE(before, -1);
    RunScript(
        "m = document.getElementById('m'), m.style.display = 'none', document.body.offsetWidth,"
        " m.style.display = ''");
    const int after = BlockAfterASecond();
    if (std::string_view(c.behaviour) == "slide") {
      EXPECT_EQ(after, before);
    } else {
      EXPECT_EQ(before - after, 70);
    }
  }
}

// Where the block stands second by second, for each way of moving: still without a step, a slide that rests at the
// far edge, a bounce, and a run that a loop count or the loop limit of the preferences ends where it stopped: at the
// start of the loop that would come next, out of view.
TEST_F(MarqueeTest, EachBehaviourMovesAndStopsAsItsAttributesSay) {
  struct Case {
    const char* attributes;
    int most_loops;
    int seconds_first;
    std::vector<int> positions;
  };
  const Case cases[] = {
      {"scrollamount=0", 16, 0, {0, 0}},
      // 400 pixels in ten-pixel steps, and no further.
      {"behavior=slide", 16, 0, {300, 200, 100, 0, 0, 0}},
      // 380 pixels of room; the step that would pass the edge turns back.
      {"behavior=alternate", 16, 0, {280, 180, 80, 10, 110}},
      // A loop of 420 pixels takes 43 steps, so three end after 12.9 seconds.
      {"", 3, 11, {60, -1, -1, -1}},
      {"", 16, 11, {60, 390, 290, 190}},
      // No loops allowed: the marquee stops after its first step.
      {"", 0, 0, {390, 390}},
      {"loop=1", 16, 0, {300, 200, 100, 0, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes + std::string(" ") + std::to_string(c.most_loops));
    ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::MaxMarqueeLoops, c.most_loops), STATUS_OK);
    // The first of two attributes of one name holds.
    LoadHtml(std::string("<body style='margin: 0'><marquee ") + c.attributes +
             " scrollamount=10 scrolldelay=100 style='width: 400px'>"
             "<span style='display: inline-block; width: 20px; height: 20px; background: red'></span></marquee>");
    for (int second = 0; second < c.seconds_first; ++second) BlockAfterASecond();
    std::vector<int> positions;
    for (size_t second = 0; second < c.positions.size(); ++second) positions.push_back(BlockAfterASecond());
    EXPECT_EQ(positions, c.positions);
  }
}

}  // namespace
}  // namespace torvi
