// The range slider is not built yet; nothing makes one, and a painter that asks gets empty parts.
#include "widgets/forms/slider_widget.h"

namespace torvi {

Rect SliderWidget::GetTrackRect() const { return {}; }
Rect SliderWidget::GetKnobRect() const { return {}; }

}  // namespace torvi
