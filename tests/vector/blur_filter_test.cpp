#include "vector/filters/blur_filter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <random>

#include "vector/vector_renderer.h"

namespace torvi {
namespace {

/// A transparent buffer of `width` by `height` with its own renderer.
class Canvas {
 public:
  Canvas(int width, int height) {
    EXPECT_EQ(renderer.Init(width, height, 4), STATUS_OK);
    EXPECT_EQ(renderer.CreateClearedTarget(true, 0, 0, &target), STATUS_OK);
    renderer.SetRenderTarget(target.get());
  }
  Pixel& At(int x, int y) { return target->Row(y)[x]; }
  std::vector<Pixel> Pixels() {
    std::vector<Pixel> pixels;
    for (int y = 0; y < target->GetHeight(); ++y)
      pixels.insert(pixels.end(), target->Row(y), target->Row(y) + target->GetWidth());
    return pixels;
  }
  int64_t TotalAlpha() {
    const auto pixels = Pixels();
    return std::accumulate(pixels.begin(), pixels.end(), int64_t{0},
                           [](int64_t sum, Pixel pixel) { return sum + AlphaOf(pixel); });
  }
  /// Blurs the whole buffer, reading from `source`.
  void Blur(float deviation, BlurEdgeMode edges, const VectorRenderTarget& source, bool alpha_only = false) {
    std::unique_ptr<VectorBlurFilter> blur;
    ASSERT_EQ(renderer.CreateBlurFilter(deviation, deviation, edges, &blur), STATUS_OK);
    blur->SetSource(source, alpha_only);
    ASSERT_EQ(renderer.ApplyFilter(*blur, 0, 0, target->GetWidth(), target->GetHeight()), STATUS_OK);
  }
  void Blur(float deviation, BlurEdgeMode edges = BlurEdgeMode::None) { Blur(deviation, edges, *target); }

  VectorRenderer renderer;
  std::unique_ptr<VectorBufferTarget> target;
};

TEST(BlurFilterTest, SmallDeviationsUseAKernelAndLargeOnesABox) {
  const struct {
    float deviation;
    bool kernel;
    int size;
  } cases[] = {{0.25f, true, 3}, {1.0f, true, 7}, {1.99f, true, 13}, {2.0f, false, 4}, {5.0f, false, 9}};
  for (const auto& [deviation, kernel, size] : cases) {
    VectorBlurFilter blur(BlurEdgeMode::None);
    ASSERT_EQ(blur.SetStdDeviation(deviation, deviation), STATUS_OK);
    EXPECT_EQ(blur.axis_x().kernel != nullptr, kernel) << deviation;
    EXPECT_EQ(blur.axis_x().size, size) << deviation;
  }
  VectorBlurFilter blur(BlurEdgeMode::None);
  EXPECT_EQ(blur.SetStdDeviation(0, 1), STATUS_BAD_ARGUMENT);
}

TEST(BlurFilterTest, AKernelIsSymmetricAndSumsToOne) {
  std::unique_ptr<float[]> kernel;
  int length = 0;
  ASSERT_EQ(GaussianKernel(0.8f, &kernel, &length), STATUS_OK);
  ASSERT_EQ(length, 7);
  EXPECT_NEAR(std::accumulate(kernel.get(), kernel.get() + length, 0.0f), 1.0f, 1e-5f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kernel[i], kernel[length - 1 - i]);
  EXPECT_GT(kernel[3], kernel[2]);
  EXPECT_EQ(GaussianKernel(0.8f, nullptr, &length), STATUS_ERROR);
}

TEST(BlurFilterTest, ASquareSpreadsEvenlyAndKeepsItsAlphaAndColour) {
  // Each box pass truncates its averages, so the wider the faint rim, the more alpha it loses.
  const struct {
    float deviation;
    double lost;
  } cases[] = {{0.25f, 0.005}, {1.0f, 0.005}, {2.0f, 0.05}, {3.0f, 0.06}, {7.5f, 0.15}};
  for (const auto& [deviation, lost] : cases) {
    Canvas canvas(81, 81);
    for (int y = 37; y < 44; ++y)
      for (int x = 37; x < 44; ++x) canvas.At(x, y) = PackPixel(200, 100, 50);
    canvas.Blur(deviation);
    EXPECT_LE(canvas.TotalAlpha(), 49 * 255) << deviation;
    EXPECT_GE(canvas.TotalAlpha(), 49 * 255 * (1 - lost)) << deviation;
    EXPECT_EQ(canvas.At(36, 40) != 0, deviation >= 1) << deviation;
    for (int dy = -40; dy <= 40; ++dy)
      for (int dx = -40; dx <= 40; ++dx) {
        const Pixel pixel = canvas.At(40 + dx, 40 + dy);
        ASSERT_EQ(AlphaOf(pixel), AlphaOf(canvas.At(40 - dx, 40 + dy))) << deviation << " " << dx << "," << dy;
        ASSERT_EQ(AlphaOf(pixel), AlphaOf(canvas.At(40 + dx, 40 - dy))) << deviation << " " << dx << "," << dy;
        // Fainter pixels carry their colour in few premultiplied levels, which each of the six passes truncates by up
        // to one.
        if (AlphaOf(pixel) < 128) continue;
        ASSERT_NEAR(RedOf(pixel), 200, 6) << deviation << " " << dx << "," << dy;
        ASSERT_NEAR(GreenOf(pixel), 100, 6);
        ASSERT_NEAR(BlueOf(pixel), 50, 6);
      }
  }
}

TEST(BlurFilterTest, AnEvenTranslucentFieldStaysAsItIs) {
  // Wrapping leaves no edge, so every window sees the same colour; no pass may darken it, at any box size.
  for (const float deviation : {1.0f, 2.0f, 5.0f}) {
    for (const Pixel colour : {PackPixel(6, 60, 200, 200), PackPixel(7, 66, 24, 254), PackPixel(255, 1, 128, 3)}) {
      Canvas canvas(32, 32);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) canvas.At(x, y) = colour;
      canvas.Blur(deviation, BlurEdgeMode::Wrap);
      EXPECT_EQ(canvas.Pixels(), std::vector<Pixel>(32 * 32, colour)) << deviation << " " << std::hex << colour;
    }
  }
}

TEST(BlurFilterTest, WrappingCarriesTheLeftEdgeToTheRight) {
  for (const float deviation : {1.0f, 3.0f}) {
    for (const BlurEdgeMode edges : {BlurEdgeMode::None, BlurEdgeMode::Wrap}) {
      Canvas canvas(24, 24);
      for (int y = 0; y < 24; ++y) canvas.At(0, y) = kOpaqueBlack;
      canvas.Blur(deviation, edges);
      if (edges == BlurEdgeMode::Wrap) {
        EXPECT_EQ(canvas.At(23, 12), canvas.At(1, 12)) << deviation;
        EXPECT_NE(canvas.At(23, 12), 0u) << deviation;
      } else {
        EXPECT_EQ(canvas.At(23, 12), 0u) << deviation;
        EXPECT_NE(canvas.At(1, 12), 0u) << deviation;
      }
    }
  }
}

TEST(BlurFilterTest, InPlaceGivesWhatACopyGives) {
  std::mt19937 random(7);
  for (const float deviation : {0.7f, 2.0f, 2.5f, 6.0f}) {
    for (const BlurEdgeMode edges : {BlurEdgeMode::None, BlurEdgeMode::Wrap}) {
      Canvas in_place(37, 23), from_copy(37, 23), copy(37, 23);
      for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
          in_place.At(x, y) = copy.At(x, y) = random() % 3 == 0 ? 0 : static_cast<Pixel>(random());
      in_place.Blur(deviation, edges);
      from_copy.Blur(deviation, edges, *copy.target);
      EXPECT_EQ(in_place.Pixels(), from_copy.Pixels()) << deviation;
    }
  }
}

TEST(BlurFilterTest, AnAlphaOnlySourceGivesBlackOfTheSameAlpha) {
  for (const float deviation : {1.0f, 4.0f}) {
    Canvas coloured(20, 20), alpha(20, 20);
    for (int y = 6; y < 12; ++y)
      for (int x = 4; x < 9; ++x) coloured.At(x, y) = PackPixel(250, 20, 90, 40 * (x - 3));
    alpha.Blur(deviation, BlurEdgeMode::None, *coloured.target, true);
    coloured.Blur(deviation);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(alpha.At(x, y) & 0xFFFFFF, 0u);
        EXPECT_EQ(AlphaOf(alpha.At(x, y)), AlphaOf(coloured.At(x, y))) << x << "," << y;
      }
  }
}

TEST(BlurFilterTest, WritesOnlyTheRectangleWithinTheTarget) {
  Canvas canvas(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) canvas.At(x, y) = x == 8 && y == 8 ? kOpaqueBlack : 0;
  std::unique_ptr<VectorBlurFilter> blur;
  ASSERT_EQ(canvas.renderer.CreateBlurFilter(1, 1, BlurEdgeMode::None, &blur), STATUS_OK);
  EXPECT_EQ(blur->Apply(canvas.target->GetPixels(), 16, 16, 64, 0, 0, 16, 16), STATUS_ERROR);  // No source yet.
  blur->SetSource(*canvas.target, false);
  EXPECT_EQ(blur->Apply(canvas.target->GetPixels(), 16, 16, 64, 16, 0, 4, 4), STATUS_ERROR);
  ASSERT_EQ(canvas.renderer.ApplyFilter(*blur, 8, 4, 40, 40), STATUS_OK);
  EXPECT_EQ(canvas.At(7, 8), 0u);
  EXPECT_NE(canvas.At(9, 8), 0u);
  EXPECT_NE(canvas.At(8, 7), 0u);
  const auto& dirty = canvas.target->GetDirtyBox();
  EXPECT_LE(dirty.min_x, 8);
  EXPECT_GE(dirty.max_x, 15);

  VectorRenderer without_target;
  ASSERT_EQ(without_target.Init(16, 16, 4), STATUS_OK);
  EXPECT_EQ(without_target.ApplyFilter(*blur, 0, 0, 16, 16), STATUS_ERROR);
}

// A text-shadow layer fills the screen at the largest radius, so the box passes must not slow with the deviation.
TEST(BlurFilterTest, CostsTheSameAtAnyLargeDeviation) {
  const auto best_milliseconds = [](float deviation) {
    Canvas canvas(480, 800);
    std::mt19937 random(1);
    for (int y = 0; y < 800; ++y)
      for (int x = 0; x < 480; ++x) canvas.At(x, y) = static_cast<Pixel>(random());
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
      const auto start = std::chrono::steady_clock::now();
      canvas.Blur(deviation);
      best =
          std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
  };
  const double small = best_milliseconds(2);
  const double large = best_milliseconds(67);
  RecordProperty("small_ms", std::to_string(small));
  RecordProperty("large_ms", std::to_string(large));
  EXPECT_LT(large, 3 * small + 5) << small << " ms at 2, " << large << " ms at 67";
}

}  // namespace
}  // namespace torvi
