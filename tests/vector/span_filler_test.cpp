#include <gtest/gtest.h>

#include <vector>

#include "vector/fillers/gradient_filler.h"
#include "vector/fillers/image_filler.h"
#include "vector/render_target.h"

namespace torvi {
namespace {

constexpr Pixel kBlack = PackPixel(0, 0, 0);
constexpr Pixel kWhite = PackPixel(255, 255, 255);

/// One row painted by `filler` at full coverage over transparent pixels.
std::vector<Pixel> FillRow(VectorSpanFiller& filler, int width, int y = 0) {
  std::vector<Pixel> row(width, 0);
  const std::vector<uint16_t> coverage(width, 255);
  filler.Fill(row.data(), y, 0, width - 1, coverage.data(), 0);
  return row;
}

TEST(GradientFillerTest, SpreadsBeyondItsEnds) {
  // From x = 10 to 20, black to white: t = (x + 0.5 - 10) / 10.
  const struct {
    SpreadMethod spread;
    int x;
    Pixel expected;
  } cases[] = {
      {SpreadMethod::Pad, 2, kBlack},
      {SpreadMethod::Pad, 25, kWhite},
      {SpreadMethod::None, 2, 0},
      {SpreadMethod::None, 25, 0},
      {SpreadMethod::Reflect, 22, 0xFFBFBFBF},  // t = 1.25 paints the colour of 0.75
      {SpreadMethod::Reflect, 32, 0xFF3F3F3F},  // t = 2.25 that of 0.25
      {SpreadMethod::Repeat, 22, 0xFF3F3F3F},
  };
  for (const auto& [spread, x, expected] : cases) {
    VectorGradientFiller gradient;
    ASSERT_EQ(gradient.InitLinear(2, 10, 0, 20, 0), STATUS_OK);
    gradient.SetStop(0, 0, kBlack);
    gradient.SetStop(1, 1, kWhite);
    gradient.spread_x = spread;
    const auto row = FillRow(gradient, 40);
    EXPECT_NEAR(static_cast<int>(row[x] & 255), static_cast<int>(expected & 255), 3)
        << static_cast<int>(spread) << " " << x;
    EXPECT_EQ(row[x] >> 24, expected >> 24) << static_cast<int>(spread) << " " << x;
  }
  VectorGradientFiller point;
  ASSERT_EQ(point.InitLinear(2, 5, 5, 5, 5), STATUS_OK);  // coincident ends: t is 0 everywhere
  point.SetStop(0, 0.25f, kBlack);
  point.SetStop(1, 1, kWhite);
  for (const Pixel p : FillRow(point, 8)) EXPECT_EQ(p, kBlack);
}

TEST(GradientFillerTest, ARowAcrossTheGradientKeepsOneColour) {
  // From y = 0 to 40, black to white; row 9 has t = 0.2375 from its first pixel to its last.
  VectorGradientFiller gradient;
  ASSERT_EQ(gradient.InitLinear(2, 0, 0, 0, 40), STATUS_OK);
  gradient.SetStop(0, 0, kBlack);
  gradient.SetStop(1, 1, kWhite);
  const auto row = FillRow(gradient, 64, 9);
  EXPECT_NEAR(static_cast<int>(row[0] & 255), 60, 1);
  for (const Pixel p : row) EXPECT_EQ(p, row[0]);
}

TEST(GradientFillerTest, RadialGradientsMeasureFromTheFocalPoint) {
  VectorGradientFiller centred;
  ASSERT_EQ(centred.InitRadial(2, 0.5f, 0.5f, 16, 0.5f, 0.5f), STATUS_OK);
  centred.SetStop(0, 0, kBlack);
  centred.SetStop(1, 1, kWhite);
  const auto row = FillRow(centred, 24);
  EXPECT_EQ(row[0], kBlack);
  EXPECT_NEAR(static_cast<int>(row[8] & 255), 128, 3);  // half the radius away
  EXPECT_EQ(row[20], kWhite);
  // A focal point half the radius to the right: every point of the circle is at t = 1.
  VectorGradientFiller focal;
  ASSERT_EQ(focal.InitRadial(2, 50, 0.5f, 40, 70, 0.5f), STATUS_OK);
  focal.SetStop(0, 0, kBlack);
  focal.SetStop(1, 1, kWhite);
  const auto offset = FillRow(focal, 100);
  EXPECT_LT(offset[70] & 255, 8u);
  EXPECT_NEAR(static_cast<int>(offset[10] & 255), 252, 4);  // half a pixel inside the circle, 60 from the focus
  EXPECT_NEAR(static_cast<int>(offset[89] & 255), 248, 4);  // and 20 from it
  EXPECT_EQ(offset[95], kWhite);
  EXPECT_LT(static_cast<int>(offset[60] & 255), static_cast<int>(offset[40] & 255));
  // Radius 0: the last colour.
  VectorGradientFiller empty;
  ASSERT_EQ(empty.InitRadial(2, 5, 5, 0, 5, 5), STATUS_OK);
  empty.SetStop(0, 0, kBlack);
  empty.SetStop(1, 1, kWhite);
  EXPECT_EQ(FillRow(empty, 4)[2], kWhite);
}

TEST(GradientFillerTest, ATranslucentStopBlends) {
  VectorGradientFiller gradient;
  ASSERT_EQ(gradient.InitLinear(1, 0, 0, 10, 0), STATUS_OK);
  gradient.SetStop(0, 0, PackPixel(255, 0, 0, 128));
  std::vector<Pixel> row(4, kBlack);
  const std::vector<uint16_t> coverage(4, 255);
  gradient.Fill(row.data(), 0, 0, 3, coverage.data(), 0);
  EXPECT_EQ(row[1], BlendPixel(255, 0, 0, 128, kBlack));
}

TEST(ImageFillerTest, SamplesTexelsAndTiles) {
  // Four texels: red, green / blue, white.
  const Pixel texels[] = {PackPixel(255, 0, 0), PackPixel(0, 255, 0), PackPixel(0, 0, 255), kWhite};
  VectorImageFiller image;
  ASSERT_EQ(image.SetPixels(reinterpret_cast<const uint8_t*>(texels), 2, 2, 8, {}), STATUS_OK);
  image.spread_x = SpreadMethod::Repeat;
  EXPECT_EQ(FillRow(image, 5), (std::vector<Pixel>{texels[0], texels[1], texels[0], texels[1], texels[0]}));
  EXPECT_EQ(FillRow(image, 2, 5)[0], texels[2]);  // padded below
  image.spread_y = SpreadMethod::None;
  EXPECT_EQ(FillRow(image, 2, 5)[0], 0u);
  // Scaled by 2: bilinear in between, duplicated texels without smoothing.
  VectorTransform scale, inverse;
  scale.SetScale(2, 2);
  inverse.SetScale(0.5f, 0.5f);
  image.spread_y = SpreadMethod::Pad;
  image.SetTransform(scale, inverse);
  const auto smooth = FillRow(image, 4);
  EXPECT_GT(RedOf(smooth[1]), 100u);
  EXPECT_GT(GreenOf(smooth[1]), 40u);
  image.smooth = false;
  EXPECT_EQ(FillRow(image, 4), (std::vector<Pixel>{texels[0], texels[0], texels[1], texels[1]}));
}

TEST(ImageFillerTest, SamplesOnlyThePreparedRegion) {
  // Blue around a green block; only the block and a pixel around it are prepared in a fresh copy.
  std::vector<Pixel> pixels(64, PackPixel(0, 0, 255));
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) pixels[y * 8 + x] = PackPixel(0, 255, 0);
  VectorImageFiller image;
  ASSERT_EQ(image.SetPixels(reinterpret_cast<const uint8_t*>(pixels.data()), 8, 8, 32, {}), STATUS_OK);
  {
    // Leave blue behind in the memory that the copy is likely to be given.
    std::vector<Pixel> stale(64, PackPixel(0, 0, 255));
  }
  ASSERT_EQ(image.PremultiplyRegion(3, 3, 4, 4), STATUS_OK);
  EXPECT_TRUE(image.IsPremultiplied());
  for (const Pixel p : FillRow(image, 8, 0)) EXPECT_EQ(p, PackPixel(0, 255, 0));
}

}  // namespace
}  // namespace torvi
