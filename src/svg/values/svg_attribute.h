// The holder that an SVG attribute's value lives in on its element, and the typed readers over it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "document/attributes/attr_key.h"
#include "document/attributes/attr_value.h"
#include "svg/values/svg_geometry.h"
#include "svg/values/svg_value.h"
#include "svg/values/svg_value_classes.h"

namespace torvi {

class HtmlElement;
class SvgValueList;
class SvgPathValue;
class SvgPaintValue;

/// Which of a holder's values a reader wants.
enum class SvgValueRequest : int32_t {
  Effective = 0,  ///< What applies now: the animated or override value when active, else the base value.
  Base = 1,
  Animated = 2,
};

/// Which layers an effective read looks at.
enum class SvgLayerMode : int32_t {
  OverrideOnly = 0,     ///< Only an active override value.
  WithoutOverride = 1,  ///< Animated over base.
  All = 2,              ///< Override over animated over base.
};

/// The layers that animation puts over the base value.
enum class SvgLayer : int32_t {
  Animated = 2,  ///< The attribute animated as an attribute.
  Override = 3,  ///< A presentation attribute animated as a property.
};

/// One SVG attribute of an element: the value parsed from its text, the text itself when the value would print
/// differently, and what animation puts over it. The element's attribute owns it.
class SvgAttribute final : public AttrObject {
 public:
  explicit SvgAttribute(SvgValueRef base = nullptr);

  std::unique_ptr<AttrObject> Clone() const override;
  /// The text as written where it was kept, else the base value printed.
  WideString ToString() const override;

  /// Taken afresh from a global counter when made and whenever a layer value is stored, so readers notice changes.
  uint32_t serial() const { return serial_; }
  SvgValue* base() const { return base_.get(); }
  void SetBase(SvgValueRef value);

  /// Stores a layer's value, with a new serial.
  void SetLayerValue(SvgLayer layer, SvgValueRef value);
  void StartLayer(SvgLayer layer);
  void StopLayers();
  bool IsLayerActive(SvgLayer layer) const;

  SvgValue* GetValue(SvgValueRequest request = SvgValueRequest::Effective, SvgLayerMode mode = SvgLayerMode::All) const;
  bool HasValue(SvgValueRequest request, SvgLayerMode mode) const { return GetValue(request, mode) != nullptr; }
  /// Animated asks for the override value before the animated one; Effective for the override value only.
  SvgValue* GetLayerValue(SvgValueRequest request) const;
  void ClearDefaultFlag();

  void SetSourceText(WideView text);
  void ClearSourceText() { source_text_.reset(); }

 private:
  struct Layers {
    SvgValueRef animated;
    SvgValueRef override_value;
    bool animated_active = false;
    bool override_active = false;
  };
  void TakeNewSerial();

  uint32_t serial_ = 0;
  SvgValueRef base_;
  std::optional<NarrowString> source_text_;  ///< UTF-8.
  std::unique_ptr<Layers> layers_;
};

/// The holder of an attribute; null when the element has none (or stores the attribute otherwise).
SvgAttribute* SvgFindAttribute(const HtmlElement& element, AttrKey key);

/// The value of an attribute when it is of `kind` (or `kind` is Any) and no mere animation base; else `fallback`.
/// SVG_STATUS_NEGATIVE_VALUE, with the value, when its text did not parse.
Status SvgGetTypedValue(const HtmlElement& element, AttrKey key, SvgValueKind kind, SvgValue*& out,
                        SvgValue* fallback = nullptr, SvgValueRequest request = SvgValueRequest::Effective,
                        SvgLayerMode mode = SvgLayerMode::All);

/// The typed readers: the effective value of the class's kind, or null.
template <class T>
T* SvgGetValue(const HtmlElement& element, AttrKey key, Status* status = nullptr,
               SvgValueRequest request = SvgValueRequest::Effective) {
  SvgValue* value = nullptr;
  const Status result = SvgGetTypedValue(element, key, T::kKind, value, nullptr, request);
  if (status) *status = result;
  return static_cast<T*>(value);
}
std::optional<SvgLength> SvgGetLength(const HtmlElement& element, AttrKey key);
std::optional<float> SvgGetNumber(const HtmlElement& element, AttrKey key);
float SvgGetNumber(const HtmlElement& element, AttrKey key, float fallback);
/// The code when the attribute holds a keyword of `table`.
std::optional<int32_t> SvgGetKeyword(const HtmlElement& element, AttrKey key, SvgKeywords table);
int32_t SvgGetKeyword(const HtmlElement& element, AttrKey key, SvgKeywords table, int32_t fallback);
std::optional<SvgRect> SvgGetViewBox(const HtmlElement& element);
SvgAspectRatioValue* SvgGetAspectRatio(const HtmlElement& element);
/// The repeat count; neither a number nor indefinite when absent.
struct SvgRepeatCount {
  enum class Kind : int32_t { Indefinite = 0, Number = 1, Absent = 2 } kind = Kind::Absent;
  float number = 0;
};
SvgRepeatCount SvgGetRepeatCount(const HtmlElement& element);

/// A keyword of a presentation attribute, with whether animation placed it and whether it stands for inherit.
struct SvgKeywordReading {
  int32_t code = 0;
  bool animated = false;
  bool inherit = false;
};
std::optional<SvgKeywordReading> SvgGetDisplay(const HtmlElement& element);
/// The first keyword of the cursor list.
std::optional<SvgKeywordReading> SvgGetCursorKeyword(const HtmlElement& element);

/// xlink:href resolved against `document_url`, or as stored when `as_stored`; empty when absent.
Url SvgGetHref(const HtmlElement& element, const Url& document_url, bool as_stored = false);

/// The matrix of a transform attribute (list, single item or matrix); the identity when absent. patternTransform and
/// an animated gradientTransform combine with the animateTransform result.
SvgMatrix SvgGetTransformMatrix(const HtmlElement& element, AttrKey key,
                                SvgValueRequest request = SvgValueRequest::Effective);
/// The folded matrix of a transform list that holds ref(svg).
std::optional<SvgMatrix> SvgGetConstrainedTransform(const HtmlElement& element, AttrKey key);

/// Replaces the holder's base value, making the holder where there is none.
void SvgSetBaseValue(HtmlElement& element, AttrKey key, SvgValueRef value);
SvgAttribute& SvgCreateAttributeHolder(HtmlElement& element, AttrKey key, SvgValueRef value);
uint32_t SvgGetAttributeSerial(const HtmlElement& element, AttrKey key);
/// False when the element has no holder for the attribute.
bool SvgStopAttributeAnimation(const HtmlElement& element, AttrKey key);
bool SvgStartAttributeAnimation(const HtmlElement& element, AttrKey key, SvgValueRequest request);
/// The value animation writes into: the layer's value, made on first use (the override layer for a presentation
/// attribute animated as a property).
Status SvgGetAnimatedValueSlot(HtmlElement& element, AttrKey key, SvgValueRequest request, SvgValue*& out);
/// The base value and the animated one (the base value when nothing animates it); makes a holder when needed.
Status SvgGetBaseAndAnimated(HtmlElement& element, AttrKey key, SvgValue*& base, SvgValue*& animated);
void SvgClearAttributeDefaultFlag(const HtmlElement& element, AttrKey key);
/// A new empty value of the attribute's kind; STATUS_ERROR for an attribute without a value class.
Status SvgCreateAttributeValue(const HtmlElement& element, AttrKey key, SvgValueRef& out);

// The pseudo attributes that hold what animation computes, SvgAttrMarker to SvgAttrAdditive, are named beside the
// markup's names in document/names/svg_names.h.
/// On an element of a use's instance, the element it copies; and the flags of an element that receives an instance.
/// They are the engine's own, which markup never shows.
inline constexpr InternalAttr SvgAttrUseSource = InternalAttr::SvgUseSource;
inline constexpr InternalAttr SvgAttrUseFlags = InternalAttr::SvgUseFlags;

}  // namespace torvi
