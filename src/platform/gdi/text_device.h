// Text drawn with the device's fonts into pixel buffers that the engine paints: a memory device context with a
// device-independent bitmap selected into it, and the text device that keeps them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gdi/glyph_mask.h"
#include "platform/geometry.h"
#include "platform/kernel/virtual_memory.h"

namespace torvi::platform {

class DeviceFont;

/// The bitmap's pixel fields are given by the three masks that follow the header.
inline constexpr uint32_t kBitFieldsCompression = 3;

struct BitmapHeader {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;  ///< Negative: the rows go from the top down.
  uint16_t planes = 1;
  uint16_t bit_count = 0;
  uint32_t compression = kBitFieldsCompression;
  uint32_t image_size = 0;
  int32_t x_pixels_per_meter = 0;
  int32_t y_pixels_per_meter = 0;
  uint32_t colors_used = 0;
  uint32_t colors_important = 0;
};

struct BitmapInfo {
  BitmapHeader header;
  uint32_t red_mask = 0;
  uint32_t green_mask = 0;
  uint32_t blue_mask = 0;
  int row_length = 0;  ///< Bytes from one row to the next.
  int format = 0;      ///< The screen pixel format that it was made for.
};

/// The header for `width` × `height` pixels of a screen pixel format (0-4, 7 or 8); none for any other format, or a
/// size whose bitmap would not fit in memory's numbers.
std::optional<BitmapInfo> MakeBitmapInfo(int format, int width, int height);

/// A device-independent bitmap: the header and the pixels that it describes, zeroed at first. It may be drawn whole,
/// as a screen's buffer is, so its pages are committed when it is made.
class DibBitmap {
 public:
  /// Null when memory is short.
  static std::unique_ptr<DibBitmap> Create(const BitmapInfo& info);

  const BitmapInfo& Info() const { return info_; }
  uint8_t* Bits() { return bits_.data(); }

 private:
  DibBitmap(const BitmapInfo& info, CommittedBuffer bits) : info_(info), bits_(std::move(bits)) {}

  BitmapInfo info_;
  CommittedBuffer bits_;
};

/// 0x00BBGGRR: red in the low byte.
using ColorRef = uint32_t;
constexpr ColorRef ToColorRef(uint32_t rgb) { return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16; }
constexpr uint32_t FromColorRef(ColorRef color) { return ToColorRef(color); }

/// What a text output gives each glyph to: its coverage, and the context's text colour.
using GlyphCompositor = std::function<void(const GlyphMask& glyph, ColorRef color)>;

/// Clips the output to the rectangle given with it.
inline constexpr uint32_t kClippedTextOut = 4;

/// A memory device context: a bitmap, a font, a text colour and a character extra selected into it. Text goes out
/// through the compositor of whoever owns the bitmap's pixels. It counts the changes made to it, which cost on a
/// device.
class TextDeviceContext {
 public:
  struct Changes {
    int fonts = 0;
    int colors = 0;
    int extras = 0;
  };

  /// Compatible with `other`, or with the screen when it is null; null when memory is short.
  static std::unique_ptr<TextDeviceContext> CreateCompatible(const TextDeviceContext* other);

  /// Answers what it replaces.
  std::unique_ptr<DibBitmap> SelectBitmap(std::unique_ptr<DibBitmap> bitmap);
  DibBitmap* SelectedBitmap() const { return bitmap_.get(); }
  DeviceFont* SelectFont(DeviceFont* font);
  ColorRef SetTextColor(ColorRef color);
  ColorRef TextColor() const { return color_; }
  int SetTextCharacterExtra(int extra);
  void SetTransparentBackground(bool transparent) { transparent_ = transparent; }
  bool HasTransparentBackground() const { return transparent_; }
  const Changes& CountChanges() const { return changes_; }

  /// The width and height of `text` in the selected font with the character extra; none without a font.
  std::optional<Size> GetTextExtent(std::u16string_view text) const;
  /// Draws `text` with the top left of its cell at `at`, within the bitmap and, with kClippedTextOut, within `clip`.
  /// False without a font or a bitmap.
  bool ExtTextOut(Point at, uint32_t options, const Rect& clip, std::u16string_view text,
                  const GlyphCompositor& compositor) const;

 private:
  TextDeviceContext() = default;

  std::unique_ptr<DibBitmap> bitmap_;
  DeviceFont* font_ = nullptr;
  ColorRef color_ = 0;
  int extra_ = 0;
  bool transparent_ = false;
  Changes changes_;
};

/// Text drawn with the device's fonts into a device-independent bitmap of one screen pixel format. It remembers what
/// it selected last, so that a font, a colour or a character extra is set on the context only when it changes.
class GdiTextDevice {
 public:
  /// The text colour before any is set, and after a release.
  static constexpr int64_t kNoColorYet = 0x11FFFFFF;
  static constexpr int64_t kNoColor = -1;

  explicit GdiTextDevice(int pixel_format) : pixel_format_(pixel_format) {}
  GdiTextDevice(const GdiTextDevice&) = delete;
  GdiTextDevice& operator=(const GdiTextDevice&) = delete;
  virtual ~GdiTextDevice() { Release(); }

  // These answer 0, or -1 when they fail.
  /// Lets go of what it holds, makes a memory context compatible with `compatible` (the screen when null) and a bitmap
  /// of the size, with a transparent background. The bitmap's row length and bits go to the out arguments.
  int Init(const TextDeviceContext* compatible, Size size, int* row_length = nullptr, uint8_t** bits = nullptr);
  /// Makes the bitmap again at another size; -1 for a refused format or without memory, and then it has no bitmap.
  int Resize(Size size, int* row_length = nullptr, uint8_t** bits = nullptr);
  void Release();

  void SelectFont(DeviceFont* font);
  /// `rgb` is 0xRRGGBB.
  void SetColor(uint32_t rgb);
  void SetCharacterExtra(int extra);

  /// Through the context, with `compositor` painting into the bitmap.
  virtual void DrawString(Point at, uint32_t options, const Rect& clip, std::u16string_view text,
                          const GlyphCompositor& compositor);

  int GetPixelFormat() const { return pixel_format_; }
  const TextDeviceContext* Context() const { return context_.get(); }
  uint8_t* Bits() const { return bits_; }
  Size BitmapSize() const { return size_; }
  int64_t TextColor() const { return text_color_; }
  int CharacterExtra() const { return character_extra_; }

 protected:
  int RowLength() const { return row_length_; }

 private:
  std::unique_ptr<TextDeviceContext> context_;
  uint8_t* bits_ = nullptr;
  DeviceFont* selected_font_ = nullptr;
  int64_t text_color_ = kNoColorYet;
  int character_extra_ = 0;
  int pixel_format_;
  Size size_;
  int row_length_ = 0;
};

}  // namespace torvi::platform
