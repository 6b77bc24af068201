#include <gtest/gtest.h>

#include "style/computed_values.h"
#include "support/engine/engine_test.h"
#include "widgets/forms/scrollbar_widget.h"

namespace torvi {
namespace {

/// The system colours that the style leaves out come from the engine's widget info.
class ScrollbarColorsTest : public EngineTest {};

TEST_F(ScrollbarColorsTest, ShadesTheBaseColourWithMoreWeightOnGreenThanOnBlueAndRed) {
  StyleScrollbarColors style;
  style.base = CssColor::FromRgb(0x1E140A);  // red 10, green 20, blue 30
  style.shadow = CssColor::FromRgb(0x123456);
  const std::optional<ScrollbarColors> colors = ScrollbarColors::FromStyle(style);
  ASSERT_TRUE(colors);
  // A lightening by a fifth moves red by 107.6, green by 132.1 and blue by 117.3.
  EXPECT_EQ(colors->highlight.Rgb(), CssColor::FromRgb(0x939875).Rgb());
  EXPECT_EQ(colors->track.Rgb(), colors->highlight.Rgb());
  EXPECT_EQ(colors->dark_shadow.Rgb(), 0u) << "darkening clamps at black";
  EXPECT_EQ(colors->face.Rgb(), style.base.Rgb());
  EXPECT_EQ(colors->light.Rgb(), style.base.Rgb());
  EXPECT_EQ(colors->shadow.Rgb(), style.shadow.Rgb()) << "a colour that the style gives is kept";
}

TEST_F(ScrollbarColorsTest, WithoutABaseTheTrackIsTheHighlightLightenedByHalf) {
  StyleScrollbarColors style;
  style.highlight = CssColor::FromRgb(0x000000);
  const std::optional<ScrollbarColors> colors = ScrollbarColors::FromStyle(style);
  ASSERT_TRUE(colors);
  EXPECT_EQ(colors->track.Rgb(), 0xFFFFFFu);
  EXPECT_FALSE(ScrollbarColors::FromStyle(StyleScrollbarColors()));
}

}  // namespace
}  // namespace torvi
