#include "display/painter/offscreen_text_device.h"

#include <algorithm>
#include <iterator>

#include "platform/gdi/device_font.h"

namespace torvi {
namespace {

// One device for each pixel format of the targets, as the screen and the layers over it differ. Painting happens on
// one thread only.
std::unique_ptr<OffscreenTextDevice> shared_devices[10];

std::unique_ptr<OffscreenTextDevice>* SlotFor(PixelFormat format) {
  const auto index = static_cast<size_t>(format);
  return index < std::size(shared_devices) ? &shared_devices[index] : nullptr;
}

/// Where glyphs may leave ink outside the box of their advances and the line's height: italics lean out of it and
/// accents rise above it. The area copied in and out of the device takes this much more on every side.
int InkMargin(const platform::DeviceFont& font) { return font.Height(); }

/// Blends each glyph into `surface` as a painter blends its colour.
platform::GlyphCompositor CompositorFor(const SoftwareBitmapData& surface, Pixel color) {
  return [&surface, color](const platform::GlyphMask& glyph, platform::ColorRef ink) {
    BlendGlyph(surface, glyph, WithAlpha(platform::FromColorRef(ink), AlphaOf(color)));
  };
}

void SelectInto(platform::GdiTextDevice& device, platform::DeviceFont& font, Pixel color, int extra) {
  device.SelectFont(&font);
  device.SetColor(color & 0xFFFFFF);
  device.SetCharacterExtra(extra);
}

/// A target whose buffer is a text device's bitmap has its text drawn there at once, with no copies in or out.
bool DrawStraight(platform::GdiTextDevice& device, const SoftwareBitmapData& target, platform::DeviceFont& font,
                  Pixel color, int extra, Point position, WideView text) {
  const Point translation = target.Origin();
  SoftwareBitmapData whole(device.BitmapSize(), target.Stride(), target.Format(), device.Bits());
  whole.SetKeepsAlpha(target.KeepsAlpha());
  SelectInto(device, font, color, extra);
  device.DrawString(position + translation, platform::kClippedTextOut, target.Clip().Offset(translation), text,
                    CompositorFor(whole, color));
  return true;
}

}  // namespace

void OffscreenTextDevice::AttachSurface(int row_length) {
  surface_ = SoftwareBitmapData(BitmapSize(), row_length, static_cast<PixelFormat>(GetPixelFormat()), Bits());
}

int OffscreenTextDevice::Create(Size size) {
  int row_length = 0;
  const int made = Init(nullptr, size, &row_length);
  AttachSurface(row_length);
  return made;
}

int OffscreenTextDevice::Grow(Size size) {
  int row_length = 0;
  const int made = Resize(size, &row_length);
  AttachSurface(row_length);
  return made;
}

void OffscreenTextDevice::BeginText(const SoftwareBitmapData& target, const Rect& area) {
  text_rect_ = area.IsEmpty() ? target.Clip() : area;
  origin_ = text_rect_.Origin();
  surface_.SetKeepsAlpha(target.KeepsAlpha());
  surface_.Blit(target, Rect::At({}, text_rect_.GetSize()), text_rect_.Origin());
}

void OffscreenTextDevice::DrawString(Point at, uint32_t options, const Rect& clip, std::u16string_view text,
                                     const platform::GlyphCompositor& compositor) {
  GdiTextDevice::DrawString(at - origin_, options, clip.Offset(-origin_), text, compositor);
}

void OffscreenTextDevice::EndText(const SoftwareBitmapData& target) {
  origin_ = {};
  target.Blit(surface_, text_rect_, {});
}

void BlendGlyph(const SoftwareBitmapData& surface, const platform::GlyphMask& glyph, Pixel color) {
  // Stripes are kept as a 24-bit bitmap keeps blue, green and red.
  const bool stripes = glyph.kind == platform::GlyphCoverage::Stripes;
  const SoftwareBitmapData mask(glyph.bounds.GetSize(), glyph.pitch,
                                stripes ? PixelFormat::Rgb888 : PixelFormat::Index8,
                                const_cast<uint8_t*>(glyph.coverage));
  surface.Blit(mask, glyph.bounds, {}, {stripes ? BlitOperation::ColorizeChannels : BlitOperation::Colorize, color});
}

OffscreenTextDevice* SharedOffscreenTextDevice(PixelFormat format) {
  const auto* slot = SlotFor(format);
  return slot ? slot->get() : nullptr;
}

bool DrawDeviceText(const SoftwareBitmapData& target, platform::DeviceFont& font, Pixel color, int extra,
                    Point position, WideView text) {
  const Rect clip = target.Clip();
  if (clip.IsEmpty() || text.empty()) return true;
  if (platform::GdiTextDevice* own = target.TextDevice())
    return DrawStraight(*own, target, font, color, extra, position, text);
  std::unique_ptr<OffscreenTextDevice>* const slot = SlotFor(target.Format());
  if (!slot) return false;
  std::unique_ptr<OffscreenTextDevice>& shared_device = *slot;
  if (!shared_device) {
    auto made = std::make_unique<OffscreenTextDevice>(target.Format());
    // A format that the device refuses gives up here, and is tried again at the next text.
    if (made->Create({1, 1}) != 0) return false;
    shared_device = std::move(made);
  }
  OffscreenTextDevice& device = *shared_device;
  SelectInto(device, font, color, extra);

  // The device needs room for the text and the ink around it, and never more than the target's clip can show.
  const int margin = InkMargin(font);
  const Size extent = device.Context()->GetTextExtent(text).value_or(clip.GetSize());
  const Rect inked = Rect::At(position, extent).Inset(-margin).Intersection(clip);
  if (inked.IsEmpty()) return true;
  const Size have = device.BitmapSize();
  if (have.width < inked.width || have.height < inked.height) {
    if (device.Grow({std::max(have.width, inked.width), std::max(have.height, inked.height)}) != 0) {
      shared_device.reset();
      return false;
    }
  }

  device.BeginText(target, inked);
  device.DrawString(position, platform::kClippedTextOut, inked, text, CompositorFor(device.Surface(), color));
  device.EndText(target);
  return true;
}

}  // namespace torvi
