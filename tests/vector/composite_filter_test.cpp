/*
 * Checks how a filter combines a source pixel with the target pixel beneath it. Layers holds a
 * renderer, its current target and a second buffer to read; a test fills the buffers, names the
 * source with SetSource and calls ApplyFilter, which writes over the target. A table of cases pins
 * down the integer rounding of the modes, and the other tests cover opacity and arithmetic
 * constants, alpha-only sources, offsets, clipping and the dirty box. Pixels are 0xAARRGGBB, with
 * colour not multiplied by alpha.
 */
#include "vector/filters/composite_filter.h"

#include <gtest/gtest.h>

#include "vector/vector_renderer.h"

namespace torvi {
namespace {

/// A renderer over a cleared ARGB target, and a second target to read from.
struct Layers {
  Layers(int width, int height) {
    EXPECT_EQ(renderer.Init(width, height, 4), STATUS_OK);
    // A size of 0 by 0 has to give the renderer's own size, as the tests write to rows and columns
    // up to its last.
    EXPECT_EQ(renderer.CreateClearedTarget(true, 0, 0, &target), STATUS_OK);
    EXPECT_EQ(renderer.CreateClearedTarget(true, 0, 0, &source), STATUS_OK);
    renderer.SetRenderTarget(target.get());
  }
  VectorRenderer renderer;
  std::unique_ptr<VectorBufferTarget> target;
  std::unique_ptr<VectorBufferTarget> source;
};

// One pixel pair and its result; `name` is printed when the case fails. For example, over onto
// translucent has alpha 128 + 128 - 64 = 192, red 255 * 128 / 192 = 170 (0xAA) and blue 85 (0x55),
// while out has alpha 128 * 191 / 255 = 95.9, cut to 95 (0x5F).
struct CompositeCase {
  const char* name;
  CompositeMode mode;
  Pixel source, target, expected;
};

// Worked by hand from the integer rules of each mode.
const CompositeCase kCases[] = {
    {"over onto opaque", CompositeMode::Over, 0x80FF0000, 0xFF0000FF, 0xFF7F007F},
    {"over onto translucent", CompositeMode::Over, 0x80FF0000, 0x800000FF, 0xC0AA0055},
    {"over transparent source", CompositeMode::Over, 0x00FF0000, 0x80123456, 0x80123456},
    {"over opaque source", CompositeMode::Over, 0xFF123456, 0x80FFFFFF, 0xFF123456},
    {"unknown mode is over", static_cast<CompositeMode>(0), 0x80FF0000, 0xFF0000FF, 0xFF7F007F},
    {"multiply opaque", CompositeMode::Multiply, 0xFF808080, 0xFF4080C0, 0xFF204060},
    {"multiply translucent", CompositeMode::Multiply, 0x80FF0000, 0x8000FF00, 0xC0555500},
    {"multiply both transparent", CompositeMode::Multiply, 0x00FF0000, 0x0000FF00, 0},
    {"screen", CompositeMode::Screen, 0x80FF0000, 0x8000FF00, 0xC0AAAA00},
    {"darken translucent", CompositeMode::Darken, 0x80FF0000, 0x8000FF00, 0xC0555500},
    {"darken onto opaque", CompositeMode::Darken, 0x80FF0000, 0xFF00FF00, 0xFF007F00},
    {"darken opaque", CompositeMode::Darken, 0xFF405060, 0xFF603010, 0xFF403010},
    {"lighten translucent", CompositeMode::Lighten, 0x80FF0000, 0x8000FF00, 0xC0AAAA00},
    {"lighten opaque", CompositeMode::Lighten, 0xFF405060, 0xFF603010, 0xFF605060},
    {"in", CompositeMode::In, 0x80FF0000, 0x80000000, 0x40FF0000},
    {"in transparent target", CompositeMode::In, 0x80FF0000, 0x00000000, 0},
    {"atop", CompositeMode::Atop, 0x80FF0000, 0x400000FF, 0x407F007F},
    {"atop opaque source", CompositeMode::Atop, 0xFF00FF00, 0x40FF0000, 0x4000FF00},
    {"out", CompositeMode::Out, 0x80FF0000, 0x40000000, 0x5FFF0000},
    {"out transparent target", CompositeMode::Out, 0x80FF0000, 0x00000000, 0x80FF0000},
    {"out opaque target", CompositeMode::Out, 0x80FF0000, 0xFF000000, 0},
    {"xor", CompositeMode::Xor, 0x80FF0000, 0x800000FF, 0x7F7E007E},
    {"xor transparent target", CompositeMode::Xor, 0x80FF0000, 0x00000000, 0x80FF0000},
    {"xor both opaque", CompositeMode::Xor, 0xFFFF0000, 0xFF0000FF, 0},
    {"xor onto opaque", CompositeMode::Xor, 0x80FF0000, 0xFF0000FF, 0x7F0000FF},
    {"copy", CompositeMode::Copy, 0x10203040, 0xFFFFFFFF, 0x10203040},
    {"lighter opaque sum", CompositeMode::Lighter, 0x80FF0000, 0x8000FF00, 0xFF808000},
    {"lighter translucent", CompositeMode::Lighter, 0x40FF0000, 0x400000FF, 0x807F007F},
    {"lighter transparent", CompositeMode::Lighter, 0, 0, 0},
};

TEST(CompositeFilterTest, ModesGiveTheirIntegerResults) {
  for (const auto& c : kCases) {
    // New layers for each case, since applying a filter overwrites the target.
    Layers layers(3, 2);
    std::unique_ptr<VectorFilter> filter;
    ASSERT_EQ(layers.renderer.CreateCompositeFilter(c.mode, &filter), STATUS_OK);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        layers.source->Row(y)[x] = c.source;
        layers.target->Row(y)[x] = c.target;
      }
    filter->SetSource(*layers.source, false);
    ASSERT_EQ(layers.renderer.ApplyFilter(*filter, 0, 0, 3, 2), STATUS_OK);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(layers.target->Row(y)[x], c.expected) << c.name << std::hex << " got " << layers.target->Row(y)[x];
  }
}

// Combine(source, target) is called directly, so no render target is needed. The casts hold only
// while both factories return a VectorCompositeFilter behind the base pointer.
TEST(CompositeFilterTest, OpacityAndArithmeticFactoriesSetTheirConstants) {
  VectorRenderer renderer;
  ASSERT_EQ(renderer.Init(4, 4, 4), STATUS_OK);
  std::unique_ptr<VectorFilter> filter;
  ASSERT_EQ(renderer.CreateOpacityFilter(128, &filter), STATUS_OK);
  auto& half = static_cast<VectorCompositeFilter&>(*filter);
  EXPECT_EQ(half.Combine(0xFFFF0000, 0xFF0000FF), 0xFF7E0080u);
  ASSERT_EQ(renderer.CreateOpacityFilter(0, &filter), STATUS_OK);
  // At opacity 0 the target comes back whole, its alpha of 0x40 included, even under an opaque
  // source.
  EXPECT_EQ(static_cast<VectorCompositeFilter&>(*filter).Combine(0xFFFF0000, 0x400000FF), 0x400000FFu);

  // The last constant is added whatever the inputs are, so 1 gives opaque white.
  ASSERT_EQ(renderer.CreateArithmeticFilter(0, 0, 0, 1, &filter), STATUS_OK);
  EXPECT_EQ(static_cast<VectorCompositeFilter&>(*filter).Combine(0x10203040, 0x80808080), 0xFFFFFFFFu);
  // A second constant of 1 with the others 0 returns the source alone; the opaque green target
  // leaves no trace, even where the source is 0.
  ASSERT_EQ(renderer.CreateArithmeticFilter(0, 1, 0, 0, &filter), STATUS_OK);
  EXPECT_EQ(static_cast<VectorCompositeFilter&>(*filter).Combine(0x80FF0000, 0xFF00FF00), 0x80FF0000u);
  EXPECT_EQ(static_cast<VectorCompositeFilter&>(*filter).Combine(0, 0xFF00FF00), 0u);
}

TEST(CompositeFilterTest, CopyOfAlphaOnlySourceHasNoColour) {
  Layers layers(2, 1);
  layers.source->Row(0)[0] = 0x80FF8040;
  layers.source->Row(0)[1] = 0xFF123456;
  std::unique_ptr<VectorFilter> filter;
  ASSERT_EQ(layers.renderer.CreateCompositeFilter(CompositeMode::Copy, &filter), STATUS_OK);
  // With true only the source's alpha is read, and its colour counts as black.
  filter->SetSource(*layers.source, true);
  ASSERT_EQ(layers.renderer.ApplyFilter(*filter, 0, 0, 2, 1), STATUS_OK);
  EXPECT_EQ(layers.target->Row(0)[0], 0x80000000u);
  EXPECT_EQ(layers.target->Row(0)[1], 0xFF000000u);
}

TEST(CompositeFilterTest, OffsetAndSmallSourceLimitWhatIsWritten) {
  Layers layers(8, 8);
  // Each pixel records its own column and row, so a copied pixel tells where it was read.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) layers.source->Row(y)[x] = PackPixel(x, y, 0);
  std::unique_ptr<VectorFilter> filter;
  ASSERT_EQ(layers.renderer.CreateCompositeFilter(CompositeMode::Copy, &filter), STATUS_OK);
  filter->SetSource(*layers.source, false);
  // Target (x, y) now reads source (x - 5, y + 3). Target (7, 4) takes source (2, 7), in the last
  // row; target row 5 would need row 8 and column 4 would need column -1, so both stay untouched.
  filter->SetSourceOffset(5, -3);
  ASSERT_EQ(layers.renderer.ApplyFilter(*filter, 0, 0, 8, 8), STATUS_OK);
  EXPECT_EQ(layers.target->Row(0)[5], PackPixel(0, 3, 0));
  EXPECT_EQ(layers.target->Row(4)[7], PackPixel(2, 7, 0));
  EXPECT_EQ(layers.target->Row(0)[4], 0u);  // left of the offset
  EXPECT_EQ(layers.target->Row(5)[5], 0u);  // past the source's last row

  // A source smaller than the rectangle writes only what it covers.
  std::unique_ptr<VectorBufferTarget> small;
  ASSERT_EQ(layers.renderer.CreateClearedTarget(true, 2, 2, &small), STATUS_OK);
  small->Row(1)[1] = 0xFF00FF00;
  // Just outside the 2 by 2 source, so copy mode must leave this marker alone.
  layers.target->Row(2)[2] = 0xFFFFFFFF;
  filter->SetSource(*small, false);
  filter->SetSourceOffset(0, 0);
  ASSERT_EQ(layers.renderer.ApplyFilter(*filter, 0, 0, 8, 8), STATUS_OK);
  EXPECT_EQ(layers.target->Row(1)[1], 0xFF00FF00u);
  EXPECT_EQ(layers.target->Row(2)[2], 0xFFFFFFFFu);
}

TEST(CompositeFilterTest, ApplyFilterNeedsATargetAndReportsTheRectangle) {
  Layers layers(16, 16);
  std::unique_ptr<VectorFilter> filter;
  ASSERT_EQ(layers.renderer.CreateCompositeFilter(CompositeMode::Over, &filter), STATUS_OK);
  filter->SetSource(*layers.source, false);
  VectorRenderer bare;
  ASSERT_EQ(bare.Init(16, 16, 4), STATUS_OK);
  // Init alone is not enough: without SetRenderTarget the call returns an error, even though the
  // filter has its source.
  EXPECT_EQ(bare.ApplyFilter(*filter, 0, 0, 4, 4), STATUS_ERROR);

  ASSERT_EQ(layers.renderer.ApplyFilter(*filter, 3, 4, 5, 6), STATUS_OK);
  // The box's edges are inclusive: columns 3 to 3 + 5 - 1 = 7 and rows 4 to 4 + 6 - 1 = 9. The
  // comparisons let it be larger.
  const auto& box = layers.target->GetDirtyBox();
  EXPECT_LE(box.min_x, 3);
  EXPECT_GE(box.max_x, 7);
  EXPECT_LE(box.min_y, 4);
  EXPECT_GE(box.max_y, 9);
  // A rectangle far past the target is cut to it rather than overflowing.
  EXPECT_EQ(layers.renderer.ApplyFilter(*filter, 10, 10, INT32_MAX, INT32_MAX), STATUS_OK);
  EXPECT_EQ(layers.target->GetDirtyBox().max_x, 15);
}

}  // namespace
}  // namespace torvi
