#pragma once

#include <memory>

#include "images/image_loader.h"

namespace torvi {

class LogicalDocument;

/// An SVG file that a style sheet names, such as a background: parsed into a document of its own that no window
/// shows and that runs no script, and drawn at its own size into the image of the file's loader, which is then
/// painted as any other picture.
class SvgCssPicture final : public SvgPictureObject {
 public:
  ~SvgCssPicture() override;

  /// Once the loader's data are complete and are SVG, makes its image. True when it did so now.
  static bool Serve(ImageLoader& loader);

 private:
  SvgCssPicture() = default;

  std::unique_ptr<LogicalDocument> document_;
};

}  // namespace torvi
