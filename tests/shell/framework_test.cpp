#include <gtest/gtest.h>

#include "platform/display/memory_display.h"
#include "platform/windows/window_manager.h"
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

}  // namespace
}  // namespace torvi
