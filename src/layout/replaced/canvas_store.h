#pragma once

#include <memory>

#include "document/tree/canvas_backend.h"

namespace torvi {

class HtmlElement;

/// A backing store for the CANVAS, with no drawing and no size until it is first resized.
std::unique_ptr<CanvasBackend> CreateCanvasStore(HtmlElement& canvas);

}  // namespace torvi
