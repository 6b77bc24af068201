/*
 * Gives a part of a widget one look out of several possible sources and answers its metrics and
 * drawing from it. The setters store their input, have Resolve pick the source again, and tell the
 * listener where the look may have changed. A skin element is only borrowed: this object listens
 * for its deletion, drops the pointer then, and looks the element up again when a metric or a
 * drawing next needs it.
 */
#include "widgets/skin/widget_skin_info.h"

#include <algorithm>

#include "display/paint_device.h"
#include "display/skin/skin_manager.h"

namespace torvi {
namespace {

constexpr std::string_view kDocumentIcon = "Window Document Icon";
constexpr int kSmallestIconSide = 16;
constexpr WidgetEdges kDefaultPadding{2, 2, 2, 2};

}  // namespace

WidgetSkinInfo::WidgetSkinInfo(bool allow_fallback) : allow_fallback_(allow_fallback) { Reset(); }

WidgetSkinInfo::~WidgetSkinInfo() { Release(); }

// Neither resolves nor notifies: names, images, the source and a held element stay as they are.
void WidgetSkinInfo::Reset() {
  listener_ = nullptr;
  state_ = {};
  hover_value_ = 0;
  variant_ = {};
  limit_to_icon_ = false;
  background_placement_ = {};
  skins_ = nullptr;
}

// May be null when no manager was set and no global one exists, so callers check.
SkinManager* WidgetSkinInfo::Skins() const { return skins_ ? skins_ : SkinManager::TryGet(); }

void WidgetSkinInfo::SetSkinManager(SkinManager* skins) {
  if (skins == skins_) return;
  skins_ = skins;
  // A look that comes from an image does not depend on the manager.
  if (source_ == SkinSource::Name || source_ == SkinSource::FallbackName) Resolve();
}

void WidgetSkinInfo::Notify() {
  if (listener_) listener_->OnSkinInfoChanged(*this);
}

void WidgetSkinInfo::Release() {
  // Must come before the pointer is dropped, or the element would keep a listener that may no
  // longer exist.
  if (element_) element_->RemoveListener(*this);
  element_ = nullptr;
}

// Expects no element to be held; Resolve releases the old one first.
void WidgetSkinInfo::Hold(SkinElement* element) {
  element_ = element;
  element_->AddListener(*this);
}

void WidgetSkinInfo::Resolve() {
  Release();
  source_ = SkinSource::None;
  // The order is the precedence: background image, image, name, second name. The second name is
  // tried only when the first is not empty and finds nothing. If nothing matches, the source stays
  // None.
  if (!background_image_.IsEmpty()) {
    source_ = SkinSource::BackgroundImage;
  } else if (!image_.IsEmpty()) {
    source_ = SkinSource::Image;
  } else if (SkinManager* skins = Skins(); skins && !name_.empty()) {
    if (SkinElement* element = skins->GetSkinElement(name_, Layer(), variant_)) {
      Hold(element);
      source_ = SkinSource::Name;
    } else if (SkinElement* fallback = skins->GetSkinElement(fallback_name_, Layer(), variant_)) {
      Hold(fallback);
      source_ = SkinSource::FallbackName;
    }
  }
}

bool WidgetSkinInfo::EnsureElement() {
  if (element_) return true;
  // A source by name without an element means that the element was deleted since. If the new
  // lookup fails, the source becomes None and later calls stop here without searching.
  if (source_ != SkinSource::Name && source_ != SkinSource::FallbackName) return false;
  Resolve();
  return element_ != nullptr;
}

void WidgetSkinInfo::OnElementDeleted(SkinElement& element) {
  // The source is left alone, as it tells EnsureElement to look again.
  if (&element == element_) element_ = nullptr;
}

const SkinElement* WidgetSkinInfo::GetElement() { return EnsureElement() ? element_ : nullptr; }

void WidgetSkinInfo::SetSkin(std::string_view name, std::string_view fallback_name) {
  if (name == name_ && fallback_name == fallback_name_) return;
  // Only the explicit image is dropped; a background image stays and still wins in Resolve.
  image_ = {};
  name_ = name;
  fallback_name_ = fallback_name;
  Resolve();
  if (HasLook()) Notify();
}

void WidgetSkinInfo::SetType(SkinDirection type) {
  if (type == variant_.direction) return;
  variant_.direction = type;
  Resolve();
  // An explicit image is drawn the same in every variant, so there is nothing to repaint.
  if (source_ != SkinSource::Image) Notify();
}

void WidgetSkinInfo::SetSize(bool large) {
  if (large == variant_.large) return;
  variant_.large = large;
  Resolve();
  if (source_ != SkinSource::Image) Notify();
}

void WidgetSkinInfo::SetImage(const Image& image, bool force) {
  // A forced empty image clears the look, even when none was held.
  if (image.IsEmpty() ? !force : image == image_) return;
  // The other sources are emptied, since a background image would win over the new image and a
  // name would take the place of a forced empty one.
  name_.clear();
  fallback_name_.clear();
  background_image_ = {};
  image_ = image;
  Resolve();
  Notify();
}

void WidgetSkinInfo::SetBackgroundImage(const Image& image, Point placement) {
  if (image == background_image_ && placement == background_placement_) return;
  // The names and the explicit image are kept, so setting an empty background image later brings
  // them back.
  background_image_ = image;
  background_placement_ = placement;
  Resolve();
  Notify();
}

void WidgetSkinInfo::SetState(SkinStates bits, SkinStates mask, int hover_value) {
  SkinStates state = state_;
  // With state 0110, mask 0011 and bits 0001, clearing leaves 0100 and the result is 0101.
  state.Clear(mask);
  state |= bits & mask;
  if (state == state_ && hover_value == hover_value_) return;
  state_ = state;
  hover_value_ = hover_value;
  Notify();
}

// The view points into this object's own strings, so it must not outlive the next change of name
// or image.
std::string_view WidgetSkinInfo::GetSkinName() const {
  if (source_ == SkinSource::Name) return name_;
  if (source_ == SkinSource::FallbackName) return fallback_name_;
  return {};
}

Size WidgetSkinInfo::GetSize() {
  switch (source_) {
    case SkinSource::Name:
    case SkinSource::FallbackName: return EnsureElement() ? element_->GetSize(state_) : Size();
    case SkinSource::Image: return image_.GetSize();
    case SkinSource::BackgroundImage: return background_image_.GetSize();
    case SkinSource::None: break;
  }
  return {};
}

Size WidgetSkinInfo::GetSizeWithIcon() {
  Size size = GetSize();
  if (!limit_to_icon_) return size;
  SkinManager* const skins = Skins();
  const SkinElement* const icon = skins ? skins->GetSkinElement(kDocumentIcon, Layer(), variant_) : nullptr;
  // Without the icon the limit is zero and the result is 16 by 16. With an icon of 32, a side of
  // 48 becomes 32 and one of 10 becomes 16.
  const Size limit = icon ? icon->GetSize(state_) : Size();
  size.width = std::max(std::min(size.width, limit.width), kSmallestIconSide);
  size.height = std::max(std::min(size.height, limit.height), kSmallestIconSide);
  return size;
}

// GetElement comes first because it may replace element_, which is read only after it succeeds;
// the getters below rely on the same order.
WidgetEdges WidgetSkinInfo::GetMargin() { return GetElement() ? element_->GetMargin(state_) : WidgetEdges(); }

WidgetEdges WidgetSkinInfo::GetPadding() { return GetElement() ? element_->GetPadding(state_) : kDefaultPadding; }

std::optional<int> WidgetSkinInfo::GetButtonTextPadding() {
  return GetElement() ? element_->FindStateEntry(state_).button_text_padding : std::nullopt;
}

std::optional<int> WidgetSkinInfo::GetTextBold() {
  return GetElement() ? element_->FindStateEntry(state_).text_bold : std::nullopt;
}

std::optional<int> WidgetSkinInfo::GetTextUnderline() {
  return GetElement() ? element_->FindStateEntry(state_).text_underline : std::nullopt;
}

std::optional<CssColor> WidgetSkinInfo::GetTextColor() {
  return GetElement() ? element_->GetTextColor(state_) : std::nullopt;
}

Rect FitSize(Size size, const Rect& rect, bool center_horizontally, bool center_vertically) {
  // Width is fitted first, then height, and nothing is enlarged: 200 by 100 in 50 by 20 becomes 50
  // by 25, then 40 by 20. Centred horizontally, it starts 5 from the left.
  if (size.width > rect.width && size.width > 0) size = {rect.width, size.height * rect.width / size.width};
  if (size.height > rect.height && size.height > 0) size = {size.width * rect.height / size.height, rect.height};
  size = {std::max(size.width, 0), std::max(size.height, 0)};
  return {center_horizontally ? rect.x + (rect.width - size.width) / 2 : rect.x,
          center_vertically ? rect.y + (rect.height - size.height) / 2 : rect.y, size.width, size.height};
}

// The state and hover value matter only to a skin element; an image is stretched over the
// rectangle and a background image tiled in it.
void WidgetSkinInfo::Draw(PaintDevice& device, const Rect& rect, SkinStates state, int hover_value) {
  switch (source_) {
    case SkinSource::Name:
    case SkinSource::FallbackName:
      if (EnsureElement()) element_->Draw(device, rect, state, hover_value);
      return;
    case SkinSource::Image: return device.DrawImageScaled(image_, Rect::At({}, image_.GetSize()), rect, {});
    case SkinSource::BackgroundImage:
      return device.DrawBackgroundTiled({.image = background_image_, .area = rect, .offset = background_placement_});
    case SkinSource::None: return;
  }
}

void WidgetSkinInfo::CopyFrom(const WidgetSkinInfo& other) {
  if (!other.background_image_.IsEmpty())
    return SetBackgroundImage(other.background_image_, other.background_placement_);
  if (!other.image_.IsEmpty()) return SetImage(other.image_, true);
  // This is the name that was found, so the other's second name becomes the first name here.
  SetSkin(other.GetSkinName());
}

}  // namespace torvi
