// Fills and strokes curved paths with colours, gradients and an image pattern at the device's screen size, and has
// Cairo draw the same scene for comparison. Run it from the project's root, built with the release preset.

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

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

TEST(VectorBench, CurvedPathsBesideCairo) {
  const std::string scene = MakeScene();
  SceneRenderer ours(kWidth, kHeight);
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    ours.Restart();
    const double start = CpuMilliseconds();
    ours.Draw(scene);
    best = std::min(best, CpuMilliseconds() - start);
  }
  const std::string command = "/usr/bin/python3 tests/vector/reference/cairo_scene.py --time " + std::to_string(kRuns) +
                              " " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " '" + scene + "'";
  FILE* const pipe = popen(command.c_str(), "r");
  double cairo = 0;
  const bool timed = pipe && std::fscanf(pipe, "%lf", &cairo) == 1;
  if (pipe) pclose(pipe);
  ASSERT_TRUE(timed) << command;
  std::printf("%d by %d, %zu words: renderer %.1f ms of CPU, Cairo %.1f ms (ratio %.2f)\n", kWidth, kHeight,
              scene.size(), best, cairo, best / cairo);
  EXPECT_LE(best, 2 * cairo);
}

}  // namespace
}  // namespace torvi
