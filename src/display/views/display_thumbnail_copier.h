#pragma once

#include <functional>

#include "images/pixels/software_bitmap_data.h"

namespace torvi {

/// Builds a picture of a document at an eighth of its size, from the parts of it that get painted on a screen.
class DisplayThumbnailCopier {
 public:
  static constexpr int kReduction = 8;

  /// Where the document is on the screen at the moment.
  struct Placement {
    Rect view;
    Point scroll;
    int zoom_percent = 100;
  };

  /// The thumbnail's pixels stay the caller's.
  DisplayThumbnailCopier(const SoftwareBitmapData& thumbnail, std::function<Placement()> placement)
      : thumbnail_(thumbnail), placement_(std::move(placement)) {}

  void CopyRect(const SoftwareBitmapData& screen, const Rect& rect) const;

 private:
  SoftwareBitmapData thumbnail_;
  std::function<Placement()> placement_;
};

}  // namespace torvi
