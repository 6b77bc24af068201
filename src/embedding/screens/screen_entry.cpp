/*
 * Keeps two sets of pixels in step: the display's own surface, on which the engine paints, and
 * pixels_, which the user interface reads. Callbacks from the display gather changed rectangles in
 * changed_ and ask for a paint. Paint() then updates the display, copies those rectangles across
 * and hands the list to the owner and the caller. Resize() replaces the pixels and the display's
 * buffer together and forgets the earlier changes.
 */
#include "embedding/screens/screen_entry.h"

#include <algorithm>

#include "embedding/core/zupo_instance.h"

namespace torvi {
namespace {

constexpr size_t kMaxChangedRects = 16;
constexpr int kMaxSide = 16384;
/// Rows of a buffer that the engine makes itself start on a 32-bit boundary.
constexpr int kRowAlignment = 4;
/// Every byte of a white pixel is 0xFF, whatever the format.
constexpr uint8_t kWhiteByte = 0xFF;

}  // namespace

SoftwareBitmapData ToSurface(const ZupoPixels& pixels) {
  return {pixels.size, pixels.stride, static_cast<PixelFormat>(pixels.format), pixels.data};
}

bool AreUsable(const ZupoPixels& pixels) {
  const auto format = static_cast<PixelFormat>(pixels.format);
  // The test for at least 2 bytes comes before the division below, so a format of 0 bytes per
  // pixel never divides.
  return pixels.data && !pixels.size.IsEmpty() && BytesPerPixel(format) >= 2 && format != PixelFormat::Abgr1555 &&
         pixels.stride / BytesPerPixel(format) >= pixels.size.width;
}

ScreenEntry::ScreenEntry(ZupoScreen handle, const ZupoPixels& pixels)
    : handle_(handle), pixels_(pixels), display_({}, static_cast<PixelFormat>(pixels.format)) {
  // The callbacks are set only after this first Resize(), so they cannot run for it.
  if (!Resize(pixels)) RaiseError(STATUS_BAD_ARGUMENT);
  display_.SetPaintRequestCallback([this](DisplayScreen&) { RequestPaint(); });
  display_.SetPaintDoneCallback([this](std::span<const Rect> changed, DisplayScreen&) {
    for (const Rect& rect : changed) NoteChanged(rect);
  });
}

ScreenEntry::~ScreenEntry() = default;

bool ScreenEntry::Resize(ZupoPixels pixels) {
  if (pixels.size.IsEmpty() || pixels.size.width > kMaxSide || pixels.size.height > kMaxSide) return false;
  // The format is fixed at construction, as display_ was made with it; one passed in later is
  // ignored.
  pixels.format = pixels_.format;
  platform::CommittedBuffer own;
  if (!pixels.data) {
    const int row_bytes = pixels.size.width * BytesPerPixel(display_.GetPixelFormat());
    // Rounds up: 5 pixels of 2 bytes take 10 bytes, and (10 + 3) / 4 * 4 gives 12.
    pixels.stride = (row_bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    own = platform::CommittedBuffer(static_cast<size_t>(pixels.stride) * pixels.size.height);
    std::fill_n(own.data(), own.size(), kWhiteByte);
    pixels.data = own.data();
  }
  // The new buffer is still local here, so a failure leaves pixels_ and own_pixels_ as they were.
  if (!AreUsable(pixels) || !display_.ResizeBuffer(pixels.size)) return false;
  own_pixels_ = std::move(own);
  pixels_ = pixels;
  changed_.clear();
  return true;
}

void ScreenEntry::RequestPaint() {
  // When RaiseEvent returns false the flag stays false, and the next change asks again.
  if (!paint_requested_) paint_requested_ = RaiseEvent(ZUPO_EVENT_VIEW_NEEDS_PAINT, {}, handle_);
}

void ScreenEntry::NoteChanged(const Rect& rect) {
  if (changed_.size() == kMaxChangedRects) {
    // The seventeenth rectangle makes the first sixteen into their bounding box, so the list goes
    // on with two.
    for (const Rect& other : changed_) changed_[0] = changed_[0].Union(other);
    changed_.resize(1);
  }
  changed_.push_back(rect);
  RequestPaint();
}

std::vector<Rect> ScreenEntry::Paint() {
  // Keeps changes noted during the update from raising another request. The flag is reset before
  // an error is raised, or no later change could ask for a paint.
  paint_requested_ = true;
  const Status status = TrapFrame::Run([this] { display_.Update(); });
  paint_requested_ = false;
  RaiseIfError(status);
  if (display_.IsUpdatePending()) RequestPaint();
  for (const Rect& rect : changed_) ToSurface(pixels_).Blit(display_.Surface(), rect, rect.Origin());
  if (owner_ && !changed_.empty()) owner_(changed_);
  return std::exchange(changed_, {});
}

void ScreenEntry::Whiten(const Rect& rect) {
  const Rect area = rect.Intersection(display_.Bounds());
  if (area.IsEmpty()) return;
  display_.Surface().FillRect(area, kOpaqueWhite);
  display_.Invalidate(area);
  NoteChanged(area);
}

void ScreenEntry::SetPointer(Point hot_spot, const SoftwareBitmapData& image, bool transparent) {
  const Size size = image.GetSize();
  std::vector<Pixel> pixels(static_cast<size_t>(size.width) * size.height);
  const SoftwareBitmapData copy(size, size.width * static_cast<int>(sizeof(Pixel)), PixelFormat::Argb8888,
                                pixels.data());
  copy.Blit(image, Rect::At({}, size), {});
  // The vector's storage keeps its address when moved, so what `copy` points at lives on in
  // pointer_pixels_. On failure the earlier pixels stay.
  if (display_.SetPointerImage(hot_spot, copy, transparent ? BlitOperation::Alpha : BlitOperation::Copy))
    pointer_pixels_ = std::move(pixels);
}

}  // namespace torvi
