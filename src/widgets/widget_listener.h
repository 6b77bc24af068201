#pragma once

namespace torvi {

class Widget;

/// Hears what happens to a widget.
class WidgetListener {
 public:
  virtual ~WidgetListener() = default;
  virtual void OnClick(Widget&) {}
  virtual void OnScroll(Widget&, int /*old_value*/, int /*new_value*/, bool /*by_user*/) {}
};

}  // namespace torvi
