#include "embedding/screens/platform_view.h"

#include <gtest/gtest.h>

#include <tuple>

#include "support/fake_clock.h"

namespace torvi {
namespace {

/// An engine that does at once what it is asked, and is heard of only at the next paint.
class ObedientEngine final : public ViewEngine {
 public:
  explicit ObedientEngine(ZupoDocumentState& state) : state_(state) {}
  void ScrollTo(Point position) override { state_.scroll = position; }
  void SetScale(int percent) override { state_.scale = percent; }
  void NotifyGesture(bool) override {}

 private:
  ZupoDocumentState& state_;
};

ViewportMetrics PortraitMetrics() {
  ViewportMetrics metrics{.viewport = {}, .buffer = {960, 1600}, .reference_width = 960};
  EXPECT_TRUE(metrics.SetViewport({480, 700}));
  return metrics;
}

class PlatformViewTest : public testing::Test {
 protected:
  PlatformViewTest() { Paint(); }
  void Paint() { view_.SetDocumentState(engine_); }
  void FinishAnimation() {
    clock_.Skip(300);
    view_.Tick();
    Paint();
  }

  FakeClock clock_;
  ViewportMetrics metrics_ = PortraitMetrics();
  ZupoDocumentState engine_{.scroll = {}, .size = {960, 20000}};
  ZupoPlatformView view_{metrics_, std::make_unique<ObedientEngine>(engine_)};
};

TEST_F(PlatformViewTest, TheOverviewFollowsTheViewportWithinTheLimits) {
  EXPECT_EQ(engine_.scale, 50);
  EXPECT_EQ(view_.GetViewRect(), (Rect{0, 0, 960, 1400}));
  EXPECT_EQ(view_.GetBufferRect(), (Rect{0, 0, 480, 700}));
  EXPECT_FALSE(metrics_.SetViewport({961, 100}));
  metrics_.SetZoomLimits(400, 70, 60);
  ASSERT_TRUE(metrics_.SetViewport({480, 700}));
  EXPECT_EQ(ZoomPercent(metrics_.overview_zoom), 60);
  EXPECT_EQ(ZoomPercent(metrics_.maximum_zoom), 100);
}

// Turned so that its overview is the zoom the user chose, and turned back, the view keeps that zoom.
TEST_F(PlatformViewTest, ATurnWhoseOverviewIsTheChosenZoomKeepsItForTheTurnBack) {
  view_.SetZoom(100);
  Paint();
  ASSERT_EQ(view_.GetZoomPercent(), 100);
  for (const Size viewport : {Size{960, 460}, Size{480, 700}}) {
    ASSERT_TRUE(metrics_.SetViewport(viewport));
    view_.ShowLayoutRect({});
    Paint();
    EXPECT_EQ(view_.GetZoomPercent(), 100) << viewport.width;
    EXPECT_EQ(view_.GetViewRect().width, viewport.width);
  }
  EXPECT_EQ(view_.GetState(), ZupoViewState::Maximum);
}

// A zoom key of the page sets the engine's scale; the view zooms with it, where the user was reading.
TEST_F(PlatformViewTest, AScaleThatTheEngineWasGivenBecomesTheZoomWithinTheLimits) {
  view_.ScrollTo({0, 3000});
  Paint();
  engine_.scale = 100;
  view_.FollowScale(100);
  Paint();
  EXPECT_EQ(view_.GetZoomPercent(), 100);
  EXPECT_EQ(view_.GetViewRect(), (Rect{0, 3000, 480, 700}));
  EXPECT_EQ(view_.GetBufferRect().GetSize(), (Size{480, 700}));
  EXPECT_TRUE(Rect::At({}, metrics_.buffer).Contains(view_.GetBufferRect()));

  // Below the overview, the engine is put back.
  engine_.scale = 20;
  view_.FollowScale(20);
  Paint();
  EXPECT_EQ(engine_.scale, 50);
  EXPECT_EQ(view_.GetZoomPercent(), 50);
  EXPECT_EQ(view_.GetViewRect().y, 3000);
}

TEST_F(PlatformViewTest, ADoubleTapZoomsToTheParagraphAndAnotherBack) {
  view_.SetFocusRects({320, 600, 40, 20}, {300, 560, 456, 200});
  ASSERT_TRUE(view_.DoubleTap({340, 610}, true));
  clock_.Skip(150);
  EXPECT_TRUE(view_.Tick());
  EXPECT_EQ(view_.GetState(), ZupoViewState::ZoomingIn);
  EXPECT_EQ(view_.GetViewRect().width, 721);
  FinishAnimation();
  EXPECT_EQ(view_.GetState(), ZupoViewState::Maximum);
  EXPECT_EQ(engine_.scale, 100);
  EXPECT_TRUE(view_.GetViewRect().Contains(Rect{300, 560, 456, 200}));

  ASSERT_TRUE(view_.DoubleTap({340, 610}, true));
  FinishAnimation();
  EXPECT_EQ(view_.GetState(), ZupoViewState::Overview);
  EXPECT_EQ(engine_.scale, 50);
}

// What zooming to an element would show starts at the element's top when it is taller than that, also where the
// view holds only a part of it; a short element is centred.
TEST_F(PlatformViewTest, TheZoomedFocusOfATallElementStartsAtItsTop) {
  struct Case {
    int view_y;
    Rect element;
    int zoomed_y;  ///< In screen pixels, at the overview's zoom of a half.
  };
  for (const Case& test : {Case{2000, {100, 1000, 200, 3000}, -500}, Case{3900, {100, 1000, 200, 3000}, -1450},
                           Case{2000, {100, 2100, 200, 100}, 2}}) {
    view_.ScrollTo({0, test.view_y});
    Paint();
    view_.SetFocusRects(test.element, {});
    const ZupoFocusRects rects = view_.GetFocusRects();
    EXPECT_EQ(rects.focus, (Rect{50, (test.element.y - test.view_y) / 2, 100, test.element.height / 2})) << test.view_y;
    // The element fills the width at its own zoom of 2.4.
    EXPECT_EQ(rects.zoomed, (Rect{50, test.zoomed_y, 100, 145})) << test.view_y;
  }
}

TEST_F(PlatformViewTest, APanThereAndBackNeverLeavesWhatIsPainted) {
  int scrolls = 0;
  for (int step = 0; step < 400; ++step) {
    const Point before = engine_.scroll;
    view_.PanBy({0, step < 250 ? -30 : 30});
    scrolls += engine_.scroll != before;
    Paint();
    ASSERT_TRUE(Rect::At({}, metrics_.buffer).Contains(view_.GetBufferRect())) << step;
  }
  EXPECT_EQ(view_.GetViewRect().y, 100 * 60);
  EXPECT_LT(scrolls, 25);
}

// Where what is painted reaches past the end of a document that has grown shorter, a pan towards the end has the
// engine paint up to the end instead.
TEST_F(PlatformViewTest, APanTowardsTheEndPutsWhatIsPaintedBackWithinTheDocument) {
  view_.ScrollTo({0, 18590});
  Paint();
  ASSERT_EQ(engine_.scroll.y, 20000 - 3200);
  view_.PanBy({0, -1});
  engine_.scroll.y += 50;
  Paint();
  ASSERT_EQ(engine_.scroll.y, 20000 - 3200 + 50);
  EXPECT_TRUE(view_.PanBy({0, -10}));
  EXPECT_EQ(view_.GetViewRect().Bottom(), 20000);
  EXPECT_EQ(engine_.scroll.y, 20000 - 3200);
}

TEST_F(PlatformViewTest, APaintFromBeforeTheEngineMovedTheViewLeavesItWhereTheEngineTookIt) {
  // Painted before the page was laid out, and heard of only after the engine has scrolled to its fragment.
  const ZupoDocumentState painted_before{.scroll = {}, .scale = engine_.scale, .size = {}};
  view_.FollowDocument({0, 5000}, {960, 8000});
  engine_.size = {960, 8000};
  engine_.engine_moves = view_.GetEngineMoves();
  view_.SetDocumentState(painted_before);
  EXPECT_EQ(view_.GetViewRect().y, 5000);
  Paint();
  EXPECT_EQ(view_.GetViewRect().y, 5000);
  EXPECT_GT(engine_.scroll.y, 0);
}

// What a tab covers of the pixels that fill the viewport starts no further left or up than the buffer, even where
// both reach past its corner.
TEST(ClipToWindow, KeepsWhatTheTabCoversWithinTheBuffer) {
  const std::tuple<Rect, Rect, Rect> kCases[] = {
      {{-10, 20, 100, 50}, {0, 0, 80, 60}, {0, 20, 80, 40}},
      {{-10, -5, 100, 50}, {-20, -20, 200, 200}, {0, 0, 90, 45}},
      {{0, 0, 480, 700}, {100, 200, 100, 100}, {100, 200, 100, 100}},
  };
  for (const auto& [shown, window, clipped] : kCases) EXPECT_EQ(ClipToWindow(shown, window), clipped);
}

TEST_F(PlatformViewTest, ASlowPanCarriesItsFractions) {
  view_.SetZoom(200);
  view_.ScrollTo({100, 100});
  for (int step = 0; step < 10; ++step) view_.PanBy({1, 0});
  EXPECT_EQ(view_.GetViewRect().x, 95);
}

// A step in or out keeps the middle of what the view shows, wherever the view is.
TEST_F(PlatformViewTest, AZoomStepKeepsTheMiddleOfTheView) {
  view_.SetZoom(100);
  view_.ScrollTo({200, 5000});
  Paint();
  const Point middle = view_.GetViewRect().Center();
  for (const bool step_in : {true, true, false, false}) {
    ASSERT_TRUE(step_in ? view_.ZoomAt({}, true, false) : view_.ZoomStep(true, false));
    Paint();
    EXPECT_NEAR(view_.GetViewRect().Center().x, middle.x, 1) << step_in;
    EXPECT_NEAR(view_.GetViewRect().Center().y, middle.y, 1) << step_in;
  }
  // 100, 125, 156, 117, 88 percent.
  EXPECT_EQ(view_.GetZoomPercent(), 88);
}

// A zoom that is set, such as the least zoom that the user interface now asks for, keeps the middle of the view.
TEST_F(PlatformViewTest, ASetZoomKeepsTheMiddleOfTheView) {
  view_.ScrollTo({0, 5000});
  Paint();
  const Point middle = view_.GetViewRect().Center();
  view_.SetMinZoom(100, ZoomAuthority::User);
  view_.MarkUserZoomSettings();
  Paint();
  EXPECT_EQ(view_.GetZoomPercent(), 100);
  EXPECT_NEAR(view_.GetViewRect().Center().x, middle.x, 1);
  EXPECT_NEAR(view_.GetViewRect().Center().y, middle.y, 1);
}

// A double tap on a block too wide for the least zoom of an element zooms to that least zoom over the block, across
// its middle at the height of the tap; with nothing reported where the tap was, nothing happens.
TEST_F(PlatformViewTest, ADoubleTapOnABlockTooWideToFitZoomsToTheLeastZoomOverIt) {
  EXPECT_FALSE(view_.DoubleTap({500, 600}, false));
  EXPECT_EQ(view_.GetZoomPercent(), 50);
  view_.SetFocusRects({20, 580, 920, 40}, {10, 500, 940, 300});
  ASSERT_TRUE(view_.DoubleTap({500, 600}, false));
  Paint();
  EXPECT_EQ(view_.GetZoomPercent(), 70);
  EXPECT_NEAR(view_.GetViewRect().Center().x, 480, 1);
  EXPECT_NEAR(view_.GetViewRect().Center().y, 600, 1);
}

// A zoom to fit a point goes as far as the limit that the user interface set, however far past the screen's
// maximum that is, and no further.
TEST_F(PlatformViewTest, AZoomToAPointStopsAtTheUsersLimitHoweverHigh) {
  // A tap reports the few pixels around it until the page says what lies there.
  view_.SetFocusRects(Rect::At({200, 300}, {1, 1}).Inset(-1), {});
  for (const auto& [limit, zoom] : {std::pair{0, 100}, std::pair{405, 400}, std::pair{1500, 1500}}) {
    view_.SetMaxZoom(limit, ZoomAuthority::User);
    ASSERT_TRUE(view_.ZoomAt({200, 300}, false, false));
    Paint();
    EXPECT_EQ(view_.GetZoomPercent(), zoom) << limit;
    EXPECT_EQ(view_.CanZoom().in, false) << limit;
    view_.ZoomStep(false, false);
    Paint();
  }
}

TEST_F(PlatformViewTest, APagesViewportBeatsTheUsersLimitsUntilTheNextPage) {
  view_.ApplyPageViewport(100, 100, 100, false, true);
  view_.SetZoomable(true, ZoomAuthority::User);
  EXPECT_EQ(engine_.scale, 100);
  EXPECT_FALSE(view_.ZoomStep(true, false));
  view_.ResetForDocument();
  view_.ApplyPageViewport(0, 0, 0, true, false);
  EXPECT_EQ(engine_.scale, 50);
  EXPECT_TRUE(view_.CanZoom().in);
}

// A page with fixed content has it drawn where the engine's window starts, so wherever the view comes to rest, after
// a zoom, a pan or a scroll, also near the end of the page, the engine starts where the view does.
TEST_F(PlatformViewTest, AViewAtRestOverFixedContentHasTheEngineStartWhereItDoes) {
  engine_.has_fixed_content = true;
  view_.ScrollTo({0, 6000});
  FinishAnimation();
  ASSERT_TRUE(view_.ZoomAt({240, 350}, true, false));
  FinishAnimation();
  ASSERT_GT(view_.GetZoomPercent(), 50);
  EXPECT_EQ(engine_.scroll, view_.GetViewRect().Origin());
  for (int step = 0; step < 5; ++step) view_.PanBy({0, -40});
  view_.EndPan();
  Paint();
  EXPECT_EQ(engine_.scroll, view_.GetViewRect().Origin());
  view_.ScrollTo({0, 20000});
  FinishAnimation();
  EXPECT_EQ(view_.GetViewRect().Bottom(), 20000);
  EXPECT_EQ(engine_.scroll, view_.GetViewRect().Origin());
}

// The user interface locks the zoom of some pages at the screen's maximum. A page that declares its own viewport
// keeps its other limits, but the lock holds whether the page's viewport or the lock comes first.
TEST_F(PlatformViewTest, TheUsersLockedZoomHoldsUnderAPagesViewportInEitherOrder) {
  for (const bool page_first : {true, false}) {
    view_.ResetForDocument();
    view_.SetMinZoom(0, ZoomAuthority::User);
    view_.MarkUserZoomSettings();
    view_.ResetForDocument();
    if (page_first) view_.ApplyPageViewport(0, 0, 0, true, true);
    view_.SetMinZoom(1000, ZoomAuthority::User);
    view_.MarkUserZoomSettings();
    if (!page_first) view_.ApplyPageViewport(0, 0, 0, true, true);
    FinishAnimation();
    EXPECT_EQ(view_.GetMinZoomPercent(), 100) << page_first;
    EXPECT_EQ(view_.GetZoomPercent(), 100) << page_first;
    EXPECT_FALSE(view_.CanZoom().out) << page_first;
    view_.ZoomStep(true, false);
    FinishAnimation();
    EXPECT_EQ(engine_.scale, 100) << page_first;
  }
}

}  // namespace
}  // namespace torvi
