/*
 * Drives a page with random pointer, focus, search, navigation and node removal steps, then checks
 * that incremental painting left the same pixels as a full repaint. All choices come from one
 * generator seeded by the test parameter, so a seed replays its sequence. The page is not reloaded
 * between rounds, so damage accumulates.
 */
#include <gtest/gtest.h>

#include <random>

#include "browsing/tabs/spatial_navigation_handler.h"
#include "display/paint_device.h"
#include "document/tree/element_range.h"
#include "layout/interaction/html_document.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

constexpr std::string_view kSection = R"(<h2>A fox <a href='#'>and <i>its</i> den</a></h2>
    <p>The <b>quick <a href='#'>brown</b> fox</a> jumps <span style='float: right'>a floating fox</span> over it.
    <table border><tr><td>fox<td><a href='#'><div>a block link</div></a><tr><td colspan=2 tabindex=1>cell</table>
    <ul><li>one<li dir=rtl>&#x5d0;&#x5d1; two</ul><pre>a	fox

b</pre><div style='height: 40px; overflow: hidden; position: relative'>cut <a href='#' style='position: absolute; top: 30px'>off</a></div>)";

class RandomInteractionTest : public PageTest, public testing::WithParamInterface<unsigned> {
 protected:
  // The limit must not be zero, as it is the divisor.
  int Below(size_t limit) { return static_cast<int>(random_() % limit); }
  Point AnyPoint() { return {Below(300), Below(300)}; }

  void RemoveAnyNode() {
    std::vector<HtmlElement*> nodes;
    for (HtmlElement& node : ActualSubtree(ById("all"))) nodes.push_back(&node);
    if (nodes.size() < 2) return;
    // Skips the first node of the walk: with 5 nodes, Below(4) gives 0 to 3, hence index 1 to 4.
    // The size check above also keeps the limit from being zero.
    HtmlElement& node = *nodes[1 + Below(nodes.size() - 1)];
    node.OptionRemoved(&Doc());
    node.ForgetSubtree(&Doc());
    if (!node.IsHeldByScript()) node.Free();
  }

  void Act() {
    HtmlDocument& page = *Doc().GetHtmlDocument();
    switch (Below(10)) {
      case 0: return MovePointer(AnyPoint());
      case 1: return PressPointer(AnyPoint(), 1 + Below(2));
      case 2: return ReleasePointer(AnyPoint());
      case 3: return RemoveAnyNode();
      case 4: page.NextFocusableElement(static_cast<FocusCycle>(Below(3)), Below(2)); break;
      case 5: page.NextTabElement(Below(2)); break;
      case 6: GetTab().SearchText(u"fox", {.wrap = true}); break;
      case 7: GetTab().FindText(u"o", {.forward = Below(2) == 0}, true); break;
      default: GetTab().GetSpatialNavigationHandler()->Navigate({static_cast<NavigationDirection>(90 * Below(4))});
    }
    // Reached only from case 4 up, since the earlier cases return; the text is discarded.
    page.GetSelectedText();
  }

  std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 300; y += 2) {
      // The shifting start makes sampled columns differ between rows: y = 6 starts at 6, y = 8 at
      // 1.
      for (int x = y % 7; x < 300; x += 7) pixels.push_back(PixelAt({x, y}));
    }
    return pixels;
  }

  std::mt19937 random_{GetParam()};
};

TEST_P(RandomInteractionTest, LeavesNothingStaleOnTheScreen) {
  OpenNewTab({300, 300});
  std::string markup =
      "<style>a:hover { color: red } a:focus:after { content: '!' } p:first-letter { color: blue }</style><div id=all>";
  for (int count = 0; count < 3; ++count) markup += kSection;
  LoadHtml(markup);
  for (int round = 0; round < 12; ++round) {
    for (int step = 0; step < 10; ++step) {
      Act();
      Settle();
    }
    const std::vector<uint32_t> shown = Pixels();
    GetTab().GetVisualDevice()->InvalidateAll();
    Settle();
    // Comparing inside ASSERT_TRUE keeps thousands of pixel values out of the failure message.
    ASSERT_TRUE(shown == Pixels()) << "round " << round;
  }
}

// The end is excluded, so the seeds are 40 to 43, each running 120 steps.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomInteractionTest, testing::Range(40u, 44u));

}  // namespace
}  // namespace torvi
