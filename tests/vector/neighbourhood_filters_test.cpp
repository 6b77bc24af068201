/*
 * Checks the filters whose result depends on other pixels or on position: convolution, morphology,
 * lighting and displacement. Image owns a renderer and a target that is both read and written, so
 * a filter has to behave as if the whole image were read before anything was written. Convolve,
 * Morph and Light each build an Image, create a filter through its renderer, run it and return the
 * pixels. Morphology is also compared with a slow reference version, timed and run short of
 * memory. The last test feeds extreme numbers to many filters and asks only for a status.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <random>

#include "support/allocation_failure.h"
#include "vector/vector_renderer.h"

namespace torvi {
namespace {

/// A renderer over a target of the given pixels, `width` a row.
struct Image {
  // The pixel count has to be a multiple of `width`: the division drops a partial last row.
  Image(int width, std::vector<Pixel> pixels) : width(width), height(static_cast<int>(pixels.size()) / width) {
    EXPECT_EQ(renderer.Init(width, height, 4), STATUS_OK);
    EXPECT_EQ(renderer.CreateTarget(0, 0, &target), STATUS_OK);
    for (int y = 0; y < height; ++y)
      std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(y) * width, width, target->Row(y));
    renderer.SetRenderTarget(target.get());
  }
  /// Runs `filter` over the whole image, reading the image itself.
  Status Run(VectorFilter& filter) {
    // Source and destination are one buffer. With a box of three over 30, 60, 90, the middle must
    // be (30 + 60 + 90) / 3 = 60; had the first result, 40, been read back, it would be 63.
    filter.SetSource(*target, false);
    return renderer.ApplyFilter(filter, 0, 0, width, height);
  }
  std::vector<Pixel> Pixels() const {
    std::vector<Pixel> pixels;
    for (int y = 0; y < height; ++y) pixels.insert(pixels.end(), target->Row(y), target->Row(y) + width);
    return pixels;
  }
  int width, height;
  VectorRenderer renderer;
  std::unique_ptr<VectorBufferTarget> target;
};

std::vector<Pixel> Noise(size_t count, Pixel mask = 0xFFFFFFFF) {
  // The fixed seed gives the same pixels on every run, and two calls with equal arguments give
  // equal noise. Any mask but the full one also forces alpha to 255.
  std::mt19937 random(5);
  std::vector<Pixel> pixels(count);
  for (auto& pixel : pixels) pixel = (random() & mask) | (mask == 0xFFFFFFFF ? 0 : 0xFF000000);
  return pixels;
}

Pixel Grey(uint32_t value, uint32_t alpha = 255) { return PackPixel(value, value, value, alpha); }

std::vector<Pixel> Convolve(std::span<const float> kernel, int order_x, const ConvolveSettings& settings,
                            std::vector<Pixel> pixels, int width) {
  Image image(width, std::move(pixels));
  std::unique_ptr<VectorFilter> filter;
  EXPECT_EQ(image.renderer.CreateConvolveFilter(kernel, order_x, static_cast<int>(kernel.size()) / order_x, settings,
                                                &filter),
            STATUS_OK);
  EXPECT_EQ(image.Run(*filter), STATUS_OK);
  return image.Pixels();
}

TEST(ConvolveFilterTest, KernelsEdgesAndAlpha) {
  const float centre[] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  const auto noise = Noise(36, 0x00FFFFFF);
  // A lone 1 under the target cell copies the image, borders included. The noise is opaque, so
  // keeping alpha or convolving it makes no difference.
  EXPECT_EQ(Convolve(centre, 3, {.target_x = 1, .target_y = 1}, noise, 6), noise);
  EXPECT_EQ(Convolve(centre, 3, {.target_x = 1, .target_y = 1, .preserve_alpha = false}, noise, 6), noise);

  const float box[] = {1, 1, 1}, right[] = {1, 0, 0};
  const std::vector<Pixel> ramp = {Grey(30), Grey(60), Grey(90)};
  const auto mode = [](ConvolveEdgeMode edges, bool keep_alpha = true) {
    return ConvolveSettings{.target_x = 1, .divisor = 3, .edge_mode = edges, .preserve_alpha = keep_alpha};
  };
  // The end pixels are repeated past the border: (30 + 30 + 60) / 3 = 40 and (60 + 90 + 90) / 3 =
  // 80.
  EXPECT_EQ(Convolve(box, 3, mode(ConvolveEdgeMode::Duplicate), ramp, 3),
            (std::vector<Pixel>{Grey(40), Grey(60), Grey(80)}));
  // Left of the first pixel comes the last, so each window holds 30, 60 and 90.
  EXPECT_EQ(Convolve(box, 3, mode(ConvolveEdgeMode::Wrap), ramp, 3),
            (std::vector<Pixel>{Grey(60), Grey(60), Grey(60)}));
  // Missing cells count as 0 while the divisor stays 3: (0 + 30 + 60) / 3 = 30.
  EXPECT_EQ(Convolve(box, 3, mode(ConvolveEdgeMode::None), ramp, 3),
            (std::vector<Pixel>{Grey(30), Grey(60), Grey(50)}));
  // Without kept alpha the missing cells fade the border: alpha 170, colour 90 / 3 * 255 / 170.
  EXPECT_EQ(Convolve(box, 3, mode(ConvolveEdgeMode::None, false), ramp, 3),
            (std::vector<Pixel>{Grey(45, 170), Grey(60), Grey(75, 170)}));
  // The kernel is turned round: its first cell weighs the pixel to the right.
  EXPECT_EQ(Convolve(right, 3, {.target_x = 1, .edge_mode = ConvolveEdgeMode::Duplicate}, ramp, 3),
            (std::vector<Pixel>{Grey(60), Grey(90), Grey(90)}));
  const float one[] = {1};
  // The bias is a fraction of full scale: 30 + 0.5 * 255 = 157.5, rounded to 158. Alpha stays 40,
  // as it is kept by default.
  EXPECT_EQ(Convolve(one, 1, {.bias = 0.5f}, {Grey(30, 40)}, 1), (std::vector<Pixel>{Grey(158, 40)}));
  // A divisor of 0 is taken as 1.
  EXPECT_EQ(Convolve(one, 1, {.divisor = 0}, {Grey(30)}, 1), (std::vector<Pixel>{Grey(30)}));
}

TEST(ConvolveFilterTest, RefusesKernelsItCannotRun) {
  VectorRenderer renderer;
  std::unique_ptr<VectorFilter> filter;
  const std::vector<float> huge(65 * 64, 1.0f);
  EXPECT_EQ(renderer.CreateConvolveFilter(huge, 65, 64, {}, &filter), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(renderer.CreateConvolveFilter(huge, 0, 3, {}, &filter), STATUS_ERROR);
  EXPECT_EQ(renderer.CreateConvolveFilter(std::span(huge).first(8), 3, 3, {}, &filter), STATUS_ERROR);
  // 2^40 cells do not fit in an int. The status is the one for size, not the one for too few
  // weights, so the size has to be checked first and without a product that wraps.
  EXPECT_EQ(renderer.CreateConvolveFilter(huge, 1 << 20, 1 << 20, {}, &filter), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(filter, nullptr);
}

std::vector<Pixel> Morph(MorphologyOperator op, int radius, bool wrap, std::vector<Pixel> pixels, int width) {
  Image image(width, std::move(pixels));
  std::unique_ptr<VectorFilter> filter;
  EXPECT_EQ(image.renderer.CreateMorphologyFilter(op, radius, radius, wrap, &filter), STATUS_OK);
  EXPECT_EQ(image.Run(*filter), STATUS_OK);
  return image.Pixels();
}

TEST(MorphologyFilterTest, ErodeRemovesAndDilateSpreadsAPixel) {
  std::vector<Pixel> dot(25, 0);
  dot[2 * 5 + 2] = 0xFF204060;
  EXPECT_EQ(Morph(MorphologyOperator::Erode, 1, false, dot, 5), std::vector<Pixel>(25, 0));
  std::vector<Pixel> block(25, 0);
  // At radius 1 pixel x covers x - 1 and x, so the dot at (2, 2) reaches columns and rows 2 and 3,
  // never 1: indices 12, 13, 17 and 18.
  for (const int at : {12, 13, 17, 18}) block[at] = 0xFF204060;
  EXPECT_EQ(Morph(MorphologyOperator::Dilate, 1, false, dot, 5), block);
  // Channels are taken apart.
  EXPECT_EQ(Morph(MorphologyOperator::Dilate, 1, false, {0x10FF0000, 0x2000FF00}, 2),
            (std::vector<Pixel>{0x10FF0000, 0x20FFFF00}));
  // With wrapping, the pixel left of the first is the second, so both windows hold both pixels and
  // each channel falls to its minimum: alpha 0x10, every colour 0.
  EXPECT_EQ(Morph(MorphologyOperator::Erode, 1, true, {0x10FF0000, 0x2000FF00}, 2),
            (std::vector<Pixel>{0x10000000, 0x10000000}));

  Image image(5, dot);
  std::unique_ptr<VectorFilter> filter;
  // An operator outside the enum is accepted by the factory and leaves the image unchanged.
  ASSERT_EQ(image.renderer.CreateMorphologyFilter(static_cast<MorphologyOperator>(7), 1, 1, false, &filter), STATUS_OK);
  EXPECT_EQ(image.Run(*filter), STATUS_OK);
  EXPECT_EQ(image.Pixels(), dot);
}

TEST(MorphologyFilterTest, HugeRadiiStayBounded) {
  std::vector<Pixel> dot(256 * 256, 0);
  dot[1000] = 0xFFFFFFFF;
  const auto start = std::chrono::steady_clock::now();
  // A window of twice this radius no longer fits in an int, and the expected result is a wholly
  // transparent image. INT32_MAX / 2 is 2^30 - 1, whose double still fits, so with wrapping the
  // dot spreads over everything.
  EXPECT_EQ(Morph(MorphologyOperator::Dilate, (1 << 30) + 1, false, dot, 256), std::vector<Pixel>(dot.size(), 0));
  EXPECT_EQ(Morph(MorphologyOperator::Dilate, INT32_MAX / 2, true, dot, 256),
            std::vector<Pixel>(dot.size(), 0xFFFFFFFF));
  EXPECT_EQ(Morph(MorphologyOperator::Erode, INT32_MAX / 2, false, dot, 256), std::vector<Pixel>(dot.size(), 0));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

/// Morphology as its definition reads: each pixel the extreme of each channel over columns x - rx ... x + rx - 1,
/// wrapped or cut to the row, then the same down the columns.
std::vector<Pixel> MorphByDefinition(bool dilate, int radius, bool wrap, const std::vector<Pixel>& pixels, int width) {
  const int height = static_cast<int>(pixels.size()) / width;
  const auto pass = [&](const std::vector<Pixel>& in, bool along_rows) {
    std::vector<Pixel> out(in.size());
    const int length = along_rows ? width : height;
    for (int line = 0; line < (along_rows ? height : width); ++line)
      for (int i = 0; i < length; ++i) {
        uint32_t best[4] = {};
        // Starting values that any real channel replaces or equals: 0 for a maximum, 255 for a
        // minimum. For a radius of 1 or more the window holds i itself, so they are never left
        // over from an empty one.
        std::fill_n(best, 4, dilate ? 0u : 255u);
        for (int at = i - radius; at < i + radius; ++at) {
          int position = at;
          // The % operator keeps the sign of its left side, hence the second step: at = -1 and
          // length 13 give -1, then 12.
          if (wrap) position = ((at % length) + length) % length;
          if (position < 0 || position >= length) continue;
          const Pixel pixel = along_rows ? in[line * width + position] : in[position * width + line];
          for (int c = 0; c < 4; ++c) {
            const uint32_t channel = pixel >> (8 * c) & 0xFF;
            best[c] = dilate ? std::max(best[c], channel) : std::min(best[c], channel);
          }
        }
        (along_rows ? out[line * width + i] : out[i * width + line]) =
            best[0] | best[1] << 8 | best[2] << 16 | best[3] << 24;
      }
    return out;
  };
  return pass(pass(pixels, true), false);
}

TEST(MorphologyFilterTest, AgreesWithItsDefinitionForEveryRadiusAndEdge) {
  // The image is 13 by 7, and the windows of twice the radius fall on both sides of each length:
  // radii 3 and 4 give 6 and 8 around 7, radii 6 and 7 give 12 and 14 around 13. Radius 20 wraps
  // round the row more than three times.
  const auto noise = Noise(13 * 7);
  for (const bool dilate : {false, true})
    for (const bool wrap : {false, true})
      for (const int radius : {1, 2, 3, 4, 6, 7, 12, 13, 20}) {
        const MorphologyOperator op = dilate ? MorphologyOperator::Dilate : MorphologyOperator::Erode;
        EXPECT_EQ(Morph(op, radius, wrap, noise, 13), MorphByDefinition(dilate, radius, wrap, noise, 13))
            << dilate << wrap << radius;
      }
}

TEST(MorphologyFilterTest, TheWorkDoesNotGrowWithTheRadius) {
  const auto noise = Noise(800 * 600);
  // Measured against the smallest radius on the same machine, so that a loaded machine or the sanitizers slow both
  // alike: work that grew with the radius would take hundreds of times as long.
  const auto timed = [&](MorphologyOperator op, int radius, bool wrap) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<Pixel> out = Morph(op, radius, wrap, noise, 800);
    return std::pair{std::chrono::steady_clock::now() - start, std::move(out)};
  };
  const auto [small, unused] = timed(MorphologyOperator::Erode, 1, false);
  const auto [large, eroded] = timed(MorphologyOperator::Erode, 1000, false);
  // A radius of 1000 exceeds both sides of the 800 by 600 image, so each window holds all of it
  // and one minimum fills the result.
  EXPECT_EQ(eroded, std::vector<Pixel>(eroded.size(), eroded[0]));
  // A window of 500 is shorter than either side, so the result need not be uniform and only its
  // size is checked.
  const auto [wrapped, dilated] = timed(MorphologyOperator::Dilate, 250, true);
  EXPECT_EQ(dilated.size(), noise.size());
  EXPECT_LT(large, 10 * small + std::chrono::milliseconds(500));
  EXPECT_LT(wrapped, 10 * small + std::chrono::milliseconds(500));
}

TEST(MorphologyFilterTest, WorkingMemoryThatCannotBeHadFailsTheFilter) {
  Image image(16, std::vector<Pixel>(256, 0xFF000000));
  std::unique_ptr<VectorFilter> filter;
  ASSERT_EQ(image.renderer.CreateMorphologyFilter(MorphologyOperator::Erode, 1, 1, false, &filter), STATUS_OK);
  filter->SetSource(*image.target, false);
  // Created only after the image and the filter exist, so that the refused allocation falls within
  // ApplyFilter.
  AllocationFailure failure(1);
  EXPECT_EQ(image.renderer.ApplyFilter(*filter, 0, 0, 16, 16), STATUS_NO_MEMORY);
  // Shows that an allocation was really refused, so the status above has the intended cause.
  EXPECT_TRUE(failure.HasFailed());
}

std::vector<Pixel> Light(const std::function<Status(VectorRenderer&, std::unique_ptr<VectorFilter>*)>& create,
                         std::vector<Pixel> pixels, int width) {
  Image image(width, std::move(pixels));
  std::unique_ptr<VectorFilter> filter;
  EXPECT_EQ(create(image.renderer, &filter), STATUS_OK);
  EXPECT_EQ(image.Run(*filter), STATUS_OK);
  return image.Pixels();
}

TEST(LightingFilterTest, DistantLightAboveFlatAndSlopedSurfaces) {
  // Light falling straight onto a flat surface keeps its full strength, so only the constant
  // scales it: 255 * 0.5 becomes 0x80 and 0x80 * 0.5 becomes 0x40.
  const LightingSurface diffuse{.colour = 0xFFFF8000, .diffuse_constant = 0.5f};
  const auto above = [](const LightingSurface& surface) {
    return [surface](VectorRenderer& renderer, std::unique_ptr<VectorFilter>* filter) {
      return renderer.CreateDistantLightFilter(surface, {0, 0, 1}, filter);
    };
  };
  EXPECT_EQ(Light(above(diffuse), std::vector<Pixel>(12, 0x80000000), 4), std::vector<Pixel>(12, 0xFF804000));
  // A specular result carries the light weighed by its alpha, the largest channel: the colour is the light's own
  // hue at full strength.
  const LightingSurface shiny{.specular = true, .colour = 0xFF408020};
  // The largest channel, 0x80, becomes the alpha and the colour is divided by it: 0x40 * 255 / 128
  // = 127.5 gives 0x80, 0x80 gives 0xFF and 0x20 gives 0x40.
  EXPECT_EQ(Light(above(shiny), std::vector<Pixel>(12, 0x80000000), 4), std::vector<Pixel>(12, 0x8080FF40));

  // Alpha rising by 51 a column: every pixel, edges and corners too, has the normal (-0.4, 0, 1) normalised.
  std::vector<Pixel> ramp;
  for (int y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 5; ++x) ramp.push_back(x * 51 << 24);
  // 255 / sqrt(1 + 0.4 * 0.4) = 236.8, rounded to 237.
  EXPECT_EQ(Light(above({}), ramp, 5), std::vector<Pixel>(15, Grey(237)));
}

TEST(LightingFilterTest, PointAndSpotLights) {
  const std::vector<Pixel> flat(9, 0);
  const auto point = [](VectorRenderer& renderer, std::unique_ptr<VectorFilter>* filter) {
    return renderer.CreatePointLightFilter({}, {1, 1, 10}, filter);
  };
  // Straight below the light, and at a slant of 1 in 10 to it: 255 * 10 / sqrt(101).
  const auto lit = Light(point, flat, 3);
  EXPECT_EQ(lit[4], Grey(255));
  EXPECT_EQ(lit[3], Grey(254));
  EXPECT_EQ(lit[0], Grey(252));  // sqrt(102)

  // The light sits 10 above the centre pixel and points straight down. The side pixels lie about
  // 5.7 degrees off its axis, atan(1 / 10), and the corners about 8, so a cone of 30 takes in all
  // nine pixels and one of 3 only the centre.
  const auto spot = [](float cone) {
    return [cone](VectorRenderer& renderer, std::unique_ptr<VectorFilter>* filter) {
      return renderer.CreateSpotLightFilter({}, {1, 1, 10}, {1, 1, 0}, 1, cone, filter);
    };
  };
  const auto wide = Light(spot(30), flat, 3);
  EXPECT_EQ(wide[4], Grey(255));
  EXPECT_EQ(wide[3], Grey(252));  // 255 * (10 / sqrt(101)) squared
  // Without a cone nothing is cut off or softened at the edge.
  EXPECT_EQ(Light(spot(360), flat, 3), wide);
  // A cone of 3 degrees leaves the slanted pixels dark.
  const auto narrow = Light(spot(3), flat, 3);
  EXPECT_EQ(narrow[4], Grey(255));
  EXPECT_EQ(narrow[3], kOpaqueBlack);
  // A light pointing away lights nothing.
  const auto away = [](VectorRenderer& renderer, std::unique_ptr<VectorFilter>* filter) {
    // The point aimed at is above the light, so the axis leads away from the surface.
    return renderer.CreateSpotLightFilter({}, {1, 1, 10}, {1, 1, 20}, 1, 360, filter);
  };
  EXPECT_EQ(Light(away, flat, 3), std::vector<Pixel>(9, kOpaqueBlack));
}

TEST(DisplacementFilterTest, ShiftsByTheMapAndCopiesAtScaleZero) {
  const std::vector<Pixel> row = {0xFF000001, 0xFF000002, 0xFF000003};
  for (const float scale : {0.0f, 2.0f}) {
    Image image(3, row);
    Image map(3, std::vector<Pixel>(3, 0x80FF0000));
    std::unique_ptr<VectorFilter> filter;
    // Channel 0, red, moves the column and channel 3, alpha, the row. A shift of 1 reads one pixel
    // to the right, so the last pixel reads past the row and gets 0.
    ASSERT_EQ(image.renderer.CreateDisplacementFilter(*map.target, scale, 0, 3, &filter), STATUS_OK);
    ASSERT_EQ(image.Run(*filter), STATUS_OK);
    // Red 255 at scale 2 moves by (-256 + 2 * 255 + 128) >> 8 = 1; alpha 128 by (-256 + 256 + 128) >> 8 = 0.
    EXPECT_EQ(image.Pixels(), scale == 0 ? row : (std::vector<Pixel>{0xFF000002, 0xFF000003, 0})) << scale;
  }
  Image image(3, row);
  Image map(3, std::vector<Pixel>(3, 0));
  std::unique_ptr<VectorFilter> filter;
  // A map value of 0 lies below the middle of the range, so the shift is negative and far outside
  // an int; every read misses the image and gives a transparent pixel.
  ASSERT_EQ(image.renderer.CreateDisplacementFilter(*map.target, 1e30f, 1, 1, &filter), STATUS_OK);
  ASSERT_EQ(image.Run(*filter), STATUS_OK);
  EXPECT_EQ(image.Pixels(), std::vector<Pixel>(3, 0));
}

TEST(FilterTest, HostileParametersAndRectanglesGiveDefinedResults) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  Image image(64, Noise(64 * 64));
  Image map(64, Noise(64 * 64));
  VectorRenderer& renderer = image.renderer;
  std::vector<std::unique_ptr<VectorFilter>> filters(12);
  const float kernel[] = {kNan, kInfinity, -kInfinity, 1e38f};
  ASSERT_EQ(renderer.CreateConvolveFilter(kernel, 2, 2,
                                          {.target_x = INT32_MAX,
                                           .target_y = INT32_MIN,
                                           .divisor = kNan,
                                           .bias = kInfinity,
                                           .edge_mode = ConvolveEdgeMode::Wrap,
                                           .preserve_alpha = false},
                                          &filters[0]),
            STATUS_OK);
  // 1e38 / 1e-38 exceeds the float range even though both numbers fit in it.
  ASSERT_EQ(renderer.CreateConvolveFilter(kernel, 4, 1, {.target_x = -5, .divisor = 1e-38f}, &filters[1]), STATUS_OK);
  const LightingSurface surface{.specular = true, .specular_exponent = kNan, .surface_scale = kInfinity};
  ASSERT_EQ(renderer.CreateDistantLightFilter(surface, {kNan, 0, 1}, &filters[2]), STATUS_OK);
  ASSERT_EQ(renderer.CreatePointLightFilter({.surface_scale = 1e38f}, {kInfinity, 0, 1}, &filters[3]), STATUS_OK);
  // Position and target coincide, which leaves a direction of length zero.
  ASSERT_EQ(renderer.CreateSpotLightFilter({}, {0, 0, 0}, {0, 0, 0}, kNan, kNan, &filters[4]), STATUS_OK);
  ASSERT_EQ(renderer.CreateDisplacementFilter(*map.target, kInfinity, 0, 1, &filters[5]), STATUS_OK);
  ASSERT_EQ(renderer.CreateDisplacementFilter(*map.target, -1e30f, 3, 2, &filters[6]), STATUS_OK);
  // INT32_MIN cannot be negated and INT32_MAX cannot be doubled in 32 bits.
  ASSERT_EQ(renderer.CreateMorphologyFilter(MorphologyOperator::Dilate, INT32_MIN, INT32_MAX, true, &filters[7]),
            STATUS_OK);
  const float wild[] = {kNan, -kInfinity, 1e30f};
  const TransferFunctionSpec functions[] = {{TransferFunction::Table, wild},
                                            {TransferFunction::Discrete, wild},
                                            {TransferFunction::Linear, wild},
                                            {TransferFunction::Gamma, wild}};
  ASSERT_EQ(renderer.CreateComponentTransferFilter(functions, &filters[8]), STATUS_OK);
  std::unique_ptr<VectorColorFilter> matrix;
  ASSERT_EQ(renderer.CreateColourMatrixFilter({}, &matrix), STATUS_OK);
  // The cells are filled before the move, since the vector keeps only the base pointer and
  // `matrix` is null afterwards.
  std::fill(matrix->Matrix().begin(), matrix->Matrix().end(), kNan);
  filters[9] = std::move(matrix);
  ASSERT_EQ(renderer.CreateArithmeticFilter(kNan, kInfinity, -kInfinity, 1e38f, &filters[10]), STATUS_OK);
  ASSERT_EQ(renderer.CreateCompositeFilter(CompositeMode::Multiply, &filters[11]), STATUS_OK);
  // A target column minus INT32_MIN overflows an int, so the source position cannot be worked out
  // in plain 32-bit arithmetic.
  filters[11]->SetSourceOffset(INT32_MIN, INT32_MAX);

  // In turn: the whole image, one wholly above and left of it (INT32_MIN + INT32_MAX = -1), one
  // whose end would overflow, one starting at -1 and one of negative width. Those that cover
  // nothing count as success too.
  const int rectangles[][4] = {{0, 0, 64, 64},
                               {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                               {63, 63, INT32_MAX, INT32_MAX},
                               {-1, 0, 10, 10},
                               {10, 10, -5, 3}};
  for (auto& filter : filters) {
    // Each filter reads what the ones before it wrote, and no pixel values are compared, only the
    // status.
    filter->SetSource(*image.target, false);
    for (const auto& r : rectangles) EXPECT_EQ(renderer.ApplyFilter(*filter, r[0], r[1], r[2], r[3]), STATUS_OK);
  }
}

}  // namespace
}  // namespace torvi
