#pragma once

namespace torvi {

class Bitmap;

/// Blurs a 32-bit bitmap in place; `deviation` is the standard deviation in pixels.
void GaussianBlur(Bitmap& bitmap, float deviation);

}  // namespace torvi
