/*
 * Runs short rows of pixels, written as 0xAARRGGBB, through the colour filters and compares exact
 * 8-bit results. Filtered puts the row in a target that is both source and destination; Transfer
 * first builds a transfer filter and hands it on. The renderer that creates a filter here is never
 * the one that applies it, so a filter has to work with another renderer.
 */
#include "vector/filters/color_filter.h"

#include <gtest/gtest.h>

#include "vector/vector_renderer.h"

namespace torvi {
namespace {

/// Runs `filter` on a row of `pixels`, reading from the row itself.
std::vector<Pixel> Filtered(VectorFilter& filter, std::vector<Pixel> pixels) {
  VectorRenderer renderer;
  EXPECT_EQ(renderer.Init(static_cast<int>(pixels.size()), 1, 4), STATUS_OK);
  std::unique_ptr<VectorBufferTarget> target;
  EXPECT_EQ(renderer.CreateTarget(0, 0, &target), STATUS_OK);
  // The zero sizes above must give a target as large as the renderer, as this copy writes
  // pixels.size() pixels to row 0.
  std::copy(pixels.begin(), pixels.end(), target->Row(0));
  renderer.SetRenderTarget(target.get());
  filter.SetSource(*target, false);
  EXPECT_EQ(renderer.ApplyFilter(filter, 0, 0, static_cast<int>(pixels.size()), 1), STATUS_OK);
  return {target->Row(0), target->Row(0) + pixels.size()};
}

std::vector<Pixel> Transfer(const TransferFunctionSpec& colour, const TransferFunctionSpec& alpha,
                            std::vector<Pixel> pixels) {
  VectorRenderer renderer;
  const TransferFunctionSpec functions[] = {colour, colour, colour, alpha};
  std::unique_ptr<VectorFilter> filter;
  EXPECT_EQ(renderer.CreateComponentTransferFilter(functions, &filter), STATUS_OK);
  return Filtered(*filter, std::move(pixels));
}

TEST(ColorFilterTest, TransferFunctionsFollowTheirFormulas) {
  // The linear pairs are slope, then intercept: {-1, 1} maps alpha 1 to 0 and 0 to 1, while {0, 1}
  // gives 1 for any input.
  const float inverse[] = {-1, 1}, white[] = {0, 1}, half[] = {0.5f}, steps[] = {0, 1};
  const TransferFunctionSpec identity;
  // Opaque black becomes transparent white, transparent black opaque white.
  EXPECT_EQ(Transfer({TransferFunction::Linear, white}, {TransferFunction::Linear, inverse}, {0xFF000000, 0}),
            (std::vector<Pixel>{0x00FFFFFF, 0xFFFFFFFF}));
  EXPECT_EQ(Transfer({TransferFunction::Table, half}, identity, {0xFF00407F, 0x80FFFFFF}),
            (std::vector<Pixel>{0xFF808080, 0x80808080}));
  // Two steps split the range in half: 127 * 2 / 255 is below 1 and picks the first, 128 the
  // second. 255 gives 2 and has to be held to the last step.
  EXPECT_EQ(Transfer({TransferFunction::Discrete, steps}, identity, {0xFF007F80, 0x10FF0001}),
            (std::vector<Pixel>{0xFF0000FF, 0x10FF0000}));
  // A table of 0, 1: the inputs in between are interpolated; 64/255 of the way gives 64.
  EXPECT_EQ(Transfer({TransferFunction::Table, steps}, identity, {0xFF40C0FF}), (std::vector<Pixel>{0xFF40C0FF}));
  // Amplitude 1, exponent 2, offset 0: 128 gives 128 * 128 / 255 = 64.25.
  const float square[] = {1, 2, 0};
  EXPECT_EQ(Transfer({TransferFunction::Gamma, square}, identity, {0xFF80FF00}), (std::vector<Pixel>{0xFF40FF00}));
  EXPECT_EQ(Transfer({static_cast<TransferFunction>(9), half}, identity, {0x12345678}),
            (std::vector<Pixel>{0x12345678}));
}

TEST(ColorFilterTest, LuminanceToAlphaAndMatrices) {
  VectorRenderer renderer;
  std::unique_ptr<VectorFilter> luminance;
  ASSERT_EQ(renderer.CreateLuminanceToAlphaFilter(&luminance), STATUS_OK);
  // The input alpha plays no part: green 128 at alpha 0 still gives 0x5B. White ends at 254, not
  // 255.
  EXPECT_EQ(Filtered(*luminance, {0xFFFFFFFF, 0x20FF0000, 0x00008000}),
            (std::vector<Pixel>{0xFE000000, 0x35000000, 0x5B000000}));

  const float identity[] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  std::unique_ptr<VectorColorFilter> matrix;
  ASSERT_EQ(renderer.CreateColourMatrixFilter(identity, &matrix), STATUS_OK);
  EXPECT_EQ(Filtered(*matrix, {0x80123456, 0}), (std::vector<Pixel>{0x80123456, 0}));

  // Filled in by the caller: grey from green, alpha halved with a constant added.
  ASSERT_EQ(renderer.CreateColourMatrixFilter({}, &matrix), STATUS_OK);
  // Gives access to the filter's own cells, in rows of five: weights for red, green, blue and
  // alpha, then a constant. The cells not set here have to start at 0.
  const auto m = matrix->Matrix();
  m[1] = m[6] = m[11] = 1;
  m[18] = 0.5f;
  m[19] = 0.1f;
  // Alpha 0x80: 64 + 25.5 = 89.5, rounded to 90.
  EXPECT_EQ(Filtered(*matrix, {0x80FF40FF}), (std::vector<Pixel>{0x5A404040}));
  EXPECT_EQ(renderer.CreateColourMatrixFilter(std::span(identity, 5), &matrix), STATUS_BAD_ARGUMENT);
}

TEST(ColorFilterTest, ColourSpaceConversionsKeepAlpha) {
  VectorRenderer renderer;
  std::unique_ptr<VectorFilter> filter;
  ASSERT_EQ(renderer.CreateColourSpaceFilter(ColourSpace::Srgb, ColourSpace::LinearRgb, &filter), STATUS_OK);
  // 10 lies on the straight part of the sRGB curve: 10 / 12.92 = 0.77, rounded to 1. The way back
  // gives 13, so an 8-bit round trip changes dark shades.
  EXPECT_EQ(Filtered(*filter, {0x800AFF00, 0xFF808080}), (std::vector<Pixel>{0x8001FF00, 0xFF373737}));
  ASSERT_EQ(renderer.CreateColourSpaceFilter(ColourSpace::LinearRgb, ColourSpace::Srgb, &filter), STATUS_OK);
  EXPECT_EQ(Filtered(*filter, {0x4001FF00}), (std::vector<Pixel>{0x400DFF00}));
  EXPECT_EQ(renderer.CreateColourSpaceFilter(ColourSpace::Srgb, ColourSpace::Srgb, &filter), STATUS_ERROR);
  // The previous call's filter was still held here, so null shows that a refused call clears the
  // output.
  EXPECT_EQ(filter, nullptr);
}

}  // namespace
}  // namespace torvi
