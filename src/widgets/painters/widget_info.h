#pragma once

#include "foundation/services/ui_info.h"
#include "style/css_color.h"
#include "widgets/widget_types.h"

namespace torvi {

class Widget;

/// The metrics and colours of widgets, from the skin or else from the system.
class WidgetInfo {
 public:
  // The delays of a step that repeats while the pointer is held.
  static constexpr int kFirstScrollDelayMs = 350;
  static constexpr int kPageScrollDelayMs = 160;
  static constexpr int kLineScrollDelayMs = 80;
  /// The screen pixels that a part to be tapped takes at the least, so that a finger hits the one it means.
  static constexpr int kFingerTargetPixels = 44;

  static CssColor GetSystemColor(SystemColor id);
  static int GetVerticalScrollbarWidth();
  static int GetHorizontalScrollbarHeight();
  static int GetDropdownButtonWidth(const Widget& widget);
  static WidgetEdges GetItemMargin();
};

/// Whether the widget is drawn as plain shapes: it is styled by CSS, or there is no skin.
bool UseBuiltInPainter(const Widget& widget);

}  // namespace torvi
