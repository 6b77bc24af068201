#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "display/views/display_sprite.h"
#include "display/views/display_view.h"
#include "platform/gdi/text_device.h"
#include "platform/kernel/virtual_memory.h"

namespace torvi {

class DisplayThumbnailCopier;

/// The parent of a screen's windows, which shows a plain colour between them.
class DisplayRootView final : public DisplayView {
 public:
  void SetBackgroundColor(Pixel color);

 private:
  void Paint(const Rect& rect, const SoftwareBitmapData& surface) override { surface.FillRect(rect, color_); }

  Pixel color_ = kOpaqueWhite;
};

/// The root of a view tree. It paints into a pixel buffer that the embedder owns, and routes pointer input.
class DisplayScreen : public DisplayView {
 public:
  /// Asks for a call of Update; comes once per update cycle.
  using PaintRequestCallback = std::function<void(DisplayScreen&)>;
  using PaintDoneCallback = std::function<void(std::span<const Rect> changed, DisplayScreen&)>;
  /// Moves the pixels of a rectangle, in place of the screen doing so in its buffer.
  using ScrollCallback = std::function<void(const Rect& source, Point delta)>;

  DisplayScreen(Size size, int stride, PixelFormat format, void* pixels);
  ~DisplayScreen() override;

  DisplayRootView& RootView() { return root_view_; }
  const SoftwareBitmapData& Surface() const { return surface_; }
  PixelFormat GetPixelFormat() const { return surface_.Format(); }
  bool IsPainting() const { return paint_depth_ > 0; }
  /// Takes another buffer, all of which gets painted. Refused while painting.
  bool Resize(Size size, int stride, void* pixels);
  /// A screen that is not opaque accumulates alpha, if its format has any.
  void SetOpaque(bool opaque);

 protected:
  void SetTextDevice(platform::GdiTextDevice* device) { surface_.SetTextDevice(device); }

 public:
  void SetPaintRequestCallback(PaintRequestCallback callback);
  void SetPaintDoneCallback(PaintDoneCallback callback) { paint_done_ = std::move(callback); }
  /// While one is set it gets the changed rectangles, instead of the paint-done callback.
  void SetThumbnailCopier(DisplayThumbnailCopier* copier) { thumbnail_copier_ = copier; }

  /// The image's pixels stay the caller's. False when its size differs from that of the existing pointer.
  bool SetPointerImage(Point hot_spot, const SoftwareBitmapData& image, BlitOperation operation);
  void ShowPointer(bool show);

  // Input, in screen coordinates. The view that gets a press keeps the pointer until that button is released.

  Point PointerPosition() const { return pointer_; }
  void RoutePointerMove(Point point);
  void RoutePointerDown(Point point, PointerButton button, int clicks);
  void RoutePointerUp(Point point, PointerButton button);
  /// Offers the turn to the view under the point and then to its ancestors.
  bool RouteWheel(Point point, int delta, bool vertical);
  /// Offers a key to the view that has the pointer, else to the view under the point, and then to its ancestors.
  int RouteKey(Point point, int key, bool down);

 private:
  friend class DisplayView;
  friend class DisplaySprite;

  void OnUpdateRequested() override;
  DisplayView* PointerTarget(Point point) const;
  void PaintPass(DisplayView& view, bool with_children);
  void ReportChanges();
  void MoveBufferPixels(const Rect& destination, Point delta);
  void RemoveSpritesIn(const Rect& rect);
  void RedrawSprites();

  SoftwareBitmapData surface_;
  RectList changed_;  ///< In the buffer, but not yet reported.
  bool opaque_ = true;
  int paint_depth_ = 0;
  PaintRequestCallback request_paint_;
  PaintDoneCallback paint_done_;
  ScrollCallback scroll_;
  DisplayThumbnailCopier* thumbnail_copier_ = nullptr;

  Weak<DisplayView> captured_;
  Weak<DisplayView> hovered_;
  PointerButton captured_button_ = PointerButton::Left;
  Point pointer_;

  List<DisplaySprite> sprites_;
  std::unique_ptr<DisplayPointerSprite> pointer_sprite_;
  DisplayRootView root_view_;
};

/// A screen that owns its pixel buffer.
class DibDisplayScreen final : public DisplayScreen {
 public:
  DibDisplayScreen(Size size, PixelFormat format);

  /// Replaces the buffer with one of zeros; Surface() then gives the new pixels and stride. Refused while painting,
  /// and when there is no memory for it.
  bool ResizeBuffer(Size size);
  /// The buffer is its bitmap, into which text is drawn with the device's fonts; none for a format it lacks.
  platform::GdiTextDevice* TextDevice() const { return text_device_.get(); }

 private:
  platform::CommittedBuffer buffer_;
  std::unique_ptr<platform::GdiTextDevice> text_device_;
};

}  // namespace torvi
