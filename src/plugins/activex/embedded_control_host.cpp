/*
 * Keeps, for each element, the last host window that the user interface named, and joins it to the
 * sinks of that element in whichever order the two arrive. SetHostWindow updates the record and
 * the sinks already attached, while Attach looks up a record made earlier. The list of sinks holds
 * bare pointers, so a sink must be detached before it is destroyed. Records stay after Detach.
 */
#include "plugins/activex/embedded_control_host.h"

#include <algorithm>

#include "display/views/display_window.h"
#include "display/views/host_window_sink.h"

namespace torvi {
namespace {

EmbeddedControlHost* the_host = nullptr;

}  // namespace

EmbeddedControlHost::EmbeddedControlHost() {
  HostWindowMessages::Register();
  the_host = this;
}

EmbeddedControlHost::~EmbeddedControlHost() {
  if (the_host == this) the_host = nullptr;
}

EmbeddedControlHost* EmbeddedControlHost::TryGet() { return the_host; }

// The pointer leads into the vector of records, so it holds only until the next SetHostWindow,
// which may add a record and move them.
const HostWindowRecord* EmbeddedControlHost::Find(const void* node) const {
  const auto found = std::ranges::find(records_, node, &HostWindowRecord::node);
  return found == records_.end() ? nullptr : &*found;
}

void EmbeddedControlHost::SetHostWindow(const void* node, uintptr_t window, const Rect& rect, uintptr_t extra) {
  const auto found = std::ranges::find(records_, node, &HostWindowRecord::node);
  if (found == records_.end())
    records_.push_back({node, window, rect, extra});
  else
    *found = {node, window, rect, extra};
  std::vector<DisplayWindow*> windows;
  for (ZupoHostWindowSink* sink : sinks_) {
    if (sink->GetNode() != node) continue;
    sink->SetHostWindow(window);
    // A sink that is in no list has lost its window, which may be gone.
    if (sink->InList() && sink->GetWindow() && std::ranges::find(windows, sink->GetWindow()) == windows.end())
      windows.push_back(sink->GetWindow());
  }
  for (DisplayWindow* shown_in : windows) {
    for (PluginWindow& hosted : shown_in->PluginWindows()) hosted.ReportPosition();
  }
}

void EmbeddedControlHost::Attach(ZupoHostWindowSink& sink, DisplayWindow& window) {
  if (std::ranges::find(sinks_, &sink) == sinks_.end()) sinks_.push_back(&sink);
  if (const HostWindowRecord* record = Find(sink.GetNode())) sink.SetHostWindow(record->window);
  window.AddPluginWindow(sink);
}

void EmbeddedControlHost::Detach(ZupoHostWindowSink& sink) {
  std::erase(sinks_, &sink);
  sink.Unlink();
}

}  // namespace torvi
