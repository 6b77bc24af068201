// The embedder's side of the windows that plug-ins and controls ask for, kept where a test can look at them.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "display/display_host.h"
#include "display/views/content_view_window.h"
#include "display/views/plugin_window.h"

namespace torvi {

/// Stands for the embedder, which makes the platform's side of a plug-in's or a control's window: the view that the
/// paint device hands over is where it lies in the page (for a control, its clipper, cut to what the view shows), the
/// window is what is made here.
class PluginWindowHost final : public DisplayHost {
 public:
  struct Placement {
    bool shown = false;
    Point position;
    Size size;
    bool gone = false;
  };
  struct Made {
    bool windowless;
    Rect rect;
    /// Where the window lies in the page; it lives as long as the window.
    ContentViewWindow* parent;
  };

  bool OnInputAction(InputAction&, PaintDevice&) override { return false; }
  void OnScrolled(PaintDevice&) override {}
  std::unique_ptr<PluginWindow> CreatePluginWindow(const Rect& rect, bool windowless, int,
                                                   ContentViewWindow& parent) override {
    made.push_back({.windowless = windowless, .rect = rect, .parent = &parent});
    return std::make_unique<Window>(placements.emplace_back(std::make_shared<Placement>()));
  }

  std::vector<Made> made;
  /// Shared with the windows, which the page's tab may free after this host is gone.
  std::deque<std::shared_ptr<Placement>> placements;

 private:
  class Window final : public PluginWindow {
   public:
    explicit Window(std::shared_ptr<Placement> placement) : placement_(std::move(placement)) {}
    ~Window() override { placement_->gone = true; }
    void Show(bool show) override { placement_->shown = show; }
    void SetPosition(Point position) override { placement_->position = position; }
    void SetSize(Size size) override { placement_->size = size; }
    void Invalidate() override {}
    void ReportPosition() override {}
    void ReportFocus(bool) override {}
    void ReportAdaptiveZoom(bool) override {}

   private:
    std::shared_ptr<Placement> placement_;
  };
};

}  // namespace torvi
