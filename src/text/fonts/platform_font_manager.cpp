/*
 * Turns the device's font families into a list of FontInfo and makes fonts from it on demand. The
 * constructor describes each family once and numbers it by its index in the system list;
 * CreateFont hands such a number back to the device to open the family. The blocks are read only
 * during construction.
 */
#include "text/fonts/platform_font_manager.h"

#include <memory>

#include "platform/gdi/system_font_list.h"

namespace torvi {
namespace {

// In CreateFont, weight 5 still asks for the regular style and weight 6 for the bold one.
constexpr int kHeaviestRegularWeight = 5;

/// A font of the device.
class PlatformFont final : public Font {
 public:
  // `font` must not be null: the methods below forward to it unchecked, so CreateFont tests it
  // first.
  explicit PlatformFont(std::unique_ptr<platform::DeviceFont> font) : font_(std::move(font)) {}

  int Ascent() const override { return font_->Ascent(); }
  int Descent() const override { return font_->Descent(); }
  int InternalLeading() const override { return font_->InternalLeading(); }
  int XHeight() override { return font_->XHeight(); }
  int StringWidth(WideView text, int extra) override { return font_->StringWidth(text, extra); }

  void DrawString(WideView text, Point origin, int extra, const Rect& clip,
                  const platform::GlyphPainter& paint) override {
    font_->DrawString(text, origin, extra, clip, paint);
  }
  bool GetGlyphOutline(char32_t character, platform::GlyphOutline& outline) override {
    return font_->GetOutline(character, outline);
  }
  float GetGlyphKerning(char32_t left, char32_t right) override { return font_->GetKerning(left, right); }
  std::optional<platform::DecorationLines> GetDecorationLines() override { return font_->GetDecorationLines(); }
  // The pointer is only lent; it is valid as long as this object lives.
  platform::DeviceFont* GetDeviceFont() override { return font_.get(); }

 private:
  std::unique_ptr<platform::DeviceFont> font_;
};

FontInfo Describe(const platform::FontFamily& family, int font_number, std::span<const UnicodeBlock> blocks) {
  FontInfo info{.face = family.name,
                .font_number = font_number,
                .fixed_pitch = family.fixed_pitch,
                .has_italic = family.has_italic};
  if (family.family_class == platform::FamilyClass::Serif) info.kind = FontKind::Serif;
  if (family.family_class == platform::FamilyClass::SansSerif) info.kind = FontKind::SansSerif;
  // The device imitates a bold face that is missing.
  info.weights.set(FontAttributes::kNormalWeight, family.has_regular).set(FontAttributes::kBoldWeight);
  for (const UnicodeBlock& block : blocks) {
    // A bit once set stays set, so when several ranges share a number, characters in one of them
    // are enough. The number must lie between 0 and 127: for kNoUnicodeBlock, the default, set()
    // throws std::out_of_range.
    if (family.HasCharactersIn(block.first, block.last)) info.coverage.set(block.number);
  }
  return info;
}

}  // namespace

PlatformFontManager::PlatformFontManager(std::span<const UnicodeBlock> blocks) {
  const platform::SystemFontList& list = platform::SystemFontList::Get();
  for (size_t family = 0; family < list.CountFonts(); ++family)
    fonts_.push_back(Describe(list.GetFontInfo(family), static_cast<int>(family), blocks));
}

Ref<Font> PlatformFontManager::CreateFont(const FontAttributes& attributes, int pixel_size) {
  if (attributes.no_platform_font) return nullptr;
  const platform::FontStyle style{attributes.weight > kHeaviestRegularWeight, attributes.italic};
  auto font = platform::DeviceFont::Create(attributes.font_number, pixel_size, style);
  // If the styled font cannot be made, a plain one of the same family and size stands in; the
  // result is null only when that fails too.
  if (!font) font = platform::DeviceFont::Create(attributes.font_number, pixel_size);
  return font ? MakeRef<PlatformFont>(std::move(font)) : nullptr;
}

}  // namespace torvi
