// The renderer's factories for its filter primitives.

#include <algorithm>
#include <new>

#include "vector/filters/color_filter.h"
#include "vector/filters/composite_filter.h"
#include "vector/filters/convolve_filter.h"
#include "vector/filters/lighting_filter.h"
#include "vector/vector_renderer.h"

namespace torvi {

// The old filter is destroyed before the new one is built, and a failed allocation leaves *filter
// null beside STATUS_NO_MEMORY.
Status VectorRenderer::CreateCompositeFilter(CompositeMode mode, std::unique_ptr<VectorFilter>* filter) const {
  filter->reset();
  filter->reset(new (std::nothrow) VectorCompositeFilter(mode));
  return *filter ? STATUS_OK : STATUS_NO_MEMORY;
}

// Opacity is a composite filter in its OverWithOpacity mode. A raw pointer is enough here because
// no return lies between the null check and the reset that takes ownership.
Status VectorRenderer::CreateOpacityFilter(uint8_t opacity, std::unique_ptr<VectorFilter>* filter) const {
  filter->reset();
  auto* made = new (std::nothrow) VectorCompositeFilter(CompositeMode::OverWithOpacity);
  if (!made) return STATUS_NO_MEMORY;
  made->SetOpacity(opacity);
  filter->reset(made);
  return STATUS_OK;
}

// The four factors go to SetArithmetic in the order given, with no check here for range or NaN.
Status VectorRenderer::CreateArithmeticFilter(float k1, float k2, float k3, float k4,
                                              std::unique_ptr<VectorFilter>* filter) const {
  filter->reset();
  auto* made = new (std::nothrow) VectorCompositeFilter(CompositeMode::Arithmetic);
  if (!made) return STATUS_NO_MEMORY;
  made->SetArithmetic(k1, k2, k3, k4);
  filter->reset(made);
  return STATUS_OK;
}

// The span's fixed extent of 4 lets the loop index it without a size check.
Status VectorRenderer::CreateComponentTransferFilter(std::span<const TransferFunctionSpec, 4> functions,
                                                     std::unique_ptr<VectorFilter>* filter) const {
  filter->reset();
  auto* made = new (std::nothrow) VectorColorFilter(ColorFilterKind::ComponentTransfer);
  if (!made) return STATUS_NO_MEMORY;
  // The index is cast straight to Channel, so functions[0] goes to the enumerator of value 0, and
  // so on up to 3; renumbering that enum would hand functions to the wrong channels.
  for (int channel = 0; channel < 4; ++channel)
    made->SetChannelFunction(static_cast<VectorColorFilter::Channel>(channel), functions[channel]);
  filter->reset(made);
  return STATUS_OK;
}

// No separate reset is needed: the one below destroys the old filter and stores null when the
// allocation fails.
Status VectorRenderer::CreateLuminanceToAlphaFilter(std::unique_ptr<VectorFilter>* filter) const {
  filter->reset(new (std::nothrow) VectorColorFilter(ColorFilterKind::LuminanceToAlpha));
  return *filter ? STATUS_OK : STATUS_NO_MEMORY;
}

// Hands back the concrete type, so that the caller can still reach Matrix() after creation.
Status VectorRenderer::CreateColourMatrixFilter(std::span<const float> matrix,
                                                std::unique_ptr<VectorColorFilter>* filter) const {
  filter->reset();
  // An empty matrix is accepted and keeps the values the constructor set, as the copy below then
  // moves nothing. Any other size must equal kMatrixSize, or the copy would overrun or fill only
  // part.
  if (!matrix.empty() && matrix.size() != VectorColorFilter::kMatrixSize) return STATUS_BAD_ARGUMENT;
  filter->reset(new (std::nothrow) VectorColorFilter(ColorFilterKind::Matrix));
  if (!*filter) return STATUS_NO_MEMORY;
  std::copy(matrix.begin(), matrix.end(), (*filter)->Matrix().begin());
  return STATUS_OK;
}

Status VectorRenderer::CreateColourSpaceFilter(ColourSpace from, ColourSpace to,
                                               std::unique_ptr<VectorFilter>* filter) const {
  filter->reset();
  // Held by a unique_ptr because the conversion can still be refused: the early return then frees
  // the object and *filter stays null.
  std::unique_ptr<VectorColorFilter> made(new (std::nothrow) VectorColorFilter(ColorFilterKind::ColourSpace));
  if (!made) return STATUS_NO_MEMORY;
  RETURN_IF_ERROR(made->SetColourSpaceConversion(from, to));
  *filter = std::move(made);
  return STATUS_OK;
}

Status VectorRenderer::CreateConvolveFilter(std::span<const float> kernel, int order_x, int order_y,
                                            const ConvolveSettings& settings,
                                            std::unique_ptr<VectorFilter>* filter) const {
  filter->reset();
  std::unique_ptr<VectorConvolveFilter> made(new (std::nothrow) VectorConvolveFilter);
  if (!made) return STATUS_NO_MEMORY;
  // Setting the kernel is the step that can be refused, and its status goes to the caller: an
  // order of 3 by 3 with 8 values fails, one short of 9 cells. The settings are passed on
  // unchecked.
  RETURN_IF_ERROR(made->SetKernel(kernel, order_x, order_y));
  made->SetSettings(settings);
  *filter = std::move(made);
  return STATUS_OK;
}

// Operator and radii are not checked here; an operator that is neither Erode nor Dilate still
// yields a filter, and the error comes from its Apply.
Status VectorRenderer::CreateMorphologyFilter(MorphologyOperator op, int radius_x, int radius_y, bool wrap,
                                              std::unique_ptr<VectorFilter>* filter) const {
  filter->reset(new (std::nothrow) VectorMorphologyFilter(op, radius_x, radius_y, wrap));
  return *filter ? STATUS_OK : STATUS_NO_MEMORY;
}

// The filter's constructor is private, so the object comes from the static function, which is not
// called when the allocation returns null.
Status VectorRenderer::CreateDistantLightFilter(const LightingSurface& surface, Vector3 direction,
                                                std::unique_ptr<VectorFilter>* filter) const {
  filter->reset(new (std::nothrow) VectorLightingFilter(VectorLightingFilter::Distant(surface, direction)));
  return *filter ? STATUS_OK : STATUS_NO_MEMORY;
}

Status VectorRenderer::CreatePointLightFilter(const LightingSurface& surface, Vector3 position,
                                              std::unique_ptr<VectorFilter>* filter) const {
  filter->reset(new (std::nothrow) VectorLightingFilter(VectorLightingFilter::Point(surface, position)));
  return *filter ? STATUS_OK : STATUS_NO_MEMORY;
}

Status VectorRenderer::CreateSpotLightFilter(const LightingSurface& surface, Vector3 position, Vector3 points_at,
                                             float exponent, float cone_angle,
                                             std::unique_ptr<VectorFilter>* filter) const {
  filter->reset(new (std::nothrow) VectorLightingFilter(
      VectorLightingFilter::Spot(surface, position, points_at, exponent, cone_angle)));
  return *filter ? STATUS_OK : STATUS_NO_MEMORY;
}

// The filter keeps a pointer to the map's pixels, so the map must outlive the last Apply.
Status VectorRenderer::CreateDisplacementFilter(const VectorRenderTarget& map, float scale, int x_channel,
                                                int y_channel, std::unique_ptr<VectorFilter>* filter) const {
  filter->reset(new (std::nothrow) VectorDisplacementFilter(map, scale, x_channel, y_channel));
  return *filter ? STATUS_OK : STATUS_NO_MEMORY;
}

}  // namespace torvi
