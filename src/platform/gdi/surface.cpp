/*
 * Allocates, copies and compares blocks of RGB565 pixels, with copies made through the sizing
 * constructor so that they share its failure check.
 */
#include "platform/gdi/surface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace torvi::platform {

Surface::Surface(Size size)
    : size_(size), pixels_(static_cast<size_t>(std::max(size.width, 0)) * std::max(size.height, 0) * sizeof(uint16_t)) {
  // An empty buffer is an error only when the size asked for pixels.
  if (pixels_.empty() && !size.IsEmpty()) throw std::bad_alloc();
}

Surface::Surface(const Surface& other) : Surface(other.size_) {
  if (!pixels_.empty()) std::memcpy(pixels_.data(), other.pixels_.data(), pixels_.size());
}

bool Surface::operator==(const Surface& other) const {
  return size_ == other.size_ && pixels_.size() == other.pixels_.size() &&
         (pixels_.empty() || std::memcmp(pixels_.data(), other.pixels_.data(), pixels_.size()) == 0);
}

}  // namespace torvi::platform
