#pragma once

#include <memory>

#include "foundation/containers/list.h"
#include "images/pixels/software_bitmap_data.h"

namespace torvi {

class Bitmap;
class DisplayScreen;

/// An image above all the views of a screen. It saves the pixels under it, so moving it repaints no view.
class DisplaySprite : public ListElement<DisplaySprite> {
 public:
  /// Raises when there is no memory for the saved pixels.
  DisplaySprite(DisplayScreen& screen, Size size);
  virtual ~DisplaySprite();

  Size GetSize() const { return rect_.GetSize(); }
  void Show();
  void Hide();
  /// Puts the hot spot at a point of the screen.
  void SetPosition(Point position);
  void SetHotSpot(Point hot_spot);

 protected:
  void MarkDirty();
  virtual void PaintSprite(const SoftwareBitmapData& surface) = 0;

 private:
  friend class DisplayScreen;

  void TakeOff();
  void PutOn();

  DisplayScreen& screen_;
  std::unique_ptr<Bitmap> background_;
  Rect rect_;
  Rect drawn_rect_;  ///< Empty while the sprite is not in the buffer.
  Point hot_spot_;
  bool dirty_ = false;
};

/// The pointer of a screen: an image that the embedder owns, or a small red square.
class DisplayPointerSprite final : public DisplaySprite {
 public:
  using DisplaySprite::DisplaySprite;

  void SetImage(const SoftwareBitmapData& image, BlitOperation operation);

 private:
  void PaintSprite(const SoftwareBitmapData& surface) override;

  SoftwareBitmapData image_;
  BlitOperation operation_ = BlitOperation::Copy;
};

}  // namespace torvi
