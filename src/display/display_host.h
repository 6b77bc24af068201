#pragma once

#include <memory>

#include "foundation/singleton.h"
#include "platform/geometry.h"

namespace torvi {

class ContentViewWindow;
struct InputAction;
class PaintDevice;
class PluginWindow;

/// What document views ask of the embedder, which derives from this. The engine also runs without one.
class DisplayHost : public Singleton<DisplayHost> {
 public:
  virtual ~DisplayHost() = default;

  /// Gets the first chance at the input actions of a document view.
  virtual bool OnInputAction(InputAction& action, PaintDevice& device) = 0;
  virtual void OnScrolled(PaintDevice& device) = 0;
  /// Null when the platform cannot host the control.
  virtual std::unique_ptr<PluginWindow> CreatePluginWindow(const Rect& rect, bool windowless, int zoom_percent,
                                                           ContentViewWindow& parent) = 0;
};

}  // namespace torvi
