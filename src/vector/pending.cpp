// Vector graphics, switched off: no canvas gets a backing store.

#include "vector/canvas_backend.h"

namespace torvi {

std::unique_ptr<CanvasBackend> CanvasBackend::Create(HtmlElement&) { return nullptr; }

}  // namespace torvi
