#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "display/views/display_screen.h"
#include "embedding/api/types.h"
#include "platform/kernel/virtual_memory.h"

namespace torvi {

/// The same pixels, as the painter takes them.
SoftwareBitmapData ToSurface(const ZupoPixels& pixels);
/// Whether the pixels exist, in a format of the API and with rows that are long enough.
bool AreUsable(const ZupoPixels& pixels);

/// One screen of the API. The engine scrolls and paints when it likes, so it has a buffer of its own, whose changes
/// are copied to the user interface's pixels only when that asks for a paint.
class ScreenEntry {
 public:
  using Owner = std::function<void(std::span<const Rect>)>;

  /// Pixels without data are made here.
  ScreenEntry(ZupoScreen handle, const ZupoPixels& pixels);
  ~ScreenEntry();

  ZupoScreen Handle() const { return handle_; }
  DisplayScreen& Display() { return display_; }
  const ZupoPixels& Pixels() const { return pixels_; }
  bool Resize(ZupoPixels pixels);
  void SetOwner(Owner owner) { owner_ = std::move(owner); }

  /// Asks the user interface for a paint, once until that comes.
  void RequestPaint();
  /// Brings the user interface's pixels up to date and tells which changed.
  std::vector<Rect> Paint();
  /// Shows white until what lies there has been painted again.
  void Whiten(const Rect& rect);
  /// Keeps a copy of the image.
  void SetPointer(Point hot_spot, const SoftwareBitmapData& image, bool transparent);

 private:
  void NoteChanged(const Rect& rect);

  const ZupoScreen handle_;
  ZupoPixels pixels_;
  platform::CommittedBuffer own_pixels_;
  std::vector<Pixel> pointer_pixels_;
  std::vector<Rect> changed_;
  Owner owner_;
  bool paint_requested_ = false;
  DibDisplayScreen display_;
};

}  // namespace torvi
