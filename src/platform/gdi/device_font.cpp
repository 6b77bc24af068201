/*
 * Turns UTF-16 text into glyph masks for a painter, and measures it with the same advances, so
 * that widths and drawing agree. StringWidth and DrawString read one code point at a time through
 * GlyphFor, which keeps each glyph's face, index and advance; its pixels join them when DrawGlyph
 * first needs them. A character that the main face lacks takes its glyph from another face of the
 * SystemFontList, so each glyph carries the face that its index belongs to.
 */
#include "platform/gdi/device_font.h"

#include <algorithm>
#include <climits>

#include "platform/gdi/font_face.h"
#include "platform/gdi/system_font_list.h"
#include "platform/utf16.h"

namespace torvi::platform {
namespace {

// Keeps products of the size small: four times this is 65536, far inside an int.
constexpr int kMaxSize = 16384;
/// Larger glyphs are rendered anew each time, and only as far as they can be seen.
constexpr int kMaxCachedSize = 200;
// Counts coverage bytes only. DrawString checks it before each glyph, so the cache can exceed it
// by one glyph.
constexpr size_t kMaxCachedBytes = 512 * 1024;

/// Controls, and the characters that only steer breaking, joining, direction or the choice of glyphs.
bool IsInvisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

// `coverage` starts at the top left of `bounds`, so clipping only moves the pointer and keeps the
// full pitch. In grey, bounds at (10, 5) and 8 wide, clipped from (13, 7), start at byte 2 * 8 + 3
// = 19.
void PaintClipped(const Rect& bounds, const uint8_t* coverage, GlyphCoverage kind, const Rect& clip,
                  const GlyphPainter& paint) {
  const Rect visible = bounds.Intersection(clip);
  if (visible.IsEmpty()) return;
  const int bytes = BytesPerPixel(kind);
  const int pitch = bounds.width * bytes;
  paint({visible, coverage + (visible.y - bounds.y) * pitch + (visible.x - bounds.x) * bytes, pitch, kind});
}

}  // namespace

std::unique_ptr<DeviceFont> DeviceFont::Create(size_t family, int pixel_size, FontStyle style) {
  FontFace* face = SystemFontList::Get().OpenFace(family, style);
  if (!face) return nullptr;
  return std::unique_ptr<DeviceFont>(new DeviceFont(*face, std::clamp(pixel_size, 0, kMaxSize), style));
}

std::unique_ptr<DeviceFont> DeviceFont::CreateByName(std::u16string_view face, int pixel_size, FontStyle style) {
  const SystemFontList& list = SystemFontList::Get();
  return Create(list.FindFamily(face).value_or(list.StockFamily(StockFace::SansSerif)), pixel_size, style);
}

DeviceFont::DeviceFont(FontFace& face, int pixel_size, FontStyle style)
    : face_(face), size_(pixel_size), style_(style) {
  const FontFace::Metrics metrics = face.MetricsAt(pixel_size);
  ascent_ = metrics.ascent;
  descent_ = metrics.descent;
  x_height_ = metrics.x_height;
}

// `extra` also follows the last character, but not an invisible one: advances 7 and 5 with an
// extra of 2 give 16.
int DeviceFont::StringWidth(std::u16string_view text, int extra) {
  int64_t width = 0;
  for (size_t index = 0; index < text.size();) {
    const Glyph& glyph = GlyphFor(NextCodePoint(text, index));
    if (glyph.face) width += int64_t{glyph.advance} + extra;
  }
  return static_cast<int>(std::clamp<int64_t>(width, INT_MIN, INT_MAX));
}

void DeviceFont::DrawString(std::u16string_view text, Point origin, int extra, const Rect& clip,
                            const GlyphPainter& paint) {
  const int64_t reach = 4 * size_;  // No glyph strays further from its pen.
  const int64_t baseline = int64_t{origin.y} + ascent_;
  if (size_ == 0 || baseline + reach < clip.y || baseline - reach > clip.Bottom()) return;

  int64_t pen = origin.x;
  for (size_t index = 0; index < text.size();) {
    // Emptied before the lookup, since `glyph` refers into the map until it is drawn. The Latin-1
    // pointers refer there too and must go with it.
    if (cached_bytes_ > kMaxCachedBytes) {
      latin1_glyphs_.fill(nullptr);
      glyphs_.clear();
      cached_bytes_ = 0;
    }
    Glyph& glyph = GlyphFor(NextCodePoint(text, index));
    if (!glyph.face) continue;
    // A glyph out of sight still moves the pen. The test also keeps the pen near the clip before
    // it is narrowed to int.
    if (pen + reach >= clip.x && pen - reach <= clip.Right())
      DrawGlyph(glyph, {static_cast<int>(pen), static_cast<int>(baseline)}, clip, paint);
    pen += int64_t{glyph.advance} + extra;
  }
}

// The map's elements stay in place when it grows, so the Latin-1 shortcuts hold until it is
// cleared.
DeviceFont::Glyph& DeviceFont::GlyphFor(char32_t character) {
  const bool is_latin1 = character < latin1_glyphs_.size();
  if (is_latin1 && latin1_glyphs_[character]) return *latin1_glyphs_[character];
  auto found = glyphs_.find(character);
  if (found == glyphs_.end()) found = glyphs_.emplace(character, LoadGlyph(character)).first;
  if (is_latin1) latin1_glyphs_[character] = &found->second;
  return found->second;
}

bool DeviceFont::GetOutline(char32_t character, GlyphOutline& outline) const {
  const Glyph glyph = LoadGlyph(character);
  return glyph.face && glyph.face->GetOutline(glyph.index, outline);
}

float DeviceFont::GetKerning(char32_t left, char32_t right) const {
  const Glyph first = LoadGlyph(left), second = LoadGlyph(right);
  // Glyph indexes mean something only within one face.
  if (!first.face || first.face != &face_ || second.face != &face_) return 0;
  return face_.GetKerning(first.index, second.index);
}

std::optional<DecorationLines> DeviceFont::GetDecorationLines() const { return face_.GetDecorationLines(); }

DeviceFont::Glyph DeviceFont::LoadGlyph(char32_t character) const {
  if (IsInvisible(character)) return {};
  FontFace* face = &face_;
  unsigned index = face->GlyphIndex(character);
  if (index == 0 && character == U'\u00A0') index = face->GlyphIndex(U' ');
  // When no other face has the character either, index 0 stays and the family's own missing glyph
  // is shown.
  if (FontFace* other = index == 0 ? SystemFontList::Get().OpenFaceWith(character, style_) : nullptr) {
    face = other;
    index = face->GlyphIndex(character);
  }
  return {face, index, face->Advance(index, size_)};
}

void DeviceFont::DrawGlyph(Glyph& glyph, Point pen, const Rect& clip, const GlyphPainter& paint) {
  if (size_ > kMaxCachedSize) {
    // The clip is moved to be relative to the pen. The image depends on it and so cannot be
    // reused.
    const FontFace::Image image = glyph.face->Render(glyph.index, size_, style_, clip.Offset(-pen));
    return PaintClipped(image.bounds.Offset(pen), image.coverage.data(), image.kind, clip, paint);
  }
  // Set even when the image is empty, so a space is rendered only once.
  if (!glyph.bounds) {
    FontFace::Image image = glyph.face->Render(glyph.index, size_, style_, Rect{}.Inset(-4 * size_));
    cached_bytes_ += image.coverage.size();
    glyph.coverage = std::move(image.coverage);
    glyph.bounds = image.bounds;
    glyph.kind = image.kind;
  }
  PaintClipped(glyph.bounds->Offset(pen), glyph.coverage.data(), glyph.kind, clip, paint);
}

}  // namespace torvi::platform
