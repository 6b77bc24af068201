#pragma once

#include "layout/content/container.h"

namespace torvi {

/// What measuring a container's children found. The widths are of its content box.
struct ContentWidths {
  MinMaxWidths widths;
  ContentKind kind = ContentKind::Empty;
};

ContentWidths MeasureContentWidths(LayoutContext& context, Container& container);

}  // namespace torvi
