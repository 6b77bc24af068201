// The compositing filter, switched off: canvas operators other than source-over and copy draw nothing.

#include "vector/vector_renderer.h"

namespace torvi {

Status VectorRenderer::CreateCompositeFilter(CompositeMode, std::unique_ptr<VectorFilter>* filter) const {
  filter->reset();
  return STATUS_NOT_SUPPORTED;
}

}  // namespace torvi
