#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "platform/gdi/color.h"
#include "platform/gdi/glyph_mask.h"
#include "platform/gdi/picture.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/text_layout.h"
#include "platform/geometry.h"

namespace torvi::platform {

/// Draws on a surface through an origin and a clip. Translucent colours blend and curves are smooth. It is a small
/// value: narrow it with `Within` or `ClippedTo` instead of saving and restoring state.
class DeviceContext {
 public:
  /// Hears of each text that is drawn, whole, with the part of the surface that it may cover.
  using TextObserver = std::function<void(std::u16string_view text, const Rect& area)>;

  explicit DeviceContext(SurfaceView surface, const TextObserver* observer = nullptr)
      : surface_(surface), clip_(surface.Bounds()), observer_(observer) {}

  /// Clipped to `area`, whose corner becomes the origin.
  [[nodiscard]] DeviceContext Within(const Rect& area) const;
  [[nodiscard]] DeviceContext ClippedTo(const Rect& area) const;
  /// All that is drawn through the result is this much fainter.
  [[nodiscard]] DeviceContext Faded(uint8_t opacity) const;
  /// What can be drawn on, which while a window paints is the part that needs it.
  Rect Clip() const { return clip_.Offset(-origin_); }

  /// Where this context draws, for pictures that other code composes: the surface, and in the surface's coordinates
  /// the origin and the clip.
  struct Target {
    SurfaceView surface;
    Point origin;
    Rect clip;
    uint8_t opacity = 255;
  };
  Target GetTarget() const { return {surface_, origin_, clip_, opacity_}; }

  void Fill(const Rect& area, Color color) const;
  /// From top to bottom.
  void FillGradient(const Rect& area, Color top, Color bottom) const;
  void FillRounded(const Rect& area, int radius, Color color) const;
  /// The line lies inside `area`.
  void FrameRounded(const Rect& area, int radius, int thickness, Color color) const;
  /// Joins the points with a round pen.
  void DrawLines(std::initializer_list<Point> points, float thickness, Color color) const;

  void DrawPicture(const Picture& picture, Point at) const;
  /// Stretched over `area`.
  void DrawPicture(const Picture& picture, const Rect& area) const;
  /// Centred in `area`, and shrunk in proportion when it is larger.
  void DrawIcon(const Picture& picture, const Rect& area) const;
  /// Copies `from` onto `to`, taking the nearest pixel when their sizes differ. What lies outside `source` is skipped.
  void Blit(const SurfaceView& source, const Rect& from, const Rect& to) const;

  void DrawText(std::u16string_view text, const Rect& area, const TextStyle& style) const;
  /// Uncut, with the top left of its line at `at`.
  void DrawString(std::u16string_view text, Point at, UiFont font, Color color) const;
  /// Blends `color` by a glyph's coverage, each colour channel by its own stripe where it has stripes. The mask lies in
  /// the surface's pixels and is clipped already.
  void BlendGlyph(const GlyphMask& mask, Color color) const;

 private:
  template <class Coverage>
  void FillShape(const Rect& area, Color color, Coverage coverage) const;
  void DrawGlyphs(std::u16string_view text, Point at, UiFont font, Color color) const;
  void Observe(std::u16string_view text, const Rect& area) const;
  /// In the surface's coordinates.
  Rect Visible(const Rect& area) const { return area.Offset(origin_).Intersection(clip_); }

  SurfaceView surface_;
  Point origin_;
  Rect clip_;
  uint8_t opacity_ = 255;
  const TextObserver* observer_;
};

}  // namespace torvi::platform
