#pragma once

#include <memory>

#include "foundation/messages/timer.h"
#include "images/image_loader.h"
#include "platform/geometry.h"

namespace torvi {

class FramesDocument;
class LogicalDocument;

/// Holds a picture's width and height each to at most twice what the document's window (or else its view) measures
/// that way, but never below 800 and 600. Without a document the limits are 800 and 600.
void SvgLimitImageSize(const FramesDocument* document, int& width, int& height);

/// An SVG file that a style sheet names, such as a background: parsed into a hidden document of its own that no
/// window shows and that runs no script, and drawn at its own size (within SvgLimitImageSize) into the image of the
/// file's loader, which is then painted as any other picture. A drawing that animates is stepped on a timer of its
/// own and drawn again into the same image, and the boxes that show it are repainted; it pauses while none of them
/// is on screen. A still drawing has no timer.
class SvgCssPicture final : public SvgPictureObject, private TimerListener {
 public:
  ~SvgCssPicture() override;

  /// Once the loader's data are complete and are SVG, makes its image, no larger than SvgLimitImageSize lets it be
  /// for `document`, which shows it (null when none does). True when it did so now.
  static bool Serve(ImageLoader& loader, const FramesDocument* document);

  void OnShown() override;
  bool IsAnimating() const { return timer_.IsRunning(); }

 private:
  explicit SvgCssPicture(ImageLoader& loader);
  void OnTimeOut(Timer* timer) override;

  ImageLoader& loader_;  ///< Owns the picture.
  std::unique_ptr<LogicalDocument> document_;
  Size size_;
  bool animated_ = false;
  Timer timer_{this};
};

}  // namespace torvi
