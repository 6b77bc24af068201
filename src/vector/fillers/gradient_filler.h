#pragma once

#include <memory>

#include "platform/status_codes.h"
#include "vector/fillers/span_filler.h"

namespace torvi {

/// Paints a linear gradient, or a radial one with a focal point, through its stops. Offsets lie in 0..1 and do
/// not decrease; gradients read `spread_x` only.
class VectorGradientFiller final : public VectorSpanFiller {
 public:
  /// The end points are in device pixels: the filler's transform does not apply to a linear gradient.
  [[nodiscard]] Status InitLinear(int count, float x1, float y1, float x2, float y2);
  /// In paint space, which `inverse` maps device pixels into.
  [[nodiscard]] Status InitRadial(int count, float cx, float cy, float r, float fx, float fy);
  /// `index` must be below the count given to the init.
  void SetStop(int index, float offset, Pixel colour);

  void Fill(Pixel* row, int y, int x0, int x1, const uint16_t* coverage, int shift) override;

 private:
  [[nodiscard]] Status AllocateStops(int count);
  void FillLinear(Pixel* row, int y, int x0, int x1, const uint16_t* coverage, int shift);
  void FillRadial(Pixel* row, int y, int x0, int x1, const uint16_t* coverage, int shift);
  /// Moves `index` to the stop interval holding `t`: stop index - 1 .. index.
  void FindStop(float t, int& index) const;
  Pixel ColourAt(float t, int& index) const;
  Pixel First() const { return colours_[0]; }
  Pixel Last() const { return colours_[stop_count_ - 1]; }

  bool linear_ = true;
  int stop_count_ = 0;
  std::unique_ptr<float[]> offsets_;
  std::unique_ptr<Pixel[]> colours_;
  float ax_ = 0, ay_ = 0, ac_ = 0;
  float cx_ = 0, cy_ = 0, r_ = 0, fx_ = 0, fy_ = 0;
};

}  // namespace torvi
