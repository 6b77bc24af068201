// Where the user interface hosts the windows of embedded controls, and how the engine reaches those windows.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace torvi {

class DisplayWindow;
class ZupoHostWindowSink;

/// What the user interface said of the host window of one control, named by its element.
struct HostWindowRecord {
  const void* node = nullptr;
  uintptr_t window = 0;  ///< The number of the platform's window handle.
  Rect rect;
  uintptr_t extra = 0;
};

/// Registers the host-window messages when it is made, keeps the records of host windows and hands each control's
/// sink its host window. The ActiveX module keeps one while it runs.
class EmbeddedControlHost {
 public:
  EmbeddedControlHost();
  EmbeddedControlHost(const EmbeddedControlHost&) = delete;
  EmbeddedControlHost& operator=(const EmbeddedControlHost&) = delete;
  ~EmbeddedControlHost();
  /// Null while no engine runs the ActiveX module.
  static EmbeddedControlHost* TryGet();

  /// Records the host window of `node`, gives it to the sinks of that node, and has every window that holds one of
  /// them report the place of all its sinks again.
  void SetHostWindow(const void* node, uintptr_t window, const Rect& rect, uintptr_t extra);
  const HostWindowRecord* Find(const void* node) const;
  /// Attaches a control's sink to the window that shows its page, with the host window recorded for its node.
  void Attach(ZupoHostWindowSink& sink, DisplayWindow& window);
  void Detach(ZupoHostWindowSink& sink);

 private:
  std::vector<HostWindowRecord> records_;
  std::vector<ZupoHostWindowSink*> sinks_;
};

}  // namespace torvi
