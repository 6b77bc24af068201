#include "foundation/services/ui_info.h"

#include <gtest/gtest.h>

namespace torvi {
namespace {

// The lighter and darker button faces are the face's own channels moved by eighths of themselves, within a byte.
TEST(UiInfoTest, ButtonShadesMoveEachChannelByEighthsOfItself) {
  UiInfo info;
  const auto rgb = [&](SystemColor id) { return SwapRedAndBlue(info.GetSystemColor(id)); };
  EXPECT_EQ(rgb(SystemColor::Button), 0xC8CDD0u);
  EXPECT_EQ(rgb(SystemColor::ButtonLight), 0xE1E6EAu);
  EXPECT_EQ(rgb(SystemColor::ButtonDark), 0xAFB3B6u);
  EXPECT_EQ(rgb(SystemColor::ButtonVeryDark), 0x96999Cu);
  info.Colors().button_face = 0xF00801;
  EXPECT_EQ(rgb(SystemColor::ButtonLight), 0xFF0901u);
  EXPECT_EQ(rgb(SystemColor::ButtonVeryDark), 0xB40600u);
}

}  // namespace
}  // namespace torvi
