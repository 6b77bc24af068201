#pragma once

#include "platform/geometry.h"

namespace torvi {

class HtmlElement;

/// Where a scroll puts its target.
enum class ScrollAlign { CenterIfHidden = 0, Top = 1, Bottom = 2 };

/// The laid-out page that the user works with, as the folders below layout reach it: the moves of its view to a part
/// of it. The document's HtmlDocument implements it.
class PageInteraction {
 public:
  /// True when the document's view has moved. `element`, which may be null, is the element that the area belongs to.
  virtual bool ScrollToRect(const Rect& rect, ScrollAlign align, HtmlElement* element) = 0;

 protected:
  ~PageInteraction() = default;
};

}  // namespace torvi
