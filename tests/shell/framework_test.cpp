#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/display/memory_display.h"
#include "platform/gdi/device_context.h"
#include "platform/windows/window_manager.h"
#include "shell/chrome/skinned_scroll_bar.h"
#include "shell/framework/layout_metrics.h"
#include "shell/framework/table_layout.h"

namespace torvi {
namespace {

using platform::VirtualKey;
using Event = platform::DisplayEvent::Type;

class ChromeLayout : public testing::Test {
 protected:
  ChromeLayout() {
    page_.SetFullScreen(true);
    page_.Show();
    bar_.SetBounds({0, 0, 200, 30});
  }

  CaptionedElement& AddButton(int width, CellPlacement placement = {}) {
    auto& button = bar_.MakeCell<CaptionedElement>(placement, u"", SkinImageSet(), [this] { ++clicks_; });
    button.SetPreferredSize({width, 20});
    return button;
  }
  void Send(platform::DisplayEvent event) {
    display_.Inject(std::move(event));
    manager_.RunUntilIdle();
  }

  platform::MemoryDisplay display_;
  platform::WindowManager manager_{display_, {240, 320}};
  platform::TopLevelWindow page_;
  TableLayout& bar_ = page_.MakeChild<TableLayout>();
  int clicks_ = 0;
};

TEST_F(ChromeLayout, FillingCellsTakeTheRestAndHiddenOnesNothing) {
  auto& first = AddButton(30);
  auto& field = AddButton(0, kFillCell);
  auto& last = AddButton(20);
  bar_.SetOuterMargin({.left = 4, .right = 6});
  manager_.Update();
  EXPECT_EQ(first.Bounds(), (Rect{4, 5, 30, 20}));
  EXPECT_EQ(field.Bounds(), (Rect{34, 0, 140, 30}));
  EXPECT_EQ(last.Bounds(), (Rect{174, 5, 20, 20}));
  EXPECT_EQ(bar_.GetCell(0, 3), nullptr);

  first.SetVisible(false);
  manager_.Update();
  EXPECT_EQ(field.Bounds(), (Rect{4, 0, 170, 30}));
}

TEST_F(ChromeLayout, WithoutFillingCellsSpareRoomIsSharedInProportion) {
  auto& narrow = AddButton(10, {CellAlign::End, CellAlign::Start});
  auto& wide = AddButton(30, {CellAlign::Start, CellAlign::End});
  manager_.Update();
  EXPECT_EQ(narrow.Bounds(), (Rect{40, 0, 10, 20}));
  EXPECT_EQ(wide.Bounds(), (Rect{50, 10, 30, 20}));
}

// Each length is cut to a whole pixel: two filling cells take equal halves of the spare room and leave the odd pixel,
// and cells in proportion leave what their parts lose.
TEST_F(ChromeLayout, SharesAreWholePixelsAndWhatTheyLoseStaysUnused) {
  auto& fixed = AddButton(31);
  auto& left = AddButton(0, kFillCell);
  auto& right = AddButton(0, kFillCell);
  manager_.Update();
  EXPECT_EQ(fixed.Bounds().width, 31);
  EXPECT_EQ(left.Bounds(), (Rect{31, 0, 84, 30}));
  EXPECT_EQ(right.Bounds(), (Rect{115, 0, 84, 30}));

  for (CaptionedElement* button : {&fixed, &left, &right}) button->SetVisible(false);
  auto& narrow = AddButton(10, {CellAlign::Start, CellAlign::Start});
  auto& wide = AddButton(21, {CellAlign::End, CellAlign::Start});
  manager_.Update();
  EXPECT_EQ(narrow.Bounds().x, 0);
  // 10 + 169 * 10 / 31 and 21 + 169 * 21 / 31, each cut.
  EXPECT_EQ(wide.Bounds().Right(), 64 + 135);
}

TEST_F(ChromeLayout, ButtonsAnswerThePenAndTheKeypadUnlessDisabled) {
  auto& first = AddButton(50);
  AddButton(100).SetState(ElementState::Disable);
  auto& last = AddButton(50);
  for (const auto& [down, up] : {std::pair{10, 10}, {10, 100}, {100, 100}}) {
    Send({Event::PointerDown, {down, 15}});
    Send({Event::PointerUp, {up, 15}});
  }
  EXPECT_EQ(clicks_, 1);

  first.SetFocus();
  for (const VirtualKey key : {VirtualKey::Right, VirtualKey::Right, VirtualKey::Return})
    Send({.type = Event::KeyDown, .key = {key}});
  EXPECT_EQ(last.GetState(), ElementState::Press);
  EXPECT_EQ(clicks_, 2);
}

// Each state shows its own picture; disabled or pressed without one, the normal picture dimmed or lit; any other state
// without one, nothing. The picture, smaller than the element, stands in its middle.
TEST_F(ChromeLayout, ElementsShowTheirStatePictureThroughTheirWindowObject) {
  using Mode = ZupoWindowObject::DrawMode;
  const auto square = [](uint32_t color) { return platform::Picture({4, 4}, std::vector<uint32_t>(16, color)); };
  SkinImageSet images(square(0xFFFF0000));
  images.SetImage(ElementState::Down, square(0xFF0000FF));
  HostedElement element(u"Sample", images);
  element.SetBounds({0, 0, 8, 8});
  element.events.on_click = [] {};

  struct Case {
    ElementState state;
    Mode mode;
    bool has_image;
    uint16_t middle, corner;
  };
  const Case cases[] = {
      {ElementState::Enable, Mode::Normal, true, 0xF800, 0},
      {ElementState::Down, Mode::Normal, true, 0x001F, 0},
      {ElementState::Disable, Mode::Disabled, true, 0x3000, 0},
      {ElementState::Press, Mode::Pressed, true, 0xF8E3, 0x18E3},
      {ElementState::Up, Mode::Normal, false, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.state));
    element.SetState(test.state);
    platform::Surface surface({8, 8});
    element.PaintTree(platform::DeviceContext(surface.View()));
    EXPECT_EQ(element.GetWindowObject().GetDrawMode(), test.mode);
    EXPECT_EQ(static_cast<bool>(element.GetWindowObject().GetImage()), test.has_image);
    EXPECT_EQ(surface.View().Row(4)[4], test.middle);
    EXPECT_EQ(surface.View().Row(0)[0], test.corner);
  }
}

/// A vertical bar on a track of 200 whose caps are `cap` long and whose middle is 6 wide.
struct ScrollBarCase {
  int cap, total, page, position;
  int knob, middle, offset;
  bool shows;
};

// A skin drawn for one of the known bar heights sets the item scale and the padlock's room; any other height keeps
// what they were.
TEST(LayoutMetricsTest, TheBarHeightGivesTheItemScaleAndThePadlocksRoom) {
  constexpr int kSkinScale = 3;
  const struct {
    int bar_height;
    int item_scale;
    int security_item_width;
  } cases[] = {{24, kSkinScale, 9}, {32, 1, 12}, {48, kSkinScale, 18}, {66, kSkinScale, 24}, {40, 0, 0}, {0, 0, 0}};
  for (const auto& each : cases) {
    LayoutMetrics metrics;
    metrics.TakeBarMeasures({each.bar_height + 7, each.bar_height}, kSkinScale, 9);
    EXPECT_EQ(metrics.item_scale, each.item_scale) << each.bar_height;
    EXPECT_EQ(metrics.security_item_width, each.security_item_width) << each.bar_height;
    EXPECT_EQ(metrics.bar_height, each.bar_height);
    EXPECT_EQ(metrics.bar_unit_width, each.bar_height + 7);
    EXPECT_EQ(metrics.skin_scale_factor, kSkinScale);
    EXPECT_EQ(metrics.address_bar_top_offset, 9);
  }
  LayoutMetrics metrics;
  metrics.TakeBarMeasures({48, 48}, 2, 5);
  metrics.TakeBarMeasures({40, 40}, 1, 5);
  EXPECT_EQ(metrics.item_scale, 2);
  EXPECT_EQ(metrics.security_item_width, 18);
  EXPECT_EQ(metrics.bar_height, 40);
}

TEST(SkinnedScrollBarTest, SizesAndPlacesTheKnobFromThePage) {
  const ScrollBarCase cases[] = {
      {3, 1000, 250, 375, 50, 44, 75, true},
      {30, 1000, 250, 0, 50, 0, 0, true},       // caps longer than the knob leave no middle
      {3, 1000, 250, 5000, 50, 44, 150, true},  // never past the end of the track
      {3, 1000, 1000, 0, 200, 194, 0, false},   // all of the page in view
      {3, 0, 250, 10, 0, 0, 0, false},          // nothing to show: the knob keeps its length
  };
  for (const ScrollBarCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "cap " << c.cap << ", total " << c.total << ", position " << c.position);
    SkinnedScrollBar bar(SkinnedScrollBar::Orientation::Vertical);
    const auto picture = [](int height) {
      return platform::Picture({6, height}, std::vector<uint32_t>(6 * height, 0xFF808080));
    };
    bar.SetKnobImages({picture(c.cap), picture(1), picture(c.cap)});
    bar.SetTrackLength(200);
    bar.SetTotalSize(c.total);
    bar.SetShown(true);
    EXPECT_TRUE(bar.SetPosition(c.position, c.page));
    EXPECT_FALSE(bar.SetPosition(c.position, c.page)) << "nothing changed";
    EXPECT_EQ(bar.Thickness(), 6);
    EXPECT_EQ(bar.KnobLength(), c.knob);
    EXPECT_EQ(bar.MiddleLength(), c.middle);
    EXPECT_EQ(bar.KnobOffset(), c.offset);
    EXPECT_EQ(bar.IsVisible(), c.shows);
  }
}

// The knob is a child of the track, and its caps and middle are children of the knob: moving or stretching the knob
// moves its pieces with it.
TEST(SkinnedScrollBarTest, DrawsTheKnobAsPiecesOfTheOverlayTree) {
  SkinnedScrollBar bar(SkinnedScrollBar::Orientation::Vertical);
  const auto picture = [](int height, uint32_t color) {
    return platform::Picture({6, height}, std::vector<uint32_t>(6 * height, color));
  };
  bar.SetKnobImages({picture(3, 0xFFFF0000), picture(1, 0xFF00FF00), picture(3, 0xFF0000FF)});
  bar.SetTrackLength(40);
  bar.SetTotalSize(100);
  bar.SetShown(true);
  bar.SetPosition(25, 50);
  ASSERT_EQ(bar.GetTrack().GetChildren().size(), 1u);
  EXPECT_EQ(bar.GetTrack().GetChildren()[0]->GetChildren().size(), 3u);

  platform::Surface surface({6, 40});
  bar.PaintTree(platform::DeviceContext(surface.View()));
  std::vector<uint16_t> column;
  for (int y = 0; y < 40; ++y) column.push_back(surface.View().Row(y)[2]);
  std::vector<uint16_t> expected(40, 0);
  std::fill(expected.begin() + 10, expected.begin() + 13, 0xF800);
  std::fill(expected.begin() + 13, expected.begin() + 27, 0x07E0);
  std::fill(expected.begin() + 27, expected.begin() + 30, 0x001F);
  EXPECT_EQ(column, expected);

  // A faded window dims the pieces too, though only the track is drawn into its context.
  platform::Surface faded({6, 40});
  bar.PaintTree(platform::DeviceContext(faded.View()).Faded(128));
  EXPECT_NEAR(faded.View().Row(11)[2] >> 11, 0x10, 1);
}

}  // namespace
}  // namespace torvi
