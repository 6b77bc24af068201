#pragma once

#include <cstdint>
#include <memory>

#include "images/pixel_format.h"
#include "platform/status.h"
#include "vector/filters/blur_filter.h"
#include "vector/render_target.h"

namespace torvi {

class Bitmap;

/// Draws into one current render target at a time, no larger than the size it was made for. Targets and filters
/// belong to the caller.
class VectorRenderer {
 public:
  /// Quality above 8 counts as 8.
  [[nodiscard]] Status Init(int width, int height, int quality);
  /// A target larger than the renderer is refused, leaving none current.
  void SetRenderTarget(VectorRenderTarget* target);
  VectorRenderTarget* GetRenderTarget() const { return target_; }
  /// Replaces the clip, cut to the renderer's size.
  void SetClipRect(float x, float y, float w, float h);

  /// Sets a rectangle to `colour` without blending, within the clip; the whole rectangle is reported as changed.
  void ClearRect(int x, int y, int w, int h, Pixel colour);

  /// Runs `filter` in place on the current target and reports the rectangle as changed.
  [[nodiscard]] Status ApplyFilter(VectorFilter& filter, int x, int y, int w, int h);

  [[nodiscard]] Status CreateTargetForBitmap(Bitmap* bitmap, std::unique_ptr<VectorRenderTarget>* target) const;
  /// An ARGB buffer whose pixels are not cleared; 0 means the renderer's width or height.
  [[nodiscard]] Status CreateTarget(int width, int height, std::unique_ptr<VectorBufferTarget>* target) const;
  /// All pixels 0; ARGB `with_colour`, else alpha-only.
  [[nodiscard]] Status CreateClearedTarget(bool with_colour, int width, int height,
                                           std::unique_ptr<VectorBufferTarget>* target) const;
  [[nodiscard]] Status CreateBlurFilter(float sx, float sy, BlurEdgeMode edge_mode,
                                        std::unique_ptr<VectorBlurFilter>* filter) const;

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetQuality() const { return quality_; }

  struct Clip {
    float left = 0, top = 0, right = 0, bottom = 0;
  };
  Clip GetClipRect() const { return clip_; }

 private:
  int width_ = 0;
  int height_ = 0;
  int quality_ = 4;
  Clip clip_;
  VectorRenderTarget* target_ = nullptr;
};

}  // namespace torvi
