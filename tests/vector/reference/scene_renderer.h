/*
 * Draws one scene description with two renderers so that their pixels can be compared:
 * DrawWithCairo runs a script and reads its output, while SceneRenderer carries out the same words
 * on a VectorRenderer. Draw takes a word and then its operands: path words extend path_, paint
 * words set the colour or filler, and fill and stroke draw the path, which stays until "new"
 * empties it. The members keep what must last beyond one word, such as the filler in use and the
 * dashes waiting for a stroke.
 */
#pragma once

// Scenes drawn by the vector renderer and by Cairo from one description, for tests and benchmarks: see
// cairo_scene.py for the words of a scene.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "vector/fillers/gradient_filler.h"
#include "vector/fillers/image_filler.h"
#include "vector/paths/vector_path.h"
#include "vector/vector_renderer.h"

namespace torvi {

inline constexpr float kSceneTolerance = 0.1f;  // Cairo's flattening tolerance, set the same in its script

/// Cairo's pixels for a scene, as bytes red, green, blue, alpha. Run from the project's root.
inline std::vector<uint8_t> DrawWithCairo(int width, int height, const std::string& scene) {
  // The scene is a single shell argument in single quotes, so it must not contain one itself.
  const std::string command = "/usr/bin/python3 tests/vector/reference/cairo_scene.py " + std::to_string(width) + " " +
                              std::to_string(height) + " '" + scene + "'";
  FILE* const pipe = popen(command.c_str(), "r");
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
  // A pipe that did not open counts as zero bytes read, so it fails the same expectation as output
  // that is too short.
  const size_t read = pipe ? fread(bytes.data(), 1, bytes.size(), pipe) : 0;
  if (pipe) pclose(pipe);
  EXPECT_EQ(read, bytes.size()) << command;
  return bytes;
}

/// The same scene through the renderer.
class SceneRenderer {
 public:
  SceneRenderer(int width, int height) {
    EXPECT_EQ(renderer_.Init(width, height, 4), STATUS_OK);
    // Zero for width and height asks for a target of the renderer's own size.
    EXPECT_EQ(renderer_.CreateClearedTarget(true, 0, 0, &target_), STATUS_OK);
    renderer_.SetRenderTarget(target_.get());
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        static constexpr Pixel kColours[] = {PackPixel(230, 40, 40), PackPixel(40, 200, 60), PackPixel(30, 60, 220),
                                             PackPixel(240, 220, 30)};
        // Each colour fills a block of two by two pixels: x 3, y 1 gives 1 + 2 * 0, the second
        // colour.
        checker_[y * 4 + x] = kColours[(x / 2) + 2 * (y / 2)];
      }
  }

  /// Transparent again, with no path.
  void Restart() {
    // The stride counts bytes, so whole rows are cleared. Paint, fill rule and waiting dashes stay
    // as they were.
    std::fill_n(target_->GetPixels(), static_cast<size_t>(target_->GetStride()) * target_->GetHeight(), uint8_t{0});
    EXPECT_EQ(path_.Reset(0), STATUS_OK);
  }

  // Draws over what the target already holds, so an unrelated second scene needs Restart first.
  // The returned target belongs to this object.
  const VectorBufferTarget& Draw(const std::string& scene) {
    std::istringstream in(scene);
    std::string word;
    while (in >> word) {
      if (word == "M" || word == "L") {
        // Variables in one declaration are initialised from left to right, so the operands are
        // read in the scene's order. Calls to Next placed directly among a function's arguments
        // could run in any order.
        const float x = Next(in), y = Next(in);
        EXPECT_EQ(word == "M" ? path_.MoveTo(x, y) : path_.LineTo(x, y), STATUS_OK);
      } else if (word == "C") {
        const float c1x = Next(in), c1y = Next(in), c2x = Next(in), c2y = Next(in), x = Next(in), y = Next(in);
        // The scene gives the control points first and the end point last; CubicTo takes the end
        // point first.
        EXPECT_EQ(path_.CubicTo(x, y, c1x, c1y, c2x, c2y, kSceneTolerance), STATUS_OK);
      } else if (word == "A") {
        const float cx = Next(in), cy = Next(in), r = Next(in), a0 = Next(in), a1 = Next(in);
        Arc(cx, cy, r, a0, a1);
      } else if (word == "Z") {
        EXPECT_EQ(path_.ClosePath(true), STATUS_OK);
      } else if (word == "new") {
        EXPECT_EQ(path_.Reset(0), STATUS_OK);
      } else if (word == "colour") {
        renderer_.SetColor(NextColour(in));
      } else if (word == "linear" || word == "radial") {
        const bool linear = word == "linear";
        // A linear gradient has no radius in the scene, so no word may be read for it.
        const float a = Next(in), b = Next(in), c = Next(in), d = Next(in), r = linear ? 0 : Next(in);
        std::vector<float> offsets;
        std::vector<Pixel> colours;
        for (int n = static_cast<int>(Next(in)); n > 0; --n) {
          offsets.push_back(Next(in));
          colours.push_back(NextColour(in));
        }
        EXPECT_EQ(linear ? renderer_.CreateLinearGradient(a, b, c, d, offsets, colours, &gradient_)
                         : renderer_.CreateRadialGradient(a, b, c, d, r, offsets, colours, &gradient_),
                  STATUS_OK);
        // The renderer gets a bare pointer, so gradient_ must keep the filler alive while it is in
        // use.
        renderer_.SetFiller(gradient_.get());
      } else if (word == "pattern") {
        const float scale = Next(in), degrees = Next(in);
        // A row is 16 bytes, four pixels of four bytes each.
        EXPECT_EQ(image_.SetPixels(reinterpret_cast<const uint8_t*>(checker_), 4, 4, 16, {}), STATUS_OK);
        VectorTransform transform, scaling;
        transform.SetRotate(degrees);
        scaling.SetScale(scale, scale);
        transform.Multiply(scaling);
        image_.SetTransform(transform, transform.InverseOrIdentity());
        image_.spread_x = image_.spread_y = SpreadMethod::Repeat;
        renderer_.SetFiller(&image_);
      } else if (word == "fill") {
        in >> word;
        renderer_.even_odd = word == "evenodd";
        // Filling a copy leaves path_ untouched for a later fill or stroke.
        VectorPath copy;
        EXPECT_EQ(copy.Copy(path_), STATUS_OK);
        EXPECT_EQ(renderer_.FillPath(copy, nullptr), STATUS_OK);
      } else if (word == "dash") {
        // Offset, count, then the lengths: "dash 3 2 12 6" starts 3 into a pattern of 12 on and 6
        // off. It serves the next stroke only.
        dash_offset_ = Next(in);
        dashes_.resize(static_cast<size_t>(Next(in)));
        for (float& length : dashes_) length = Next(in);
      } else if (word == "stroke") {
        Stroke(in);
      } else {
        // Drawing goes on after the failure, so the operands of an unknown word are reported as
        // unknown words too.
        ADD_FAILURE() << "unknown word " << word;
      }
    }
    return *target_;
  }

 private:
  static float Next(std::istream& in) {
    // A missing operand yields 0 and leaves the stream failed, which ends the loop in Draw.
    double value = 0;
    in >> value;
    return static_cast<float>(value);
  }
  static Pixel NextColour(std::istream& in) {
    const auto r = static_cast<uint32_t>(Next(in)), g = static_cast<uint32_t>(Next(in)),
               b = static_cast<uint32_t>(Next(in)), a = static_cast<uint32_t>(Next(in));
    return PackPixel(r, g, b, a);
  }

  /// Clockwise from a0 to a1 radians, as Cairo's arc: joined to the current point by a line.
  void Arc(float cx, float cy, float r, float a0, float a1) {
    while (a1 < a0) a1 += 2 * std::numbers::pi_v<float>;
    const float x0 = cx + r * std::cos(a0), y0 = cy + r * std::sin(a0);
    EXPECT_EQ(path_.HasCurrentPoint() ? path_.LineTo(x0, y0) : path_.MoveTo(x0, y0), STATUS_OK);
    // Pieces of at most half a turn, each an SVG arc.
    const int pieces = static_cast<int>(std::ceil((a1 - a0) / std::numbers::pi_v<float>));
    for (int i = 1; i <= pieces; ++i) {
      // Each angle is measured from a0, so rounding does not add up. A full circle becomes two
      // pieces ending at half a turn and a whole one, because an SVG arc that ends where it starts
      // draws nothing.
      const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(pieces);
      EXPECT_EQ(PathArcTo(path_, cx + r * std::cos(a), cy + r * std::sin(a), r, r, 0, {.sweep = true}, kSceneTolerance),
                STATUS_OK);
    }
  }

  // Turns the current path into an outline, dashing it first if a pattern is waiting, and fills
  // that with the current paint.
  void Stroke(std::istream& in) {
    std::string join, cap;
    const float width = Next(in);
    in >> join >> cap;
    const float limit = Next(in);
    VectorPath centre, outline;
    EXPECT_EQ(centre.Copy(path_), STATUS_OK);
    centre.line_width = width;
    centre.line_join = join == "miter" ? LineJoin::Miter : join == "round" ? LineJoin::Round : LineJoin::Bevel;
    centre.line_cap = cap == "butt" ? LineCap::Butt : cap == "round" ? LineCap::Round : LineCap::Square;
    centre.miter_limit = limit;
    if (!dashes_.empty()) {
      VectorPath dashed;
      EXPECT_EQ(centre.Dash(dashed, dash_offset_, static_cast<int>(dashes_.size()), dashes_.data(), -1), STATUS_OK);
      // The dashes replace the solid line before it is widened, so each of them gets its own caps.
      EXPECT_EQ(centre.Copy(dashed), STATUS_OK);
      dashes_.clear();
    }
    EXPECT_EQ(centre.Stroke(outline, kSceneTolerance, 0), STATUS_OK);
    // An outline may overlap itself, and even-odd would leave holes there. The next fill sets its
    // own rule again.
    renderer_.even_odd = false;
    EXPECT_EQ(renderer_.FillPath(outline, nullptr), STATUS_OK);
  }

  VectorRenderer renderer_;
  std::unique_ptr<VectorBufferTarget> target_;
  VectorPath path_;
  std::unique_ptr<VectorGradientFiller> gradient_;
  VectorImageFiller image_;
  Pixel checker_[16];
  float dash_offset_ = 0;
  std::vector<float> dashes_;
};

}  // namespace torvi
