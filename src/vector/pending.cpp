// Vector graphics, switched off: no canvas gets a backing store, and nothing is blurred.

#include "vector/canvas_backend.h"
#include "vector/gaussian_blur.h"

namespace torvi {

std::unique_ptr<CanvasBackend> CanvasBackend::Create(HtmlElement&) { return nullptr; }

void GaussianBlur(Bitmap&, float) {}

}  // namespace torvi
