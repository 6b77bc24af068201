#include "vector/gaussian_blur.h"

#include "images/bitmap.h"
#include "vector/vector_renderer.h"

namespace torvi {

void GaussianBlur(Bitmap& bitmap, float deviation) {
  constexpr int kQuality = 4;
  VectorRenderer renderer;
  if (IsError(renderer.Init(bitmap.Width(), bitmap.Height(), kQuality))) return;
  std::unique_ptr<VectorRenderTarget> target;
  std::unique_ptr<VectorBlurFilter> blur;
  if (IsError(renderer.CreateTargetForBitmap(&bitmap, &target)) ||
      IsError(renderer.CreateBlurFilter(deviation, deviation, BlurEdgeMode::None, &blur)))
    return;
  // The blur reads each line whole before writing it, so the bitmap is its own source.
  blur->SetSource(*target, false);
  renderer.SetRenderTarget(target.get());
  IgnoreStatus(renderer.ApplyFilter(*blur, 0, 0, bitmap.Width(), bitmap.Height()));
}

}  // namespace torvi
