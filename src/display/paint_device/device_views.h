#pragma once

#include <memory>

#include "display/view_input_context.h"
#include "platform/geometry.h"

namespace torvi {

class ContentInputHandler;
class ContentView;
class ContentViewWindow;
class DisplayWindow;
class PaintDevice;
class PlatformView;
class ViewPaintListener;

/// The views of a paint device: the container view, which fills a tab's window or lies in the view of the document
/// around a frame, and the content view inside it where the document is drawn, with the listeners that connect them
/// to the document and the input context that everything inside the view hangs its own from.
class DeviceViews final {
 public:
  /// `view`, which may be null, is borrowed by a device that draws into a view it does not own.
  DeviceViews(PaintDevice& device, ContentView* view);
  DeviceViews(const DeviceViews&) = delete;
  DeviceViews& operator=(const DeviceViews&) = delete;
  ~DeviceViews();

  /// A tab's views fill `window`; a frame's lie in the parent's view.
  void SetDisplayWindow(DisplayWindow& window) { display_window_ = &window; }
  /// Makes the views, hidden. A frame's lie in `parent_view`, by default the view of the parent document.
  void Create(ContentView* parent_view = nullptr);
  /// Makes the views again if they were destroyed.
  void Show(ContentView* parent_view = nullptr);
  void Hide(bool destroy_views = false);
  bool IsShown() const { return shown_; }

  /// Where the document is drawn, and the view that holds that and the scrollbars.
  ContentView* GetView() const { return view_; }
  ContentView* GetContainerView() const { return outer_view_.get(); }
  ContentViewWindow* GetViewWindow() const;
  bool IsMainDevice() const { return display_window_ != nullptr; }
  /// The embedder's view of a tab's device; null for a frame, or when the embedder keeps none.
  PlatformView* GetPlatformView() const;
  /// In between, the view is not painted on the spot. Layout brackets a reflow with these.
  void BeginRootViewUpdate();
  void EndRootViewUpdate();
  /// Keeps a frame where it is when its parent scrolls.
  void SetContainerViewFixed();

  /// Moves what the view shows by `delta` pixels, as a scroll of the whole document does.
  void MoveViewContent(Point delta);
  /// Whether the document has content or backgrounds that stay put in the view, which a scroll must paint afresh.
  bool MustRepaintToScroll() const;

  ViewInputContext& GetInputContext() { return input_; }
  const ViewInputContext& GetInputContext() const { return input_; }

  /// Destroys the views, with the scrollbars and plug-in views inside them, and leaves the focus where it is.
  void DestroyViews();

 private:
  void CreateFrameViews(ContentView* parent_view);
  void ConnectToDocument();

  PaintDevice& device_;
  ViewInputContext input_;  ///< Before the views, so that it outlives the views whose contexts hang from it.
  DisplayWindow* display_window_ = nullptr;
  std::unique_ptr<ContentView> outer_view_;
  std::unique_ptr<ContentView> owned_view_;
  ContentView* view_ = nullptr;
  std::unique_ptr<ViewPaintListener> paint_listener_;
  std::unique_ptr<ContentInputHandler> input_listener_;
  bool shown_ = false;
};

}  // namespace torvi
