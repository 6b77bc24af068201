#pragma once

#include "embedding/api/zupo_bitmap.h"

namespace torvi {

class Image;

/// The image's first frame, decoded if need be; without pixels when there is none. Core thread only.
ZupoBitmap CopyImage(const Image& image);

}  // namespace torvi
