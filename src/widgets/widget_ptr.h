#pragma once

#include <memory>

namespace torvi {

class Widget;

/// Disposes of a widget with Widget::Delete, as the widget's own handlers may still be running.
struct WidgetDeleter {
  void operator()(Widget* widget) const;
};

/// Owns a widget root whose handlers may lead to its end.
template <class T>
using WidgetPtr = std::unique_ptr<T, WidgetDeleter>;

}  // namespace torvi
