/*
 * Makes pixel buffers in a few screen formats and draws text into them through the caller's
 * compositor. GdiTextDevice owns a TextDeviceContext, which in turn owns the selected DibBitmap.
 * Init has to succeed in making a context first: without one, the setters and DrawString do
 * nothing and Resize answers -1. The device mirrors the context's font, colour and extra to skip
 * repeated settings, so a mirror must not hold a value that the context lacks.
 */
#include "platform/gdi/text_device.h"

#include <limits>
#include <new>
#include <utility>

#include "platform/gdi/device_font.h"

namespace torvi::platform {
namespace {

struct PixelFields {
  int format;
  int bytes_per_pixel;
  uint32_t red;
  uint32_t green;
  uint32_t blue;
};

// The screen pixel formats that a text bitmap can have; the one-byte format 9 has no colour fields and is refused.
constexpr PixelFields kPixelFields[] = {
    {0, 4, 0x0000FF00, 0x00FF0000, 0xFF000000},
    {1, 3, 0x000000FF, 0x0000FF00, 0x00FF0000},
    {2, 2, 0xF000, 0x0F00, 0x00F0},
    {3, 2, 0xF800, 0x07E0, 0x001F},
    {4, 2, 0x001F, 0x03E0, 0x7C00},
    {7, 4, 0x00FF0000, 0x0000FF00, 0x000000FF},
    {8, 4, 0xFF000000, 0x00FF0000, 0x0000FF00},
};

}  // namespace

std::optional<BitmapInfo> MakeBitmapInfo(int format, int width, int height) {
  const PixelFields* fields = nullptr;
  for (const PixelFields& entry : kPixelFields)
    if (entry.format == format) fields = &entry;
  if (!fields || width < 0 || height < 0) return std::nullopt;
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15, and (15 + 3) / 4 * 4
  // gives 16.
  const int64_t row_length = (int64_t{width} * fields->bytes_per_pixel + 3) / 4 * 4;
  const int64_t image_size = row_length * height;
  if (image_size > std::numeric_limits<int32_t>::max()) return std::nullopt;
  BitmapInfo info;
  info.header.width = width;
  info.header.height = -height;
  info.header.bit_count = static_cast<uint16_t>(8 * fields->bytes_per_pixel);
  info.header.image_size = static_cast<uint32_t>(image_size);
  info.red_mask = fields->red;
  info.green_mask = fields->green;
  info.blue_mask = fields->blue;
  info.row_length = static_cast<int>(row_length);
  info.format = format;
  return info;
}

// The buffer is made first, and a size other than the one asked for counts as failure, so no
// DibBitmap has fewer pixels than its header describes.
std::unique_ptr<DibBitmap> DibBitmap::Create(const BitmapInfo& info) {
  CommittedBuffer bits(info.header.image_size);
  if (bits.size() != info.header.image_size) return nullptr;
  return std::unique_ptr<DibBitmap>(new (std::nothrow) DibBitmap(info, std::move(bits)));
}

std::unique_ptr<TextDeviceContext> TextDeviceContext::CreateCompatible(const TextDeviceContext*) {
  // Every context of this device draws the same way, so there is nothing to take over from the other.
  return std::unique_ptr<TextDeviceContext>(new (std::nothrow) TextDeviceContext);
}

// Ownership passes both ways: a caller that drops the result destroys the old bitmap, and pointers
// taken from its Bits() die with it.
std::unique_ptr<DibBitmap> TextDeviceContext::SelectBitmap(std::unique_ptr<DibBitmap> bitmap) {
  return std::exchange(bitmap_, std::move(bitmap));
}

DeviceFont* TextDeviceContext::SelectFont(DeviceFont* font) {
  ++changes_.fonts;
  return std::exchange(font_, font);
}

ColorRef TextDeviceContext::SetTextColor(ColorRef color) {
  ++changes_.colors;
  return std::exchange(color_, color);
}

int TextDeviceContext::SetTextCharacterExtra(int extra) {
  ++changes_.extras;
  return std::exchange(extra_, extra);
}

std::optional<Size> TextDeviceContext::GetTextExtent(std::u16string_view text) const {
  if (!font_) return std::nullopt;
  return Size{font_->StringWidth(text, extra_), font_->Height()};
}

bool TextDeviceContext::ExtTextOut(Point at, uint32_t options, const Rect& clip, std::u16string_view text,
                                   const GlyphCompositor& compositor) const {
  if (!font_ || !bitmap_) return false;
  const BitmapInfo& info = bitmap_->Info();
  Rect area{0, 0, info.header.width, -info.header.height};
  if (options & kClippedTextOut) area = area.Intersection(clip);
  // An empty area, as when the clip lies wholly outside the bitmap, leaves nothing to paint and
  // counts as success.
  if (area.IsEmpty()) return true;
  const ColorRef color = color_;
  font_->DrawString(text, at, extra_, area, [&](const GlyphMask& glyph) { compositor(glyph, color); });
  return true;
}

int GdiTextDevice::Init(const TextDeviceContext* compatible, Size size, int* row_length, uint8_t** bits) {
  Release();
  context_ = TextDeviceContext::CreateCompatible(compatible);
  if (!context_) return -1;
  // A new context starts with an extra of 0, and Release leaves this field alone. With an old 5
  // still here, SetCharacterExtra(5) would return early and the text would be spaced by 0.
  character_extra_ = 0;
  const int resized = Resize(size, row_length, bits);
  context_->SetTransparentBackground(true);
  return resized;
}

int GdiTextDevice::Resize(Size size, int* row_length, uint8_t** bits) {
  bits_ = nullptr;
  size_ = {};
  row_length_ = 0;
  if (!context_) return -1;
  // The old bitmap goes before the new one is made, so the two are not held at once. Font, colour
  // and extra stay in the context.
  context_->SelectBitmap(nullptr);
  const std::optional<BitmapInfo> info = MakeBitmapInfo(pixel_format_, size.width, size.height);
  if (!info) return -1;
  std::unique_ptr<DibBitmap> bitmap = DibBitmap::Create(*info);
  if (!bitmap) return -1;
  // Read before the move empties the pointer. The bitmap object itself stays where it is, so the
  // address holds until the next Resize or Release.
  bits_ = bitmap->Bits();
  context_->SelectBitmap(std::move(bitmap));
  size_ = size;
  row_length_ = info->row_length;
  if (row_length) *row_length = row_length_;
  if (bits) *bits = bits_;
  return 0;
}

void GdiTextDevice::Release() {
  context_.reset();
  // As a 64-bit -1 this equals no uint32_t, so the first SetColor on the next context gets through
  // whatever its colour.
  text_color_ = kNoColor;
  selected_font_ = nullptr;
  bits_ = nullptr;
  size_ = {};
  row_length_ = 0;
}

void GdiTextDevice::SelectFont(DeviceFont* font) {
  if (!context_ || font == selected_font_) return;
  context_->SelectFont(font);
  selected_font_ = font;
}

void GdiTextDevice::SetColor(uint32_t rgb) {
  if (!context_ || text_color_ == int64_t{rgb}) return;
  context_->SetTextColor(ToColorRef(rgb));
  text_color_ = rgb;
}

void GdiTextDevice::SetCharacterExtra(int extra) {
  if (!context_ || extra == character_extra_) return;
  context_->SetTextCharacterExtra(extra);
  character_extra_ = extra;
}

void GdiTextDevice::DrawString(Point at, uint32_t options, const Rect& clip, std::u16string_view text,
                               const GlyphCompositor& compositor) {
  if (context_) context_->ExtTextOut(at, options, clip, text, compositor);
}

}  // namespace torvi::platform
