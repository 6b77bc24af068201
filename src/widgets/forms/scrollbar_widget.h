#pragma once

#include "widgets/widget.h"

namespace torvi {

struct StyleScrollbarColors;

/// A scrollbar: a value between two limits, with arrows, a track and a knob.
class ScrollbarWidget : public Widget {
 public:
  explicit ScrollbarWidget(bool horizontal);

  int GetThickness() const;
  void SetLimit(int minimum, int maximum, int visible);
  void SetSteps(int small_step, int big_step);
  void SetScrollbarColors(const StyleScrollbarColors& colors);
};

/// The square between two scrollbars.
class ResizeCorner : public Widget {
 public:
  ResizeCorner();

  void SetScrollbarColors(const StyleScrollbarColors& colors);
};

}  // namespace torvi
