// The renderer's factories for its filter primitives.

#include <new>

#include "vector/filters/composite_filter.h"
#include "vector/vector_renderer.h"

namespace torvi {

Status VectorRenderer::CreateCompositeFilter(CompositeMode mode, std::unique_ptr<VectorFilter>* filter) const {
  filter->reset();
  filter->reset(new (std::nothrow) VectorCompositeFilter(mode));
  return *filter ? STATUS_OK : STATUS_NO_MEMORY;
}

Status VectorRenderer::CreateOpacityFilter(uint8_t opacity, std::unique_ptr<VectorFilter>* filter) const {
  filter->reset();
  auto* made = new (std::nothrow) VectorCompositeFilter(CompositeMode::OverWithOpacity);
  if (!made) return STATUS_NO_MEMORY;
  made->SetOpacity(opacity);
  filter->reset(made);
  return STATUS_OK;
}

Status VectorRenderer::CreateArithmeticFilter(float k1, float k2, float k3, float k4,
                                              std::unique_ptr<VectorFilter>* filter) const {
  filter->reset();
  auto* made = new (std::nothrow) VectorCompositeFilter(CompositeMode::Arithmetic);
  if (!made) return STATUS_NO_MEMORY;
  made->SetArithmetic(k1, k2, k3, k4);
  filter->reset(made);
  return STATUS_OK;
}

}  // namespace torvi
