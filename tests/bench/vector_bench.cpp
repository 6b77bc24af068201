// Fills and strokes curved paths with colours, gradients and an image pattern at the device's screen size, and has
// Cairo draw the same scene for comparison, the two in turns. Ours is the CPU time of SceneRenderer::Draw, which reads
// the scene's text as it draws; Cairo's that of replaying calls read from the scene beforehand, the interpreter's
// calls into Cairo included (see cairo_scene.py). The two anti-alias differently: ours samples 16 points a pixel,
// Cairo's gray anti-aliasing takes exact areas. Prints the medians and the ratio ours / Cairo of each round, its
// minimum and median.
//   cmake --build --preset release --target vector_bench && build/release/vector_bench   (from the project's root)

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "vector/reference/scene_renderer.h"

namespace torvi {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 800;
constexpr int kRuns = 7;

/// A closed blob of four cubic curves around (x, y).
std::string Blob(int x, int y, int size) {
  const auto p = [](int value) { return std::to_string(value) + " "; };
  return "new M " + p(x - size) + p(y) + "C " + p(x - size) + p(y - size) + p(x + size / 2) + p(y - size - 10) +
         p(x + size) + p(y) + "C " + p(x + size + 10) + p(y + size / 2) + p(x) + p(y + size + 5) + p(x - size / 3) +
         p(y + size / 2) + "C " + p(x - size / 2) + p(y + size / 3) + p(x - size - 8) + p(y + size / 2) + p(x - size) +
         p(y) + "Z ";
}

std::string MakeScene() {
  std::string scene;
  unsigned seed = 7;
  const auto next = [&](unsigned limit) {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>((seed >> 8) % limit);
  };
  for (int i = 0; i < 60; ++i) {
    const int x = next(kWidth), y = next(kHeight), size = 20 + next(60);
    const std::string blob = Blob(x, y, size);
    const std::string colour = std::to_string(next(256)) + " " + std::to_string(next(256)) + " 80 ";
    switch (i % 5) {
      case 0: scene += "colour " + colour + "200 " + blob + "fill nonzero "; break;
      case 1: scene += "colour " + colour + "255 " + blob + "stroke 6 round round 4 "; break;
      case 2:
        scene += "linear " + std::to_string(x - size) + " " + std::to_string(y) + " " + std::to_string(x + size) + " " +
                 std::to_string(y + size) + " 3 0 " + colour + "255 0.5 250 250 250 255 1 20 20 " +
                 std::to_string(next(256)) + " 255 " + blob + "fill nonzero ";
        break;
      case 3:
        scene += "radial " + std::to_string(x - size / 3) + " " + std::to_string(y - size / 3) + " " +
                 std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(size) + " 2 0 255 255 255 255 1 " +
                 colour + "255 " + blob + "fill evenodd ";
        break;
      case 4:
        scene += "pattern 6 " + std::to_string(next(90)) + " " + blob + "fill nonzero " + "colour 0 0 0 255 " + blob +
                 "dash 0 2 10 6 stroke 3 miter butt 4 ";
        break;
    }
  }
  return scene;
}

double CpuMilliseconds() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

/// Cairo's time for one drawing of the scene, in a process of its own; negative when it did not run.
double CairoMilliseconds(const std::string& scene) {
  const std::string command = "/usr/bin/python3 tests/vector/reference/cairo_scene.py --time 1 " +
                              std::to_string(kWidth) + " " + std::to_string(kHeight) + " '" + scene + "'";
  FILE* const pipe = popen(command.c_str(), "r");
  double milliseconds = -1;
  if (pipe && std::fscanf(pipe, "%lf", &milliseconds) != 1) milliseconds = -1;
  if (pipe) pclose(pipe);
  return milliseconds;
}

double Median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

TEST(VectorBench, CurvedPathsBesideCairo) {
  const std::string scene = MakeScene();
  SceneRenderer ours(kWidth, kHeight);
  std::vector<double> mine, cairo, ratios;
  for (int run = 0; run < kRuns; ++run) {
    ours.Restart();
    const double start = CpuMilliseconds();
    ours.Draw(scene);
    mine.push_back(CpuMilliseconds() - start);
    cairo.push_back(CairoMilliseconds(scene));
    ASSERT_GT(cairo.back(), 0) << "Cairo's script did not run";
    ratios.push_back(mine.back() / cairo.back());
  }
  std::printf(
      "%d by %d, a scene of %zu characters, median of %d rounds: renderer %.1f ms of CPU, Cairo %.1f ms; "
      "ratio min %.2f, median %.2f\n",
      kWidth, kHeight, scene.size(), kRuns, Median(mine), Median(cairo), *std::ranges::min_element(ratios),
      Median(ratios));
}

}  // namespace
}  // namespace torvi
