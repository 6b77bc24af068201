#pragma once

#include <memory>

#include "images/image_loader.h"

namespace torvi {

class FramesDocument;
class LogicalDocument;

/// Scales a picture's size down, keeping its ratio, to at most twice what the document's window (or else its view)
/// measures, but never below 800 x 600. Without a document the limit is 800 x 600.
void SvgLimitImageSize(const FramesDocument* document, int& width, int& height);

/// An SVG file that a style sheet names, such as a background: parsed into a document of its own that no window
/// shows and that runs no script, and drawn at its own size (within SvgLimitImageSize) into the image of the file's
/// loader, which is then painted as any other picture.
class SvgCssPicture final : public SvgPictureObject {
 public:
  ~SvgCssPicture() override;

  /// Once the loader's data are complete and are SVG, makes its image, no larger than SvgLimitImageSize lets it be
  /// for `document`, which shows it (null when none does). True when it did so now.
  static bool Serve(ImageLoader& loader, const FramesDocument* document);

 private:
  SvgCssPicture() = default;

  std::unique_ptr<LogicalDocument> document_;
};

}  // namespace torvi
