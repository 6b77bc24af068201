#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "display/skin/skin_element.h"
#include "display/skin/skin_state.h"
#include "display/skin/widget_edges.h"
#include "images/image.h"
#include "style/css_color.h"

namespace torvi {

class PaintDevice;
class SkinManager;
class WidgetSkinInfo;

/// `size` scaled down to fit `rect` keeping its proportions, centred on the axes asked for and else at the
/// rectangle's corner.
Rect FitSize(Size size, const Rect& rect, bool center_horizontally, bool center_vertically);

/// Told whenever a skin info's look changes, so that its owner repaints.
class WidgetSkinInfoListener {
 public:
  virtual void OnSkinInfoChanged(WidgetSkinInfo& info) = 0;

 protected:
  ~WidgetSkinInfoListener() = default;
};

/// Where a skin info's look comes from.
enum class SkinSource { None, Name, FallbackName, Image, BackgroundImage };

/// One look of a part of a widget: a skin element found by name or by a second name, an explicit image, or a
/// background image at a placement. It keeps the part's skin state and hover value, answers the look's metrics and
/// draws it.
class WidgetSkinInfo final : public SkinElementListener {
 public:
  /// With `allow_fallback`, an element that the user's skin lacks comes from the standard skin when the user's skin
  /// allows that for foreground elements.
  explicit WidgetSkinInfo(bool allow_fallback);
  ~WidgetSkinInfo();
  WidgetSkinInfo(const WidgetSkinInfo&) = delete;
  WidgetSkinInfo& operator=(const WidgetSkinInfo&) = delete;

  /// No listener, no state, the plain variant and the global skin manager; the look stays.
  void Reset();
  void SetListener(WidgetSkinInfoListener* listener) { listener_ = listener; }
  /// Null is the global manager.
  void SetSkinManager(SkinManager* skins);

  /// Looks the element up again, keeping the type and size. An empty name is no look.
  void SetSkin(std::string_view name, std::string_view fallback_name = {});
  void SetType(SkinDirection type);
  void SetSize(bool large);
  SkinVariant GetVariant() const { return variant_; }
  /// Replaces any element. An empty image clears the look only when forced.
  void SetImage(const Image& image, bool force = false);
  /// Wins over an explicit image; `placement` is the point of the image that lies at the drawn area's corner.
  void SetBackgroundImage(const Image& image, Point placement = {});
  /// Limits the natural size to that of the document icon, as window icons are.
  void SetLimitToIcon(bool limit) { limit_to_icon_ = limit; }

  /// The bits of `mask` take their values from `bits`; the others stay.
  void SetState(SkinStates bits, SkinStates mask, int hover_value);
  SkinStates GetState() const { return state_; }
  int GetHoverValue() const { return hover_value_; }

  bool HasLook() const { return source_ != SkinSource::None; }
  SkinSource GetSource() const { return source_; }
  /// The name by which the element was found; empty without one.
  std::string_view GetSkinName() const;
  /// Null without an element; looks it up again when a skin change took it away. Not to be kept.
  const SkinElement* GetElement();

  Size GetSize();
  Size GetSizeWithIcon();
  /// Of the element in the current state; nothing without one.
  WidgetEdges GetMargin();
  /// Of the element in the current state; two on each side without one.
  WidgetEdges GetPadding();
  /// Unset when the element gives none.
  std::optional<int> GetButtonTextPadding();
  std::optional<int> GetTextBold();
  std::optional<int> GetTextUnderline();
  std::optional<CssColor> GetTextColor();
  Rect ShrinkByMargin(const Rect& rect) { return GetMargin().Inside(rect); }
  Rect ShrinkByPadding(const Rect& rect) { return GetPadding().Inside(rect); }
  /// FitSize of the natural size.
  Rect FitRect(const Rect& rect, bool center_horizontally, bool center_vertically) {
    return FitSize(GetSizeWithIcon(), rect, center_horizontally, center_vertically);
  }

  void Draw(PaintDevice& device, const Rect& rect) { Draw(device, rect, state_, hover_value_); }
  /// In another state than the info's own, which stays.
  void Draw(PaintDevice& device, const Rect& rect, SkinStates state, int hover_value);
  void DrawNatural(PaintDevice& device, Point at) { Draw(device, Rect::At(at, GetSizeWithIcon())); }
  /// Takes the other's background image, else its image, else its name, keeping this one's type and size.
  void CopyFrom(const WidgetSkinInfo& other);

  bool EnsureElement();
  void OnElementDeleted(SkinElement& element) override;

 private:
  SkinManager* Skins() const;
  SkinLayer Layer() const { return allow_fallback_ ? SkinLayer::Foreground : SkinLayer::Background; }
  void Resolve();
  void Release();
  void Hold(SkinElement* element);
  void Notify();

  std::string name_;
  std::string fallback_name_;
  SkinElement* element_ = nullptr;
  Image image_;
  Image background_image_;
  WidgetSkinInfoListener* listener_ = nullptr;
  SkinManager* skins_ = nullptr;
  SkinStates state_;
  int hover_value_ = 0;
  Point background_placement_;
  bool allow_fallback_;
  bool limit_to_icon_ = false;
  SkinSource source_ = SkinSource::None;
  SkinVariant variant_;
};

}  // namespace torvi
