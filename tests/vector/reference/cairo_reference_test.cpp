// The renderer beside Cairo on the same scenes: fills under both rules, strokes with every join and cap, dashes,
// gradients and an image pattern. Anti-aliasing differs by design (16 samples a pixel here, exact areas there), so
// the comparison allows edge pixels to differ while the shapes, colours and positions must agree.

#include <cstdio>
#include <string>
#include <vector>

#include "vector/reference/scene_renderer.h"

namespace torvi {
namespace {

constexpr int kSize = 96;

struct Difference {
  double mean = 0;  ///< Per channel, premultiplied, over the whole image.
  int largest = 0;  ///< The largest difference of any channel of any pixel.
};

Difference Compare(const VectorBufferTarget& ours, const std::vector<uint8_t>& theirs) {
  Difference difference;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const Pixel p = ours.Row(y)[x];
      const uint8_t* q = &theirs[(static_cast<size_t>(y) * kSize + x) * 4];
      const int a = static_cast<int>(AlphaOf(p));
      const int mine[] = {static_cast<int>(RedOf(p)) * a / 255, static_cast<int>(GreenOf(p)) * a / 255,
                          static_cast<int>(BlueOf(p)) * a / 255, a};
      const int reference[] = {q[0] * q[3] / 255, q[1] * q[3] / 255, q[2] * q[3] / 255, q[3]};
      int worst = 0;
      for (int c = 0; c < 4; ++c) {
        const int d = std::abs(mine[c] - reference[c]);
        difference.mean += d;
        worst = std::max(worst, d);
      }
      difference.largest = std::max(difference.largest, worst);
    }
  difference.mean /= 4.0 * kSize * kSize;
  return difference;
}

TEST(CairoReferenceTest, AgreesOnFillsStrokesDashesAndPaints) {
  const std::string star = "new M 48 6 L 72 86 L 8 34 L 88 34 L 24 86 Z";
  const std::string curve = "new M 10 80 C 10 10 86 10 86 80 C 60 40 36 40 10 80 Z";
  const std::string zigzag = "new M 10 80 L 30 20 L 50 80 L 70 30 L 88 34";  // a sharp turn and a shallow one
  std::vector<std::pair<std::string, std::string>> scenes = {
      {"nonzero star", "colour 20 90 200 255 " + star + " fill nonzero"},
      {"even-odd star", "colour 200 30 30 255 " + star + " fill evenodd"},
      {"curves", "colour 30 160 60 255 " + curve + " fill nonzero"},
      {"translucent circle over square",
       "colour 0 0 0 255 new M 10 10 L 60 10 L 60 60 L 10 60 Z fill nonzero colour 255 0 0 128 new A 55 55 30 0 "
       "6.2831853 Z fill nonzero"},
      {"closed curve stroke", "colour 60 60 160 255 " + curve + " stroke 7 round butt 4"},
      {"dashes", "colour 10 10 10 255 " + zigzag + " dash 3 2 12 6 stroke 5 bevel butt 4"},
      {"round dashes", "colour 10 10 10 255 new A 48 48 34 0 6.2831853 Z dash 0 2 8 9 stroke 6 round round 4"},
      {"linear gradient",
       "linear 10 10 86 70 3 0 255 0 0 255 0.5 0 255 0 255 1 0 0 255 255 new M 4 4 L 92 4 L 92 92 L 4 92 Z fill "
       "nonzero"},
      {"radial gradient",
       "radial 40 44 48 48 40 2 0 255 255 255 255 1 20 20 120 255 new A 48 48 42 0 6.2831853 Z fill nonzero"},
      {"image pattern", "pattern 5 30 " + curve + " fill nonzero"},
      {"miters past their limit", "colour 120 40 10 255 " + zigzag + " stroke 9 miter butt 2"},
  };
  for (const char* join : {"miter", "round", "bevel"})
    for (const char* cap : {"butt", "round", "square"})
      scenes.push_back({std::string("stroke ") + join + " " + cap,
                        "colour 120 40 10 255 " + zigzag + " stroke 9 " + join + " " + cap + " 4"});
  for (const auto& [name, scene] : scenes) {
    SceneRenderer ours(kSize, kSize);
    const Difference difference = Compare(ours.Draw(scene), DrawWithCairo(kSize, kSize, scene));
    std::printf("%-32s mean %.2f  largest %d\n", name.c_str(), difference.mean, difference.largest);
    // Edge pixels differ by the sampling, within a sixth of full scale; shapes, colours and places agree closely
    // enough that the mean stays below half a level.
    EXPECT_LT(difference.mean, 0.5) << name;
    EXPECT_LE(difference.largest, 42) << name;
  }
}

}  // namespace
}  // namespace torvi
