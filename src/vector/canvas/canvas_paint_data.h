#pragma once

#include <memory>
#include <vector>

#include "images/pixel_format.h"
#include "platform/status_codes.h"
#include "vector/fillers/span_filler.h"

namespace torvi {

class Bitmap;
class VectorRenderer;
class VectorGradientFiller;
class VectorImageFiller;
struct VectorTransform;

/// A canvas colour has red in bits 0-7 and blue in 16-23; the renderer's has them the other way round. Alpha stays,
/// unlike in the user interface's colours, which foundation's SwapRedAndBlue turns.
constexpr Pixel SwapCanvasRedAndBlue(Pixel colour) {
  return (colour & 0xFF00FF00) | (colour & 0xFF) << 16 | ((colour >> 16) & 0xFF);
}

/// The script object that owns a gradient or pattern record: a context's state names only the record, and the
/// script side finds its object again through this.
class CanvasPaintOwner {
 public:
  virtual ~CanvasPaintOwner() = default;
};

/// The record behind a script's canvas gradient: its geometry and stops, and the filler made from them.
class CanvasGradientData {
 public:
  CanvasGradientData();
  ~CanvasGradientData();

  /// Linear from (x0, y0) to (x1, y1).
  void SetLinear(float x0, float y0, float x1, float y1);
  /// Between two circles. A larger first radius is exchanged with the second, and the stops then count from the
  /// other end.
  void SetRadial(float x0, float y0, float r0, float x1, float y1, float r1);

  /// Stops of equal offset keep the order they were added in. `colour` is a canvas colour.
  [[nodiscard]] Status AddColorStop(double offset, Pixel colour);
  /// Null when the gradient draws nothing (no stops, no extent) or memory is short. Valid until the next use or
  /// the next stop.
  VectorSpanFiller* GetFiller(const VectorRenderer& renderer, const VectorTransform& transform);

  CanvasPaintOwner* owner() const { return owner_; }
  void SetOwner(CanvasPaintOwner* owner) { owner_ = owner; }
  Pixel stop_colour(int i) const { return colours_[i]; }  ///< ARGB

 private:
  float x0_ = 0, y0_ = 0, r0_ = 0, x1_ = 0, y1_ = 0, r1_ = 0;
  bool radial_ = false;
  bool radii_exchanged_ = false;
  std::vector<float> offsets_;
  std::vector<Pixel> colours_;
  std::unique_ptr<VectorGradientFiller> filler_;
  CanvasPaintOwner* owner_ = nullptr;
};

/// The record behind a script's canvas pattern: a private copy of the image and how it repeats.
class CanvasPatternData {
 public:
  CanvasPatternData();
  ~CanvasPatternData();

  /// Copies `source` as 32-bit ARGB. Repeat or None on each axis.
  [[nodiscard]] Status SetImage(const Bitmap& source, SpreadMethod repeat_x, SpreadMethod repeat_y);
  /// Null without an image or memory.
  VectorSpanFiller* GetFiller(const VectorRenderer& renderer, const VectorTransform& transform);
  CanvasPaintOwner* owner() const { return owner_; }
  void SetOwner(CanvasPaintOwner* owner) { owner_ = owner; }

 private:
  CanvasPaintOwner* owner_ = nullptr;
  std::unique_ptr<Bitmap> image_;
  SpreadMethod repeat_x_ = SpreadMethod::Repeat;
  SpreadMethod repeat_y_ = SpreadMethod::Repeat;
  std::unique_ptr<VectorImageFiller> filler_;
};

}  // namespace torvi
