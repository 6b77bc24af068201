/*
 * Checks that painting only what changed gives the same picture as painting everything. The
 * fixture puts a PaintDevice on a child window of a screen held in memory; whenever the screen
 * reports repainted rectangles, only those are copied to a second bitmap, the display. ExpectFresh
 * then has the whole screen painted anew and compares it with the display, so both a missed
 * repaint and a missed report show up. Other tests record which areas a paint handler is asked
 * for, and when.
 */
#include <random>

#include "display/paint_device.h"
#include "display/painter/painter.h"
#include "display/test_screen.h"
#include "display/views/content_view_container.h"
#include "display/views/display_window.h"
#include "images/bitmap.h"
#include "images/images_module.h"
#include "support/foundation_test.h"
#include "support/prefs_test.h"

namespace torvi {
namespace {

constexpr Size kScreenSize{160, 120};
constexpr Size kDocumentSize{900, 900};

/// A page of boxes in every manner of drawing, of which only those in the painted area are drawn.
class Page final : public ContentPaintHandler {
 public:
  Page(PaintDevice& device, std::mt19937& random) : device_(device), random_(random), boxes_(250) {
    auto bitmap = Bitmap::Create({7, 5}, PixelFormat::Rgb565);
    for (int i = 0; i < 35; ++i) bitmap->Fill(random(), {i % 7, i / 7, 1, 1});
    image_ = ImageManager::Get().CreateImageFromBitmap(std::move(bitmap));
    for (Box& box : boxes_) box = RandomBox();
  }

  void ChangeABox() {
    Box& box = boxes_[random_() % boxes_.size()];
    // The old place and the new one both have to be reported: without the first the former box
    // would stay on the screen, without the second the new one would not appear.
    device_.Invalidate(box.rect);
    box = RandomBox();
    device_.Invalidate(box.rect);
  }

  void Paint(const Rect& rect, Painter& painter, ContentView&, Point origin) override {
    // The rectangle passed in is in screen pixels; the one that BeginPaint returns is in document
    // units, as the boxes are, and can be compared with them.
    const Rect area = device_.BeginPaint(rect, painter, origin);
    device_.DrawBackgroundColor(nullptr, area, kCssWhite);
    // Boxes overlap, so their order decides what is seen. A partial paint has to keep the same
    // order as a full one.
    for (const Box& box : boxes_) {
      if (box.rect.SharesPixel(area)) Draw(box);
    }
    device_.EndPaint();
  }

 private:
  enum class Look { Background, Tiles, Picture, Dashes, Translucent, Clipped, Count };
  struct Box {
    Rect rect;
    CssColor color;
    Look look;
  };

  Box RandomBox() {
    const auto below = [this](int limit) { return static_cast<int>(random_() % limit); };
    // A braced list is evaluated from left to right, so the random numbers are used in a fixed
    // order. A box can reach 849 + 153 = 1002, past the document's 900, so that its edge is
    // crossed too.
    return {{below(850), below(850), 4 + below(150), 4 + below(150)},
            CssColor::FromRgb(random_()),
            Look(below(int(Look::Count)))};
  }

  void Draw(const Box& box) {
    switch (box.look) {
      case Look::Background: return device_.DrawBackgroundColor(nullptr, box.rect, box.color);
      case Look::Tiles: return device_.DrawBackgroundImageDelayed(nullptr, {image_, box.rect, {3, -4}});
      case Look::Picture: return device_.DrawImage(image_, {0, 0, 7, 5}, box.rect, nullptr);
      case Look::Dashes: return device_.DrawRectBorder(box.rect, BorderStyle::Dashed, box.color);
      case Look::Translucent:
        // When no layer can be had the box is left out, and the end is not called for a layer that
        // was never begun.
        if (!device_.BeginOpacityLayer(box.rect, 100)) return;
        device_.DrawBackgroundColor(nullptr, box.rect, box.color);
        return device_.EndOpacityLayer();
      default:
        // The clip holds until the end of this block. The ellipse is shifted against it, so part
        // of it must be cut away.
        const ScopedClip clip(device_, box.rect);
        device_.SetColor(box.color);
        device_.FillEllipse(box.rect.Offset(9, 9));
    }
  }

  PaintDevice& device_;
  std::mt19937& random_;
  Image image_;
  std::vector<Box> boxes_;
};

/// A view that is striped, or that tints what lies below it.
class Stripes final : public DisplayView {
  void Paint(const Rect& rect, const SoftwareBitmapData& surface) override {
    // The colour depends on the row alone, so a row painted in pieces comes out as one painted
    // whole. Being translucent, it also shows when what lies below was not painted again first, as
    // the tint would then be laid on twice.
    for (int y = rect.y; y < rect.Bottom(); ++y)
      surface.BlendRect({rect.x, y, rect.width, 1}, 0x80000000 | y * 0x070B0D);
  }
};

class RepaintTest : public FoundationTest, public testing::WithParamInterface<int> {
 protected:
  RepaintTest() {
    window_.SetSize(kScreenSize);
    device_ = PaintDevice::CreateForWindow(window_, nullptr, ScrollingMode::Never);
    device_->SetLayoutScale(GetParam(), true);
    device_->GetScroller().SetDocumentSize(kDocumentSize);
    // A rectangle that was painted but not reported does not reach the display, which then differs
    // from the screen in ExpectFresh.
    screen_.SetPaintDoneCallback([this](std::span<const Rect> changed, DisplayScreen&) {
      for (const Rect& rect : changed) display_->Surface().Blit(screen_.Surface(), rect, rect.Origin());
    });
  }

  /// What the user sees, through the reports of changes, must be what painting everything gives.
  void ExpectFresh(int step) {
    ASSERT_TRUE(Settle(screen_));
    // Must be taken before the Invalidate below: the full paint is reported as well and would
    // bring the display up to date, hiding the very difference looked for.
    const std::vector<Pixel> seen = Snapshot(display_->Surface());
    screen_.Invalidate(screen_.Bounds());
    ASSERT_TRUE(Settle(screen_));
    // Compared within ASSERT_TRUE, so that a failure names the step and does not print the 160 *
    // 120 = 19200 pixels of each side.
    ASSERT_TRUE(seen == Snapshot(screen_.Surface())) << "after step " << step;
  }

  // Both ends are included: Between(0, 2) gives 0, 1 or 2.
  int Between(int low, int high) { return low + static_cast<int>(random_() % (high - low + 1)); }

  // The fixed seed gives the same steps on each run, so a failure at some step can be repeated.
  std::mt19937 random_{5};
  ImagesModule images_;
  std::unique_ptr<Bitmap> display_ = Bitmap::Create(kScreenSize, PixelFormat::Rgb565);
  DibDisplayScreen screen_{kScreenSize, PixelFormat::Rgb565};
  DisplayWindow window_{DisplayWindowType::Child, screen_};
  // Declared last and therefore destroyed first, while the window and the screen it paints on
  // still exist.
  std::unique_ptr<PaintDevice> device_;
};

TEST_P(RepaintTest, TheBufferAlwaysEqualsAFreshPaint) {
  Page page(*device_, random_);
  device_->GetViews().GetView()->SetPaintHandler(&page);
  DisplayWindow popup(DisplayWindowType::Popup, window_);
  DisplayWindow overlay(DisplayWindowType::Transparent, screen_);
  Stripes stripes;
  overlay.View().AddChild(stripes);
  stripes.SetRect({2, 2, 40, 30});
  // A tint inside the page, which shows only the page when that is a paint root.
  DisplayWindow tint(DisplayWindowType::Transparent, window_);
  Stripes tint_stripes;
  tint.View().AddChild(tint_stripes);
  tint_stripes.SetRect({0, 0, 30, 30});
  screen_.ShowPointer(true);

  // Windows land partly off the screen, may have no width or height, and are shown in only one
  // shake out of three, so they come, go and change their order.
  const auto shake = [this](DisplayWindow& window) {
    window.SetPosition({Between(-20, 150), Between(-20, 110)});
    window.SetSize({Between(0, 70), Between(0, 70)});
    window.Show(Between(0, 2) == 0);
    if (Between(0, 1)) window.Raise();
  };
  const std::function<void()> actions[] = {
      [&] {
        // The range leans towards positive numbers, so over many steps the view wanders from the
        // top left corner into the document.
        device_->GetScroller().ScrollTo(device_->GetScroller().GetScrollPosition() +
                                        Point{Between(-40, 50), Between(-40, 50)});
      },
      [&] {
        // Small scrolls with update set paint at once, while those above leave the painting for
        // later. Both kinds mix with changes that are still waiting.
        device_->GetScroller().ScrollTo(device_->GetScroller().GetScrollPosition() + Point{0, Between(-9, 9)},
                                        {.update = true});
      },
      [&] { page.ChangeABox(); },
      [&] { shake(popup); },
      [&] { shake(overlay); },
      [&] { shake(tint); },
      [&] { window_.View().SetPaintRoot(Between(0, 1) == 0); },
      [&] { device_->GetRepaints().LockUpdate(true); },
      [&] {
        screen_.RoutePointerMove({Between(0, 160), Between(0, 120)});
      },
      [&] { screen_.Update(); },
  };
  for (int step = 0; step < 150; ++step) {
    constexpr int kActionsPerStep = 5;
    for (int i = 0; i < kActionsPerStep; ++i) actions[random_() % std::size(actions)]();
    // Each of the five actions may have taken a lock, so up to five are held here. As many
    // releases undo them all, and those beyond the locks taken must do no harm. A lock left over
    // would keep ExpectFresh from seeing the changes.
    for (int i = 0; i < kActionsPerStep; ++i) device_->GetRepaints().LockUpdate(false);
    // An ASSERT inside a helper leaves only the helper; this wrapper ends the test at the first
    // step that fails.
    ASSERT_NO_FATAL_FAILURE(ExpectFresh(step));
  }
}

TEST_P(RepaintTest, ScrollingPaintsOnlyWhatItUncoversAndStaysInTheDocument) {
  struct : ContentPaintHandler {
    void Paint(const Rect& rect, Painter&, ContentView&, Point) override { painted = painted.Union(rect); }
    Rect painted;
  } page;
  // The first paint has to be over before the handler is set, so that it records only what the
  // scroll asks for.
  ASSERT_TRUE(Settle(screen_));
  device_->GetViews().GetView()->SetPaintHandler(&page);
  device_->GetScroller().ScrollTo({-5, 30}, {.update = true});
  const int moved = device_->ScaleToScreen(30);
  // The -5 across is held at 0, so only the 30 units down count. At 150 percent they are 45
  // pixels, and the strip uncovered is the lowest 45 of the 120 rows, over the full width.
  EXPECT_EQ(page.painted, (Rect{0, kScreenSize.height - moved, kScreenSize.width, moved}));
  device_->GetScroller().ScrollTo({5000, 5000});
  EXPECT_EQ(device_->GetScroller().GetVisibleDocumentRect().Bottom(), kDocumentSize.height);
}

TEST_P(RepaintTest, AnOutlineIsCompletedBeyondWhatWasInvalidatedAndGoesWithItsElement) {
  struct OutlinedBox final : ContentPaintHandler {
    explicit OutlinedBox(PaintDevice& target) : device(target) {}
    void Paint(const Rect& rect, Painter& painter, ContentView&, Point origin) override {
      const Rect area = device.BeginPaint(rect, painter, origin);
      device.DrawBackgroundColor(nullptr, area, kCssWhite);
      // Inverting the same pixel twice restores it, so an outline drawn again over its own remains
      // would leave gaps.
      device.BeginOutline(6, PaintColor::Invert(), BorderStyle::Solid, nullptr);
      // Only an area that meets the box itself brings up the outline. An area that holds just a
      // part of the ring around it does not, so the device must know of the ring from elsewhere.
      if (outlined && area.SharesPixel(box)) device.AddOutlineRect(box);
      device.EndOutline();
      device.EndPaint();
    }
    PaintDevice& device;
    const Rect box{30, 30, 20, 20};
    bool outlined = false;
  } page(*device_);
  device_->GetViews().GetView()->SetPaintHandler(&page);
  // The three steps show the page without the outline, with it, and without it again.
  for (int step = 0; step < 3; ++step, page.outlined = !page.outlined) {
    // Only the box is reported, although the outline lies around it: the device has to add the
    // ring by itself, both when it appears and when it goes.
    device_->Invalidate(page.box);
    ExpectFresh(step);
  }
}

/// Scrolling moves an outline's pixels; where it did not stay on the screen through every step, as a zoomed line
/// that reaches a pixel past its box leaving at the top, it is drawn again as a whole.
TEST_P(RepaintTest, AnOutlineScrolledAcrossTheViewsEdgeIsDrawnAgainWhole) {
  struct OutlinedBox final : ContentPaintHandler {
    explicit OutlinedBox(PaintDevice& target) : device(target) {}
    void Paint(const Rect& rect, Painter& painter, ContentView&, Point origin) override {
      const Rect area = device.BeginPaint(rect, painter, origin);
      device.DrawBackgroundColor(nullptr, area, kCssWhite);
      device.BeginOutline(6, PaintColor::Invert(), BorderStyle::Solid, nullptr);
      if (area.SharesPixel(box)) device.AddOutlineRect(box);
      device.EndOutline();
      device.EndPaint();
    }
    PaintDevice& device;
    const Rect box{30, 30, 20, 20};
  } page(*device_);
  device_->GetViews().GetView()->SetPaintHandler(&page);
  ExpectFresh(0);
  for (int step = 1; step <= 24; ++step) {
    // Ten steps of 7 scroll by 70, past the outline's lower end at 30 + 20 + 6 = 56, so it leaves
    // at the top; fourteen steps of 5 bring it back. Every other step paints at once.
    const int dy = step <= 10 ? 7 : -5;
    device_->GetScroller().ScrollTo(device_->GetScroller().GetScrollPosition() + Point{dy / 2, dy},
                                    {.update = step % 2 == 0});
    ASSERT_NO_FATAL_FAILURE(ExpectFresh(step));
  }
}

TEST_P(RepaintTest, ABackgroundTwentyUnitsHighOrLessIsPaintedAtOnceAndATallerOneWaits) {
  auto bitmap = Bitmap::Create(kScreenSize, PixelFormat::Rgb565);
  bitmap->Fill(0, bitmap->Bounds());
  Painter painter(bitmap->Surface());
  // Read back from the bitmap, since a format without alpha does not return the zero it was filled
  // with.
  const Pixel blank = bitmap->Surface().GetPixel({});
  device_->BeginPaint(bitmap->Bounds(), painter, {});
  const auto inside = [this](const Rect& box) {
    // One pixel in from the corner, so that rounding at an edge cannot make the check miss the
    // box.
    return Point{device_->ScaleToScreen(box.x) + 1, device_->ScaleToScreen(box.y) + 1};
  };
  const struct {
    Rect box;
    bool at_once;
  } cases[] = {{{0, 0, 80, 20}, true}, {{0, 40, 20, 80}, true}, {{40, 40, 80, 24}, false}};
  // The second box is 80 high but only 20 wide and is painted at once too; the third has more than
  // 20 on both sides and waits.
  for (const auto& [box, at_once] : cases) {
    device_->DrawBackgroundColor(nullptr, box, CssColor::FromRgb(0xFF0000));
    EXPECT_EQ(bitmap->Surface().GetPixel(inside(box)) != blank, at_once) << box.y;
  }
  device_->EndPaint();
  // EndPaint paints what was still waiting, so by now each box must show.
  for (const auto& entry : cases) EXPECT_NE(bitmap->Surface().GetPixel(inside(entry.box)), blank);
}

/// A load holds the view's first update for the set delay, also in a view that shows nothing yet.
TEST_P(RepaintTest, ALoadHoldsTheFirstUpdateUntilItIsReleased) {
  struct : ContentPaintHandler {
    void Paint(const Rect& rect, Painter&, ContentView&, Point) override { painted = painted.Union(rect); }
    Rect painted;
  } page;
  const CharsetModule charsets;
  const FontModule fonts;
  const PrefsModule prefs(std::make_unique<PrefsUrlServices>());
  device_->GetViews().GetView()->SetPaintHandler(&page);
  device_->GetRepaints().HoldFirstUpdate();
  device_->Invalidate({10, 10, 10, 10}, true);
  // The box was invalidated before this, so without the hold this would already paint it.
  ASSERT_TRUE(Settle(screen_));
  EXPECT_TRUE(page.painted.IsEmpty());
  device_->GetRepaints().ReleaseUpdateLock();
  ASSERT_TRUE(Settle(screen_));
  // The first update may cover more than the box, so the test asks only that the box is within it.
  EXPECT_TRUE(page.painted.Contains(device_->GetZoom().ToScreen(Rect{10, 10, 10, 10})));
}

// At 33 percent several units share a pixel, at 100 they match, and at 150 edges fall between
// pixels, so rounding is tried both ways.
INSTANTIATE_TEST_SUITE_P(Zooms, RepaintTest, testing::Values(33, 100, 150), testing::PrintToStringParamName());

}  // namespace
}  // namespace torvi
