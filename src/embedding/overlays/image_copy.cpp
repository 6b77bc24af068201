/*
 * Puts an image into a new DIB section, which the returned bitmap then owns.
 */
#include "embedding/overlays/image_copy.h"

#include "images/dib_section.h"

namespace torvi {

ZupoBitmap CopyImage(const Image& image) {
  auto section = std::make_shared<DibSection>();
  return section->AttachImage(image) ? ZupoBitmap(std::move(section)) : ZupoBitmap();
}

}  // namespace torvi
