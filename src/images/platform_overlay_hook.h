#pragma once

#include "foundation/singleton.h"
#include "images/pixel_format.h"
#include "platform/geometry.h"

namespace torvi {

/// Hears where the picture of a "tv" address stands, in document units from the view's corner.
class PlatformOverlayListener {
 public:
  virtual void OnOverlayPosition(const Rect& rect) = 0;
  virtual void OnOverlayShown(bool shown) = 0;

 protected:
  ~PlatformOverlayListener() = default;
};

/// The link to the platform's video overlay, which shows through wherever a page is filled with its key colour.
class PlatformOverlayHook : public Singleton<PlatformOverlayHook> {
 public:
  void SetListener(PlatformOverlayListener* listener) { listener_ = listener; }
  void SetTransparentColor(Pixel color) { transparent_color_ = color; }
  Pixel GetTransparentColor() const { return transparent_color_; }

  void ReportPosition(const Rect& rect) {
    if (listener_) listener_->OnOverlayPosition(rect);
  }
  void ReportVisibility(bool shown) {
    if (!listener_ || shown == shown_) return;
    shown_ = shown;
    listener_->OnOverlayShown(shown);
  }

 private:
  PlatformOverlayListener* listener_ = nullptr;
  Pixel transparent_color_ = 0;
  bool shown_ = false;
};

}  // namespace torvi
