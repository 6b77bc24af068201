#pragma once

#include "foundation/containers/list.h"
#include "platform/geometry.h"

namespace torvi {

/// The platform's side of a control that is hosted in a page. The embedder makes it (see DisplayHost).
class PluginWindow : public ListElement<PluginWindow> {
 public:
  virtual ~PluginWindow() = default;

  virtual void Show(bool show) = 0;
  /// Places the control within the window that clips it.
  virtual void SetPosition(Point position) = 0;
  virtual void SetSize(Size size) = 0;
  virtual void Invalidate() = 0;

  /// The DisplayWindow that shows the page has moved.
  virtual void ReportPosition() = 0;
  virtual void ReportFocus(bool focused) = 0;
  virtual void ReportAdaptiveZoom(bool running) = 0;
};

}  // namespace torvi
