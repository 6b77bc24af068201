/*
 * Stores an SVG attribute as a base value with optional animated and override layers, and decides
 * which of them a reader sees. The element-level functions find the holder by its key, and the
 * typed getters turn its value into plain lengths, numbers, keywords, matrices and the like,
 * giving nothing or a fallback when the value does not fit. For animation, SvgGetAnimatedValueSlot
 * supplies the layer value to write into, SvgStartAttributeAnimation makes that layer visible, and
 * SvgStopAttributeAnimation hides the layers but keeps their values. Base values made only for
 * animation carry a flag that hides them from ordinary reads.
 */
#include "svg/values/svg_attribute.h"

#include "document/html_element.h"
#include "svg/values/svg_attribute_tables.h"
#include "svg/values/svg_path.h"
#include "svg/values/svg_transform.h"
#include "svg/values/svg_value_list.h"

namespace torvi {
namespace {

// Shared by all holders and raised before use, so the first serial is 1 and a replaced holder gets
// a different number from the one before it. Zero is what SvgGetAttributeSerial returns for no
// holder.
uint32_t g_attribute_serial = 0;

}  // namespace

SvgAttribute::SvgAttribute(SvgValueRef base) : base_(std::move(base)) { TakeNewSerial(); }

void SvgAttribute::TakeNewSerial() { serial_ = ++g_attribute_serial; }

// The values are cloned rather than shared, so a change to the copy does not reach this holder.
// The constructor gives the copy its own serial.
std::unique_ptr<AttrObject> SvgAttribute::Clone() const {
  auto copy = std::make_unique<SvgAttribute>(base_ ? base_->Clone() : nullptr);
  if (layers_) {
    copy->layers_ = std::make_unique<Layers>();
    if (layers_->animated) copy->layers_->animated = layers_->animated->Clone();
    if (layers_->override_value) copy->layers_->override_value = layers_->override_value->Clone();
  }
  return copy;
}

WideString SvgAttribute::ToString() const {
  // Stored source text wins over printing the parsed value, so the text comes back as it was
  // written.
  if (source_text_) return FromUtf8(*source_text_);
  WideString text;
  if (base_) IgnoreStatus(base_->PrintWithInherit(text));
  return text;
}

void SvgAttribute::SetBase(SvgValueRef value) { base_ = std::move(value); }

// Storing a value does not show it: GetValue passes over the layer until StartLayer marks it
// active. The new serial lets a reader that remembers the old one notice the change.
void SvgAttribute::SetLayerValue(SvgLayer layer, SvgValueRef value) {
  if (!layers_) layers_ = std::make_unique<Layers>();
  (layer == SvgLayer::Animated ? layers_->animated : layers_->override_value) = std::move(value);
  TakeNewSerial();
}

// An active layer with no value makes GetValue return null instead of falling back to the base, so
// the layer's value should be set first.
void SvgAttribute::StartLayer(SvgLayer layer) {
  if (!layers_) layers_ = std::make_unique<Layers>();
  (layer == SvgLayer::Animated ? layers_->animated_active : layers_->override_active) = true;
}

// Only the marks are cleared. The values stay, and GetLayerValue can hand them out again to the
// next animation.
void SvgAttribute::StopLayers() {
  if (!layers_) return;
  layers_->animated_active = layers_->override_active = false;
}

bool SvgAttribute::IsLayerActive(SvgLayer layer) const {
  if (!layers_) return false;
  return layer == SvgLayer::Animated ? layers_->animated_active : layers_->override_active;
}

// With base 1, animated 2 and override 3, both layers active, an Effective request gives 3 in mode
// All, an Animated request gives 2 and a Base request gives 1. In mode OverrideOnly the request is
// ignored and the answer is the active override or null.
SvgValue* SvgAttribute::GetValue(SvgValueRequest request, SvgLayerMode mode) const {
  if (mode == SvgLayerMode::OverrideOnly)
    return layers_ && layers_->override_active ? layers_->override_value.get() : nullptr;
  switch (request) {
    case SvgValueRequest::Effective:
      if (!layers_) return base_.get();
      if (mode == SvgLayerMode::All && layers_->override_active) return layers_->override_value.get();
      if (layers_->animated_active) return layers_->animated.get();
      return base_.get();
    case SvgValueRequest::Base: return base_.get();
    case SvgValueRequest::Animated: return layers_ && layers_->animated_active ? layers_->animated.get() : nullptr;
  }
  return nullptr;
}

// Unlike GetValue this ignores the active marks, so a slot can be found and filled before its
// layer starts.
SvgValue* SvgAttribute::GetLayerValue(SvgValueRequest request) const {
  if (!layers_) return nullptr;
  switch (request) {
    case SvgValueRequest::Animated:
      return layers_->override_value ? layers_->override_value.get() : layers_->animated.get();
    case SvgValueRequest::Effective: return layers_->override_value.get();
    default: return layers_->animated.get();
  }
}

// SvgGetTypedValue treats a base with this flag as absent; clearing it makes the value readable
// like any other.
void SvgAttribute::ClearDefaultFlag() {
  if (base_) base_->SetFlag(SvgValueFlag::AnimationBase, false);
}

void SvgAttribute::SetSourceText(WideView text) { source_text_ = ToUtf8(text); }

// Element level.

SvgAttribute* SvgFindAttribute(const HtmlElement& element, AttrKey key) {
  return element.GetObjectAttr<SvgAttribute>(key);
}

Status SvgGetTypedValue(const HtmlElement& element, AttrKey key, SvgValueKind kind, SvgValue*& out, SvgValue* fallback,
                        SvgValueRequest request, SvgLayerMode mode) {
  // A missing value, one of the wrong kind and one made only for animation all leave the fallback
  // here with STATUS_OK, so the status alone does not tell whether a value was found.
  out = fallback;
  const SvgAttribute* holder = SvgFindAttribute(element, key);
  SvgValue* value = holder ? holder->GetValue(request, mode) : nullptr;
  if (!value || (kind != SvgValueKind::Any && value->kind() != kind) || value->HasFlag(SvgValueFlag::AnimationBase))
    return STATUS_OK;
  out = value;
  // A value with a parse error is still handed out, and only the status marks it. Callers that
  // cannot use such a value must check, as SvgGetViewBox does.
  return value->HasFlag(SvgValueFlag::ParseError) ? SVG_STATUS_NEGATIVE_VALUE : STATUS_OK;
}

std::optional<SvgLength> SvgGetLength(const HtmlElement& element, AttrKey key) {
  const auto* length = SvgGetValue<SvgLengthValue>(element, key);
  return length ? std::optional(length->length) : std::nullopt;
}

std::optional<float> SvgGetNumber(const HtmlElement& element, AttrKey key) {
  const auto* number = SvgGetValue<SvgNumberValue>(element, key);
  return number ? std::optional(number->value) : std::nullopt;
}

float SvgGetNumber(const HtmlElement& element, AttrKey key, float fallback) {
  return SvgGetNumber(element, key).value_or(fallback);
}

std::optional<int32_t> SvgGetKeyword(const HtmlElement& element, AttrKey key, SvgKeywords table) {
  const auto* keyword = SvgGetValue<SvgKeywordValue>(element, key);
  // A code has meaning only within its own table, so a keyword from another table counts as no
  // value.
  return keyword && keyword->table == table ? std::optional(keyword->code) : std::nullopt;
}

int32_t SvgGetKeyword(const HtmlElement& element, AttrKey key, SvgKeywords table, int32_t fallback) {
  return SvgGetKeyword(element, key, table).value_or(fallback);
}

std::optional<SvgRect> SvgGetViewBox(const HtmlElement& element) {
  Status status = STATUS_OK;
  const auto* box = SvgGetValue<SvgRectValue>(element, SvgAttr::ViewBox, &status);
  return box && IsOk(status) ? std::optional(box->rect) : std::nullopt;
}

SvgAspectRatioValue* SvgGetAspectRatio(const HtmlElement& element) {
  return SvgGetValue<SvgAspectRatioValue>(element, SvgAttr::PreserveAspectRatio);
}

SvgRepeatCount SvgGetRepeatCount(const HtmlElement& element) {
  const auto* count = SvgGetValue<SvgCountValue>(element, SvgAttr::RepeatCount);
  // A missing attribute gives the default SvgRepeatCount, while a value without a number means
  // indefinite.
  if (!count) return {};
  if (!count->has_number) return {SvgRepeatCount::Kind::Indefinite, 0};
  return {SvgRepeatCount::Kind::Number, count->number};
}

namespace {

std::optional<SvgKeywordReading> KeywordReading(const HtmlElement& element, AttrKey key, SvgKeywords table) {
  const auto* keyword = SvgGetValue<SvgKeywordValue>(element, key);
  // An inherit value passes whatever its table, so readers must look at the inherit mark before
  // they use the code.
  if (!keyword || (keyword->table != table && !keyword->HasFlag(SvgValueFlag::Inherit))) return std::nullopt;
  return SvgKeywordReading{keyword->code, keyword->HasFlag(SvgValueFlag::AnimationTarget),
                           keyword->HasFlag(SvgValueFlag::Inherit)};
}

}  // namespace

std::optional<SvgKeywordReading> SvgGetDisplay(const HtmlElement& element) {
  return KeywordReading(element, SvgAttr::Display, SvgKeywords::Display);
}

std::optional<SvgKeywordReading> SvgGetCursorKeyword(const HtmlElement& element) {
  const auto* list = SvgGetValue<SvgValueList>(element, SvgAttr::Cursor);
  if (!list || list->IsEmpty()) return std::nullopt;
  // A list that starts with something other than a keyword, such as a cursor image, gives no
  // reading, even if a keyword follows.
  const auto* first = list->ItemAs<SvgKeywordValue>(0);
  if (!first) return std::nullopt;
  // The animation mark is read from the list, because SvgGetAnimatedValueSlot sets it on the whole
  // value and not on its items.
  return SvgKeywordReading{first->code, list->HasFlag(SvgValueFlag::AnimationTarget), false};
}

Url SvgGetHref(const HtmlElement& element, const Url& document_url, bool as_stored) {
  auto* href = SvgGetValue<SvgUrlValue>(element, XLinkAttr::Href);
  if (!href) return {};
  return as_stored ? href->GetUrl() : href->GetResolvedUrl(document_url, &element);
}

namespace {

// Bounds the recursion of TransformMatrix into the animation attribute.
constexpr int kMaxTransformDepth = 4;

// Accepts the three forms that a transform may be stored in; a value of another kind gives a
// default SvgMatrix.
SvgMatrix MatrixOfValue(const SvgValue* value) {
  if (const auto* matrix = SvgValueAs<SvgMatrixValue>(value)) return matrix->matrix;
  if (const auto* list = SvgValueAs<SvgValueList>(value)) return list->FoldTransforms();
  if (const auto* transform = SvgValueAs<SvgTransformValue>(value)) return transform->ToMatrix();
  return {};
}

SvgMatrix TransformMatrix(const HtmlElement& element, AttrKey key, SvgValueRequest request, int depth) {
  SvgValue* value = nullptr;
  IgnoreStatus(SvgGetTypedValue(element, key, SvgValueKind::Any, value, nullptr, request));
  SvgMatrix matrix = MatrixOfValue(value);
  const bool pattern = key == SvgAttr::PatternTransform;
  // A gradient with no animation attribute keeps its own matrix, even when additive is 0.
  const bool gradient = key == SvgAttr::GradientTransform && SvgFindAttribute(element, SvgAttrTransformAnimation);
  if ((pattern || gradient) && depth < kMaxTransformDepth) {
    const SvgMatrix animation = TransformMatrix(element, SvgAttrTransformAnimation, request, depth + 1);
    // An element without the additive attribute counts as additive: its animation is multiplied
    // onto its own matrix. Zero makes the animation replace that matrix.
    if (element.GetNumberAttr(SvgAttrAdditive, 1) != 0) {
      matrix.MultiplyRight(animation);
    } else {
      matrix = animation;
    }
  }
  return matrix;
}

}  // namespace

SvgMatrix SvgGetTransformMatrix(const HtmlElement& element, AttrKey key, SvgValueRequest request) {
  return TransformMatrix(element, key, request, 0);
}

std::optional<SvgMatrix> SvgGetConstrainedTransform(const HtmlElement& element, AttrKey key) {
  const auto* list = SvgGetValue<SvgValueList>(element, key);
  if (!list || !list->IsConstrained()) return std::nullopt;
  return list->FoldTransforms();
}

SvgAttribute& SvgCreateAttributeHolder(HtmlElement& element, AttrKey key, SvgValueRef value) {
  auto holder = std::make_unique<SvgAttribute>(std::move(value));
  // The reference is taken before the pointer is moved away. The element owns the holder from then
  // on, so the reference lasts only until the attribute is replaced or removed.
  SvgAttribute& result = *holder;
  element.SetAttr(key, AttrValue::Object(std::move(holder)));
  return result;
}

void SvgSetBaseValue(HtmlElement& element, AttrKey key, SvgValueRef value) {
  // An existing holder is kept and only its base changes, so its animation layers survive.
  if (SvgAttribute* holder = SvgFindAttribute(element, key)) {
    holder->SetBase(std::move(value));
    return;
  }
  SvgCreateAttributeHolder(element, key, std::move(value));
}

uint32_t SvgGetAttributeSerial(const HtmlElement& element, AttrKey key) {
  const SvgAttribute* holder = SvgFindAttribute(element, key);
  return holder ? holder->serial() : 0;
}

bool SvgStopAttributeAnimation(const HtmlElement& element, AttrKey key) {
  SvgAttribute* holder = SvgFindAttribute(element, key);
  if (!holder) return false;
  holder->StopLayers();
  return true;
}

namespace {

/// Whether animation of the attribute goes into the override layer, where style reads presentation attributes.
bool AnimatesAsProperty(AttrKey key, SvgValueRequest request) {
  // The vocabulary is tested before the cast, since a code from another vocabulary is not an
  // SvgAttr.
  return request != SvgValueRequest::Base && key.vocabulary == NamespaceType::Svg &&
         SvgAttrIsPresentation(static_cast<SvgAttr>(key.code));
}

}  // namespace

bool SvgStartAttributeAnimation(const HtmlElement& element, AttrKey key, SvgValueRequest request) {
  SvgAttribute* holder = SvgFindAttribute(element, key);
  if (!holder) return false;
  // Chooses the layer by the same test as SvgGetAnimatedValueSlot, so both calls need the same key
  // and request. For a presentation attribute, filling the slot with Animated and starting with
  // Base would activate the other layer.
  holder->StartLayer(AnimatesAsProperty(key, request) ? SvgLayer::Override : SvgLayer::Animated);
  return true;
}

Status SvgCreateAttributeValue(const HtmlElement& element, AttrKey key, SvgValueRef& out) {
  const std::optional<SvgElementType> type = SvgElementTypeOf(element);
  const SvgValueKind kind = SvgAttrKindOf(type, key);
  // Any means that no particular kind is known for the attribute, so there is no default to build.
  if (kind == SvgValueKind::Any) return STATUS_ERROR;
  if (kind != SvgValueKind::List) return SvgValueCreateDefault(kind, out);
  const auto attr = static_cast<SvgAttr>(key.code);
  Ref<SvgValueList> list = SvgValueListCreateForAttribute(type, attr);
  // These lists begin with the value that SVG gives the missing attribute, 3 for order and 0 for
  // the others, so they have a first item from the start. Other lists get no item here.
  if (attr == SvgAttr::Order) {
    IgnoreStatus(list->Add(new SvgNumberValue(3)));
  } else if (attr == SvgAttr::Radius || attr == SvgAttr::StdDeviation || attr == SvgAttr::BaseFrequency) {
    IgnoreStatus(list->Add(new SvgNumberValue(0)));
  }
  out = list;
  return STATUS_OK;
}

Status SvgGetAnimatedValueSlot(HtmlElement& element, AttrKey key, SvgValueRequest request, SvgValue*& out) {
  out = nullptr;
  SvgAttribute* holder = SvgFindAttribute(element, key);
  // The new holder has no base, so ordinary reads still find nothing until the layer is started.
  // It stays on the element even if creating the value fails below.
  if (!holder) holder = &SvgCreateAttributeHolder(element, key, nullptr);
  if (SvgValue* layer = holder->GetLayerValue(request)) {
    out = layer;
    return STATUS_OK;
  }
  SvgValueRef value;
  RETURN_IF_ERROR(SvgCreateAttributeValue(element, key, value));
  const bool as_property = AnimatesAsProperty(key, request);
  if (as_property) value->SetFlag(SvgValueFlag::AnimationTarget);
  // Taken before the move, which hands over the reference but leaves the object in place. The
  // caller does not own it, and it lasts until the layer value is replaced.
  out = value.get();
  holder->SetLayerValue(as_property ? SvgLayer::Override : SvgLayer::Animated, std::move(value));
  return STATUS_OK;
}

Status SvgGetBaseAndAnimated(HtmlElement& element, AttrKey key, SvgValue*& base, SvgValue*& animated) {
  base = animated = nullptr;
  SvgAttribute* holder = SvgFindAttribute(element, key);
  if (holder) {
    // The caller gets the base itself and may change it, after which the stored text would no
    // longer match. ToString prints the value from now on.
    holder->ClearSourceText();
  } else {
    SvgValueRef value;
    RETURN_IF_ERROR(SvgCreateAttributeValue(element, key, value));
    // Keeps the invented base hidden from SvgGetTypedValue until SvgClearAttributeDefaultFlag is
    // called.
    value->SetFlag(SvgValueFlag::AnimationBase);
    holder = &SvgCreateAttributeHolder(element, key, std::move(value));
  }
  // This is null with STATUS_OK when the holder was made without a base, as
  // SvgGetAnimatedValueSlot makes it.
  base = holder->GetValue(SvgValueRequest::Base, SvgLayerMode::All);
  // Animation of transform is kept in an attribute of its own, so its effective value is read
  // there and not from a layer of this holder.
  if (key == SvgAttr::Transform) {
    const SvgAttribute* animation = SvgFindAttribute(element, SvgAttrTransformAnimation);
    animated = animation ? animation->GetValue(SvgValueRequest::Effective, SvgLayerMode::All) : nullptr;
  } else {
    animated = holder->GetValue(SvgValueRequest::Animated, SvgLayerMode::All);
  }
  // With no animated value both results are the same object, and a change through one shows in the
  // other.
  if (base && !animated) animated = base;
  return STATUS_OK;
}

void SvgClearAttributeDefaultFlag(const HtmlElement& element, AttrKey key) {
  if (SvgAttribute* holder = SvgFindAttribute(element, key)) holder->ClearDefaultFlag();
}

}  // namespace torvi
