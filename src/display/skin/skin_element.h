#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "display/skin/skin_state.h"
#include "display/skin/widget_edges.h"
#include "foundation/containers/flags.h"
#include "foundation/containers/weak.h"
#include "foundation/strings/wide_string.h"
#include "images/image.h"
#include "prefs/files/iterable_vector.h"
#include "style/css_color.h"

namespace torvi {

class PaintDevice;

/// One state of an element, or a child of one: up to nine images, with a fill, a border and metrics.
struct SkinStateEntry {
  enum class Type { Image, Box, BoxTile, BoxTileVertical, BoxTileHorizontal };
  enum Tile { kCenter, kLeft, kTop, kRight, kBottom, kTopLeft, kTopRight, kBottomRight, kBottomLeft, kTileCount };

  /// With `shrink`, a centre image larger than the room left for it is scaled down to fit instead of being cut.
  void Draw(PaintDevice& device, const Rect& rect, ImageEffect effect, bool shrink = false) const;

  SkinStates state;
  Type type = Type::Image;
  std::array<Image, kTileCount> tiles;
  Size size{16, 16};
  Size minimum_size{8, 8};
  WidgetEdges margin;
  WidgetEdges padding{2, 2, 2, 2};
  std::optional<CssColor> color;
  std::optional<CssColor> text_color;
  std::optional<int> text_bold;
  std::optional<int> text_underline;
  std::optional<int> button_text_padding;
  int blend_percent = 100;
  int border_width = 0;
  CssColor border_color = kCssBlack;
  std::vector<SkinStateEntry> children;
};

class SkinElement;

/// What keeps a pointer to an element: it is told before the element goes, with a new skin or the skin's end.
class SkinElementListener {
 public:
  virtual void OnElementDeleted(SkinElement& element) = 0;

 protected:
  ~SkinElementListener() = default;
};

/// One named look of the skin, in all its states.
class SkinElement : public WeakTarget {
 public:
  /// By ascending state; not empty.
  explicit SkinElement(std::vector<SkinStateEntry> entries) : entries_(std::move(entries)) {}
  SkinElement(const SkinElement&) = delete;
  SkinElement& operator=(const SkinElement&) = delete;
  ~SkinElement();

  /// A listener is told once however often it is added.
  void AddListener(SkinElementListener& listener) { listeners_.AddUnique(&listener); }
  void RemoveListener(SkinElementListener& listener) { listeners_.Remove(&listener); }

  /// The entry of the greatest state that lies within `state`.
  const SkinStateEntry& FindStateEntry(SkinStates state) const;
  Size GetSize(SkinStates state = {}) const { return FindStateEntry(state).size; }
  WidgetEdges GetMargin(SkinStates state = {}) const { return FindStateEntry(state).margin; }
  WidgetEdges GetPadding(SkinStates state = {}) const { return FindStateEntry(state).padding; }
  std::optional<CssColor> GetTextColor(SkinStates state = {}) const;
  /// The centre image, which is decoded.
  Image GetImage(SkinStates state = {}) const { return FindStateEntry(state).tiles[SkinStateEntry::kCenter]; }
  /// `hover_amount` is how far, in percent, the hover look has faded in.
  void Draw(PaintDevice& device, const Rect& rect, SkinStates state = {}, int hover_amount = 0) const;

 private:
  std::vector<SkinStateEntry> entries_;
  IterableVector<SkinElementListener> listeners_;
};

}  // namespace torvi
