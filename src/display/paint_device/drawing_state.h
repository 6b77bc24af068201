#pragma once

#include <cstdint>
#include <optional>

#include "platform/geometry.h"
#include "style/css_color.h"
#include "text/fonts/font_attributes.h"

namespace torvi {

/// The colour of the page in the preferences, which shows where nothing else is painted.
CssColor PageColor();

/// The pen of a document view: the translation that drawing adds to every coordinate, the colours, the font and the
/// spacing between characters. A paint device carries one; code that only sets the pen up takes this.
class DrawingState {
 public:
  /// What nested drawing may change and must put back.
  struct DrawState {
    Point translation;
    CssColor color = kCssBlack;
    int extra_spacing = 0;
    FontAttributes font;
  };

  Point GetTranslation() const { return state_.translation; }
  void SetTranslation(Point translation) { state_.translation = translation; }
  void Translate(Point by) { state_.translation = Rect::At(state_.translation, {}).Offset(by).Origin(); }
  void ClearTranslation() { state_.translation = {}; }
  DrawState GetDrawState() const { return state_; }
  /// Puts back the colour too, as SetColor would.
  void SetDrawState(const DrawState& state) {
    const CssColor color = state_.color;
    state_ = state;
    if (!TakesColors()) state_.color = color;
  }

  /// Ignored where the pen takes no colours, as a paint device does between its passes; every pass starts in black.
  void SetColor(CssColor color) {
    if (TakesColors()) state_.color = color;
  }
  /// Takes effect at any time.
  void SetColorRgb(uint8_t red, uint8_t green, uint8_t blue) { state_.color = {red, green, blue, 255}; }
  CssColor GetColor() const { return state_.color; }
  /// The colour of ClearRect; after a reset, the page colour of the preferences.
  void SetBackgroundColor(CssColor color) { background_color_ = color; }
  void ResetBackgroundColor() { background_color_.reset(); }
  CssColor GetBackgroundColor() const;

  void SetFont(int font_number) { state_.font.font_number = font_number; }
  void SetFontSize(int size) { state_.font.size = size; }
  void SetFontWeight(int weight) { state_.font.weight = weight; }
  void SetSmallCaps(bool small_caps) { state_.font.small_caps = small_caps; }
  void SetFontAttributes(const FontAttributes& attributes) { state_.font = attributes; }
  const FontAttributes& GetFontAttributes() const { return state_.font; }
  /// Added after every character.
  void SetExtraSpacing(int spacing) { state_.extra_spacing = spacing; }
  int GetExtraSpacing() const { return state_.extra_spacing; }

 protected:
  DrawingState() = default;
  ~DrawingState() = default;
  virtual bool TakesColors() const { return true; }

 private:
  DrawState state_;
  std::optional<CssColor> background_color_;
};

}  // namespace torvi
