#include "svg/animation/svg_document_timeline.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "browsing/frames_document.h"
#include "document/access_keys.h"
#include "document/attributes/html_attr_entry.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/names/markup_names.h"
#include "document/tree/element_range.h"
#include "foundation/time/clock.h"
#include "prefs/collections/doc_prefs.h"
#include "style/css_property.h"
#include "style/layout_cascade_entry.h"
#include "style/layout_properties.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_element_context.h"
#include "svg/render/svg_image_element.h"
#include "svg/render/svg_use_instance.h"
#include "svg/svg_document_manager.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_attribute_tables.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_value_classes.h"
#include "svg/values/svg_value_list.h"
#include "svg/values/svg_viewport.h"

namespace torvi {
namespace {

using enum SvgElementType;

std::optional<SvgTime> g_forced_time;

bool IsAnimationElement(const HtmlElement& element) {
  return element.IsAnyOf(Set, Animate, AnimateColor, AnimateMotion, AnimateTransform);
}

/// What has an interval of its own: the animations, the animation element that shows another drawing, and discard.
bool IsTimedElement(const HtmlElement& element) {
  return IsAnimationElement(element) || element.IsAnyOf(Animation, Discard);
}

std::optional<SvgAnimationElement> AnimationElementOf(const HtmlElement& element) {
  if (element.IsMatchingType(Set)) return SvgAnimationElement::Set;
  if (element.IsMatchingType(Animate)) return SvgAnimationElement::Animate;
  if (element.IsMatchingType(AnimateColor)) return SvgAnimationElement::AnimateColor;
  if (element.IsMatchingType(AnimateMotion)) return SvgAnimationElement::AnimateMotion;
  if (element.IsMatchingType(AnimateTransform)) return SvgAnimationElement::AnimateTransform;
  return std::nullopt;
}

/// A time attribute that read completely, else the fallback.
SvgTime TimeAttr(const HtmlElement& element, AttrKey key, SvgTime fallback) {
  Status status = STATUS_OK;
  const auto* time = SvgGetValue<SvgTimeValue>(element, key, &status);
  return time && IsOk(status) ? time->time : fallback;
}

template <class T>
T* ValidValue(const HtmlElement& element, AttrKey key) {
  Status status = STATUS_OK;
  T* value = SvgGetValue<T>(element, key, &status);
  return IsOk(status) ? value : nullptr;
}

HtmlElement* ReferencedElement(const HtmlElement& element) {
  const auto* href = SvgGetValue<SvgUrlValue>(element, XLinkAttr::Href);
  if (!href || !href->text.starts_with(u'#')) return nullptr;
  LogicalDocument* document = element.GetRootDocument();
  return document ? document->GetElementById(WideView(href->text).substr(1)) : nullptr;
}

bool IsColorAttribute(AttrKey key) {
  for (SvgAttr attr : {SvgAttr::Fill, SvgAttr::Color, SvgAttr::Stroke, SvgAttr::StopColor, SvgAttr::FloodColor,
                       SvgAttr::SolidColor, SvgAttr::ViewportFill, SvgAttr::LightingColor})
    if (key == attr) return true;
  return false;
}

}  // namespace

void SvgSetForcedAnimationTime(std::optional<SvgTime> time) { g_forced_time = time; }
std::optional<SvgTime> SvgGetForcedAnimationTime() { return g_forced_time; }

namespace {

/// A discard acts once, when it begins: it has no end, no duration of its own and no repeats, and it begins at 0
/// unless its begin is one value that can say when.
void SetDiscardTiming(SvgTimedElementInfo& info) {
  info.end = nullptr;
  info.simple_duration = info.max = SvgTimeIndefinite;
  info.min = 0;
  info.repeat_duration = SvgTimeUnresolved;
  info.repeat_count = {};
  info.restart = SvgRestart::Never;
  const auto* only =
      info.begin && info.begin->Count() == 1 ? SvgValueAs<SvgTimingEntry>(info.begin->items()[0].get()) : nullptr;
  if (!only || only->type == SvgTimingType::Repeat) {
    info.begin = nullptr;
    info.begin_at_zero = true;
  }
}

}  // namespace

Status SvgReadTimedElementInfo(const HtmlElement& element, SvgTimedElementInfo& out) {
  if (!IsTimedElement(element)) return STATUS_ERROR;
  out = {};
  out.begin = ValidValue<SvgValueList>(element, SvgAttr::Begin);
  out.begin_at_zero = !out.begin || out.begin->IsEmpty();
  out.end = ValidValue<SvgValueList>(element, SvgAttr::End);
  const SvgTime dur = TimeAttr(element, SvgAttr::Dur, SvgTimeIndefinite);
  out.simple_duration = dur > 0 ? dur : SvgTimeIndefinite;
  out.min = std::max<SvgTime>(TimeAttr(element, SvgAttr::Min, 0), 0);
  out.max = TimeAttr(element, SvgAttr::Max, SvgTimeIndefinite);
  if (out.max <= 0) out.max = SvgTimeIndefinite;
  if (SvgTimeIsResolved(out.max) && out.min > out.max) out.min = 0, out.max = SvgTimeIndefinite;
  out.repeat_duration = TimeAttr(element, SvgAttr::RepeatDur, SvgTimeUnresolved);
  out.repeat_count = SvgGetRepeatCount(element);
  if (out.repeat_count.kind == SvgRepeatCount::Kind::Number && !(out.repeat_count.number >= 0)) out.repeat_count = {};
  out.restart = static_cast<SvgRestart>(SvgGetKeyword(element, SvgAttr::Restart, SvgKeywords::Restart, 0));
  if (element.IsMatchingType(Discard)) SetDiscardTiming(out);
  return STATUS_OK;
}

namespace {

/// Attributes of the SVG vocabulary that no animation changes.
constexpr SvgAttr kNeverAnimated[] = {SvgAttr::K,
                                      SvgAttr::G1,
                                      SvgAttr::G2,
                                      SvgAttr::U1,
                                      SvgAttr::U2,
                                      SvgAttr::Name,
                                      SvgAttr::Bbox,
                                      SvgAttr::Lang,
                                      SvgAttr::Style,
                                      SvgAttr::Stemv,
                                      SvgAttr::Stemh,
                                      SvgAttr::Onend,
                                      SvgAttr::Ascent,
                                      SvgAttr::Widths,
                                      SvgAttr::Onload,
                                      SvgAttr::Onzoom,
                                      SvgAttr::Onclick,
                                      SvgAttr::Onabort,
                                      SvgAttr::Onerror,
                                      SvgAttr::Onbegin,
                                      SvgAttr::Version,
                                      SvgAttr::Descent,
                                      SvgAttr::Hanging,
                                      SvgAttr::Unicode,
                                      SvgAttr::Onrepeat,
                                      SvgAttr::Onresize,
                                      SvgAttr::Onscroll,
                                      SvgAttr::Onunload,
                                      SvgAttr::XHeight,
                                      SvgAttr::Panose1,
                                      SvgAttr::Direction,
                                      SvgAttr::Onmouseup,
                                      SvgAttr::Onfocusin,
                                      SvgAttr::ViewTarget,
                                      SvgAttr::ZoomAndPan,
                                      SvgAttr::Onfocusout,
                                      SvgAttr::Onactivate,
                                      SvgAttr::Onmouseout,
                                      SvgAttr::CapHeight,
                                      SvgAttr::Alphabetic,
                                      SvgAttr::GlyphName,
                                      SvgAttr::BaseProfile,
                                      SvgAttr::Onmousedown,
                                      SvgAttr::Onmouseover,
                                      SvgAttr::Onmousemove,
                                      SvgAttr::ArabicForm,
                                      SvgAttr::HorizAdvX,
                                      SvgAttr::Ideographic,
                                      SvgAttr::WritingMode,
                                      SvgAttr::UnicodeBidi,
                                      SvgAttr::Mathematical,
                                      SvgAttr::UnitsPerEm,
                                      SvgAttr::SnapshotTime,
                                      SvgAttr::UnicodeRange,
                                      SvgAttr::AccentHeight,
                                      SvgAttr::FocusHighlight,
                                      SvgAttr::HorizOriginX,
                                      SvgAttr::OverlinePosition,
                                      SvgAttr::ContentScriptType,
                                      SvgAttr::EnableBackground,
                                      SvgAttr::UnderlinePosition,
                                      SvgAttr::OverlineThickness,
                                      SvgAttr::UnderlineThickness,
                                      SvgAttr::StrikethroughPosition,
                                      SvgAttr::StrikethroughThickness,
                                      SvgAttr::GlyphOrientationVertical,
                                      SvgAttr::GlyphOrientationHorizontal};

}  // namespace

bool SvgIsAnimatable(const HtmlElement& target, AttrKey key) {
  if (key.vocabulary == NamespaceType::Xlink)
    return key == XLinkAttr::Href && !target.IsAnyOf(Mpath, AltGlyph, Discard);
  if (key.vocabulary != NamespaceType::Svg) return true;
  const auto attr = static_cast<SvgAttr>(key.code);
  if (std::ranges::find(kNeverAnimated, attr) != std::end(kNeverAnimated)) return false;
  if (target.IsMatchingType(FontFace) &&
      (attr == SvgAttr::Slope || attr == SvgAttr::FontSize || attr == SvgAttr::FontStyle ||
       attr == SvgAttr::FontFamily || attr == SvgAttr::FontWeight || attr == SvgAttr::FontVariant ||
       attr == SvgAttr::FontStretch))
    return false;
  if (attr == SvgAttr::D && !target.IsMatchingType(Path)) return false;
  if (attr == SvgAttr::Type && target.IsAnyOf(Style, Script)) return false;
  return true;
}

Status SvgReadAnimationInfo(HtmlElement& element, SvgAnimationInfo& out) {
  const std::optional<SvgAnimationElement> kind = AnimationElementOf(element);
  if (!kind) return STATUS_ERROR;
  out = {};
  out.element = *kind;
  HtmlElement* target = ReferencedElement(element);
  if (!target && !SvgGetValue<SvgUrlValue>(element, XLinkAttr::Href)) target = element.parent();
  if (!target || !target->IsSvg() || IsAnimationElement(*target)) return SVG_STATUS_INVALID_ANIMATION;
  out.target = target;

  out.from = SvgGetValue<SvgStringValue>(element, SvgAttr::From);
  out.to = SvgGetValue<SvgStringValue>(element, SvgAttr::To);
  out.by = SvgGetValue<SvgStringValue>(element, SvgAttr::By);
  out.values = ValidValue<SvgValueList>(element, SvgAttr::Values);
  if (out.values && out.values->IsEmpty()) out.values = nullptr;
  out.fill = static_cast<SvgAnimationFill>(SvgGetKeyword(element, SvgAttr::Fill, SvgKeywords::AnimationFill, 1));
  out.key_times = ValidValue<SvgValueList>(element, SvgAttr::KeyTimes);
  out.key_splines = ValidValue<SvgValueList>(element, SvgAttr::KeySplines);
  out.additive_sum = SvgGetKeyword(element, SvgAttr::Additive, SvgKeywords::Additive, 0) == 1;
  out.accumulate_sum = SvgGetKeyword(element, SvgAttr::Accumulate, SvgKeywords::Accumulate, 0) == 1;
  const SvgCalcMode default_mode =
      *kind == SvgAnimationElement::AnimateMotion ? SvgCalcMode::Paced : SvgCalcMode::Linear;
  out.calc_mode = static_cast<SvgCalcMode>(
      SvgGetKeyword(element, SvgAttr::CalcMode, SvgKeywords::CalcMode, static_cast<int32_t>(default_mode)));

  if (*kind == SvgAnimationElement::AnimateMotion) {
    out.attribute = out.named_attribute = SvgAttrMotion;
    out.rotate = SvgGetValue<SvgRotateValue>(element, SvgAttr::Rotate);
    out.key_points = ValidValue<SvgValueList>(element, SvgAttr::KeyPoints);
    for (HtmlElement* child = element.first_child(); child; child = child->next()) {
      if (!child->IsMatchingType(Mpath)) continue;
      HtmlElement* path = ReferencedElement(*child);
      if (!path) return SVG_STATUS_INVALID_ANIMATION;
      out.path = ValidValue<SvgPathValue>(*path, SvgAttr::D);
      out.path_length = SvgGetNumber(*path, SvgAttr::PathLength, -1);
      return STATUS_OK;
    }
    out.path = ValidValue<SvgPathValue>(element, SvgAttr::Path);
    return STATUS_OK;
  }

  const auto* name = SvgGetValue<SvgStringValue>(element, SvgAttr::AttributeName);
  if (!name) return STATUS_ERROR;
  const std::optional<AttrKey> key = SvgAttrCodeFromQualifiedName(*target, name->text);
  if (!key || key->IsNamed() || !SvgIsAnimatable(*target, *key)) return SVG_STATUS_INVALID_ANIMATION;
  const int32_t attribute_type = SvgGetKeyword(element, SvgAttr::AttributeType, SvgKeywords::AttributeType, 2);
  if (attribute_type == 0 && key->vocabulary == NamespaceType::Svg &&
      !SvgAttrIsPresentation(static_cast<SvgAttr>(key->code)))
    return SVG_STATUS_INVALID_ANIMATION;
  out.attribute = out.named_attribute = *key;
  if (*kind == SvgAnimationElement::AnimateTransform) {
    if (*key != SvgAttr::Transform && *key != SvgAttr::PatternTransform && *key != SvgAttr::GradientTransform)
      return SVG_STATUS_INVALID_ANIMATION;
    out.transform_type = static_cast<SvgTransformType>(SvgGetKeyword(
        element, SvgAttr::Type, SvgKeywords::TransformType, static_cast<int32_t>(SvgTransformType::Translate)));
    out.attribute = SvgAttrTransformAnimation;
  }
  if (*kind == SvgAnimationElement::AnimateColor && !IsColorAttribute(*key)) return SVG_STATUS_INVALID_ANIMATION;
  return STATUS_OK;
}

namespace {

/// One animation element while the document is brought to a time.
struct Timed {
  HtmlElement* element = nullptr;
  SvgTimedElementInfo timing;
  SvgTimingState state;
  SvgAnimationInfo animation;
  bool valid = false;
};

template <class Each>
void ForEachEntry(const SvgValueList* list, Each each) {
  if (!list) return;
  for (const SvgValueRef& item : list->items())
    if (auto* entry = SvgValueAs<SvgTimingEntry>(item.get())) each(*entry);
}

/// The times that beginElement and endElement gave, kept with the element since its state is made afresh.
void GiveScriptTimes(const HtmlElement& element, SvgTimingState& state) {
  const SvgElementContext* context = SvgElementContext::Get(element);
  const SvgElementContext::ScriptTimes* times = context ? context->script_times() : nullptr;
  if (!times) return;
  for (size_t i = 0; i < times->begins.Count(); ++i) SvgTimingBeginAt(state, times->begins[i], 0);
  for (size_t i = 0; i < times->ends.Count(); ++i) SvgTimingEndAt(state, times->ends[i], 0);
}

void CollectTimed(HtmlElement& root, std::vector<std::unique_ptr<Timed>>& out) {
  for (HtmlElement& node : Subtree(root)) {
    if (!node.IsSvg() || !IsTimedElement(node)) continue;
    auto timed = std::make_unique<Timed>();
    timed->element = &node;
    if (IsError(SvgReadTimedElementInfo(node, timed->timing))) continue;
    GiveScriptTimes(node, timed->state);
    timed->valid = IsOk(SvgReadAnimationInfo(node, timed->animation));
    out.push_back(std::move(timed));
  }
}

/// Binds syncbase and repeat values to the elements they name; instance times start afresh.
void BindReferences(std::vector<std::unique_ptr<Timed>>& timed) {
  std::map<const HtmlElement*, Timed*> by_element;
  for (const auto& item : timed) by_element[item->element] = item.get();
  for (size_t i = 0; i < timed.size(); ++i) {
    Timed& owner = *timed[i];
    const auto bind = [&](SvgTimingEntry& entry) {
      // Syncbase and repeat times follow from the other elements' intervals, found again on every pass; event
      // times stay, since the events that made them are not repeated.
      if (entry.type != SvgTimingType::Syncbase && entry.type != SvgTimingType::Repeat) return;
      entry.instance_times.Clear();
      Timed* base = nullptr;
      if (entry.element_id == u"prev") {
        base = i > 0 ? timed[i - 1].get() : nullptr;
      } else if (LogicalDocument* document = owner.element->GetRootDocument()) {
        const auto found = by_element.find(document->GetElementById(entry.element_id));
        base = found == by_element.end() ? nullptr : found->second;
      }
      if (base) SvgBindTimingValue(entry, owner.state, base->state);
    };
    ForEachEntry(owner.timing.begin, bind);
    ForEachEntry(owner.timing.end, bind);
  }
}

/// A begin, end or repeat of a timed element, which the element then hears as an event.
struct TimingEvent {
  SvgTime time;
  HtmlElement* element;
  DomEventType type;
  bool operator==(const TimingEvent&) const = default;
};

/// Keeps what one element's updates report after the time up to which events went out already. An update can be
/// run again for the same step, so each event is kept once.
class TimingEventRecorder final : public SvgTimingListener {
 public:
  using Sent = std::vector<SvgDocumentContext::SentTimingEvent>;
  TimingEventRecorder(HtmlElement& element, SvgTime heard_until, const Sent& told_at_heard_until,
                      std::vector<TimingEvent>& out)
      : element_(element), heard_until_(heard_until), told_at_heard_until_(told_at_heard_until), out_(out) {}

  void OnBegin(SvgTime time) override { Add(time, DomEventType::BeginEvent); }
  void OnEnd(SvgTime time) override { Add(time, DomEventType::EndEvent); }
  void OnRepeat(int64_t, SvgTime time) override { Add(time, DomEventType::RepeatEvent); }

 private:
  void Add(SvgTime time, DomEventType type) {
    const TimingEvent event{time, &element_, type};
    if (time < heard_until_ || std::ranges::find(out_, event) != out_.end()) return;
    if (time == heard_until_ &&
        std::ranges::find(told_at_heard_until_, Sent::value_type{&element_, type}) != told_at_heard_until_.end())
      return;
    out_.push_back(event);
  }

  HtmlElement& element_;
  const SvgTime heard_until_;
  const Sent& told_at_heard_until_;
  std::vector<TimingEvent>& out_;
};

/// Where a seek reports the events that it passes; none for a seek that reports nothing.
struct EventReport {
  std::vector<TimingEventRecorder>* recorders = nullptr;
  SvgTime heard_until = -1;
};

/// Updates every element at `now` until no element waits for another any more.
void UpdateAll(std::vector<std::unique_ptr<Timed>>& timed, SvgTime previous, SvgTime now, bool initial,
               const EventReport& report) {
  constexpr int kMostPasses = 8;
  const bool reports = report.recorders && now >= report.heard_until;
  for (int pass = 0; pass < kMostPasses; ++pass) {
    for (size_t i = 0; i < timed.size(); ++i) {
      SvgTimingListener* listener = reports ? &(*report.recorders)[i] : nullptr;
      IgnoreStatus(SvgTimingUpdate(timed[i]->state, timed[i]->timing, previous, now,
                                   {.silent = !listener, .initial = initial}, listener));
    }
    if (std::none_of(timed.begin(), timed.end(), [](const auto& item) { return item->state.needs_rebuild; })) return;
  }
}

/// Plays the timing from the start to t, stopping at each change of an interval on the way.
void Seek(std::vector<std::unique_ptr<Timed>>& timed, SvgTime t, const EventReport& report) {
  constexpr int kMostSteps = 10000;
  SvgTime current = std::min<SvgTime>(0, t);
  UpdateAll(timed, current, current, true, report);
  for (int step = 0; step < kMostSteps; ++step) {
    SvgTime next = SvgTimeIndefinite;
    for (const auto& item : timed) next = std::min(next, SvgTimingNextChange(item->state, item->timing, current));
    if (!SvgTimeIsResolved(next) || next > t || next <= current) break;
    UpdateAll(timed, current, next, false, report);
    current = next;
  }
  if (current < t) UpdateAll(timed, current, t, false, report);
}

bool IsPresentationAttribute(AttrKey key) {
  return key.vocabulary == NamespaceType::Svg && SvgAttrIsPresentation(static_cast<SvgAttr>(key.code));
}

bool IsInheritedProperty(AttrKey key) {
  if (!IsPresentationAttribute(key)) return false;
  const std::optional<CssProperty> property = CssPropertyLookup(AttrNameFromCode(key.code, key.vocabulary));
  return property && GetPropertyInfo(*property).inherited;
}

/// The value an attribute starts from when it has none of its own: the property's initial value, or for an
/// inherited property its parent's computed value.
SvgValueRef InitialValue(const HtmlElement& target, AttrKey key, const SvgAnimationRefs& refs) {
  SvgValueRef value;
  if (IsError(SvgCreateAttributeValue(target, key, value)) || !value) return nullptr;
  if (auto* number = SvgValueAs<SvgNumberValue>(value.get())) {
    for (SvgAttr attr : {SvgAttr::Opacity, SvgAttr::FillOpacity, SvgAttr::StrokeOpacity, SvgAttr::StopOpacity,
                         SvgAttr::FloodOpacity, SvgAttr::StrokeMiterlimit})
      if (key == attr) number->value = attr == SvgAttr::StrokeMiterlimit ? 4 : 1;
  }
  if (auto* length = SvgValueAs<SvgLengthValue>(value.get()); length && key == SvgAttr::StrokeWidth)
    length->length.value = 1;
  if (auto* paint = SvgValueAs<SvgPaintValue>(value.get()); paint && key == SvgAttr::Stroke)
    paint->paint.Init(SvgPaintType::None);
  SvgAnimValue view;
  if (IsInheritedProperty(key) && SvgAnimValueGet(view, value.get(), refs) && SvgAnimValueFromStyle(key, view, refs))
    IgnoreStatus(SvgAnimValueStore(view));
  return value;
}

struct Group {
  HtmlElement* target = nullptr;
  AttrKey key = SvgAttr::X;
  std::vector<Timed*> animations;
};

SvgAnimationRefs RefsFor(const HtmlElement& root) {
  SvgAnimationRefs refs;
  const auto side = [&](AttrKey key) {
    const auto length = SvgGetLength(root, key);
    return length && length->unit != SvgLengthUnit::Percent ? SvgLengthToUserUnits(*length, SvgDirection::Other, {})
                                                            : 100.0f;
  };
  refs.viewport_width = refs.outer_width = side(SvgAttr::Width);
  refs.viewport_height = refs.outer_height = side(SvgAttr::Height);
  return refs;
}

/// What 100% of an attribute is: the viewport's width for horizontal lengths, its height for vertical ones, and
/// its normalised diagonal for the rest; the outermost svg's own size sizes its width and height.
float PercentageReference(const HtmlElement& target, AttrKey key, const SvgAnimationRefs& refs) {
  const bool outermost = target.IsMatchingType(Svg) && !(target.parent() && target.parent()->IsSvg());
  switch (SvgLengthDirection(key)) {
    case SvgDirection::Horizontal: return outermost && key == SvgAttr::Width ? refs.outer_width : refs.viewport_width;
    case SvgDirection::Vertical: return outermost && key == SvgAttr::Height ? refs.outer_height : refs.viewport_height;
    case SvgDirection::Other: break;
  }
  return std::hypot(refs.viewport_width, refs.viewport_height) / std::numbers::sqrt2_v<float>;
}

/// The colour of a computed fill or stroke that is a plain colour (or currentColor); black otherwise.
ColorValue PaintColor(const StylePaint& paint, const LayoutProperties& style) {
  if (paint.value.Is(CssKeyword::CurrentColor)) return style.color.Rgb();
  return paint.value.type() == CssValue::Type::Color ? paint.value.color().Rgb() : 0;
}

/// The styles that one target's values resolve against, kept while its animations run.
struct TargetStyles {
  LayoutCascadeChain own;
  LayoutCascadeChain parent;
};

/// The references completed for one attribute of one target: em and ex build on its font size, currentColor is
/// its colour, and what inherits, or stands for inherit, takes its parent's computed style. The parent is asked,
/// not the element, whose style already shows the animation's last frame.
SvgAnimationRefs RefsForTarget(HtmlElement& target, AttrKey key, SvgAnimationRefs refs, TargetStyles& styles) {
  refs.percentage_reference = PercentageReference(target, key, refs);
  LogicalDocument* document = target.GetRootDocument();
  if (!document) return refs;
  const LayoutProperties& style = LayoutCascadeInit(target, styles.own, document->profile()).props();
  refs.font_size = style.specified_font_size;
  refs.current_color = style.color.Rgb();
  HtmlElement* parent = target.parent();
  if (!parent || !parent->IsElement()) return refs;
  const LayoutProperties& inherited = LayoutCascadeInit(*parent, styles.parent, document->profile()).props();
  refs.inherited_style = &inherited;
  if (key == SvgAttr::Fill || key == SvgAttr::Stroke)
    refs.paint_color = PaintColor(key == SvgAttr::Fill ? inherited.svg.fill : inherited.svg.stroke, inherited);
  return refs;
}

/// Runs one group's animations in the order they began, each over the result of the one before.
SvgValueRef ComputeGroup(Group& group, SvgValue* base, SvgTime t, const SvgAnimationRefs& refs, bool& applied) {
  SvgValueRef underlying = base ? base->Clone() : InitialValue(*group.target, group.key, refs);
  if (!underlying) return nullptr;
  const bool property = IsPresentationAttribute(group.key);
  std::stable_sort(group.animations.begin(), group.animations.end(), [t](const Timed* a, const Timed* b) {
    const SvgInterval* x = SvgIntervalAt(a->state, t);
    const SvgInterval* y = SvgIntervalAt(b->state, t);
    return (x ? x->begin : SvgTimeUnresolved) < (y ? y->begin : SvgTimeUnresolved);
  });
  for (Timed* item : group.animations) {
    SvgValueRef result = underlying->Clone();
    SvgAnimValue result_view, underlying_view;
    if (!SvgAnimValueGet(result_view, result.get(), refs) || !SvgAnimValueGet(underlying_view, underlying.get(), refs))
      continue;
    // A property's value without a number of its own, such as inherit, animates from what style computes for it.
    if (property && underlying_view.type == SvgAnimClass::Object &&
        SvgAnimValueFromStyle(group.key, underlying_view, refs)) {
      SvgAnimValueFromStyle(group.key, result_view, refs);
    }
    if (SvgAnimationEvaluate(item->animation, item->state, t, result_view, underlying_view, refs) ==
        SVG_ANIMATION_APPLIED) {
      underlying = result;
      applied = true;
    }
  }
  return underlying;
}

SvgMatrix MatrixOf(const SvgValue* value) {
  if (const auto* list = SvgValueAs<SvgValueList>(value)) return list->FoldTransforms();
  if (const auto* item = SvgValueAs<SvgTransformValue>(value)) return item->ToMatrix();
  if (const auto* matrix = SvgValueAs<SvgMatrixValue>(value)) return matrix->matrix;
  return {};
}

/// Shows a transform that animation computed: animateTransform results replace or follow the base transform, and
/// motion goes outside them all.
void StoreTransform(HtmlElement& target, AttrKey key, const std::optional<SvgMatrix>& transform,
                    const std::optional<SvgMatrix>& motion) {
  if (!transform && !motion) {
    SvgStopAttributeAnimation(target, key);
    return;
  }
  SvgMatrix matrix = transform ? *transform : SvgGetTransformMatrix(target, key, SvgValueRequest::Base);
  if (motion) matrix.MultiplyLeft(*motion);
  Ref<SvgValueList> list = SvgValueListCreateForAttribute(SvgElementTypeOf(target), static_cast<SvgAttr>(key.code));
  Ref<SvgTransformValue> item = new SvgTransformValue();
  item->SetMatrix(matrix);
  IgnoreStatus(list->Add(item));
  SvgAttribute* holder = SvgFindAttribute(target, key);
  if (!holder) holder = &SvgCreateAttributeHolder(target, key, nullptr);
  holder->SetLayerValue(SvgLayer::Animated, list);
  holder->StartLayer(SvgLayer::Animated);
}

Status ApplyAnimationsAt(HtmlElement& root, SvgTime t, SvgTime* next_frame, std::vector<TimingEvent>* events,
                         SvgTime heard_until, const TimingEventRecorder::Sent& told_at_heard_until);

/// The time that the drawing an animation element shows stands at when its host stands at `t`: it runs from the
/// begin of the element's interval, stays at the end of a frozen one, and shows nothing outside.
std::optional<SvgTime> ShownDocumentTime(const Timed& item, SvgTime t, bool& running) {
  running = false;
  const SvgInterval* interval = SvgIntervalAt(item.state, t);
  if (!interval || !SvgTimeIsResolved(interval->begin) || interval->begin > t) return std::nullopt;
  if (!SvgTimeIsResolved(interval->end) || t < interval->end) {
    running = true;
    return t - interval->begin;
  }
  const auto fill =
      static_cast<SvgAnimationFill>(SvgGetKeyword(*item.element, SvgAttr::Fill, SvgKeywords::AnimationFill, 1));
  if (fill == SvgAnimationFill::Freeze) return interval->end - interval->begin;
  return std::nullopt;
}

/// Brings the drawing that an animation element shows to its own time, which its host's time gives: the drawing has
/// no clock of its own. What it shows is drawn with the host's picture.
Status DriveShownDocument(const Timed& item, SvgTime t, bool* changing) {
  HtmlElement& element = *item.element;
  SvgElementContext* context = SvgElementContext::GetOrCreate(element);
  if (!context) return STATUS_NO_MEMORY;
  bool running = false;
  const std::optional<SvgTime> time = ShownDocumentTime(item, t, running);
  const bool shown_before = context->nested_time().has_value();
  context->SetNestedTime(time);
  if (shown_before != time.has_value())
    if (SvgDocumentContext* host = SvgDocumentContext::Find(element)) host->InvalidateElement(element);
  HtmlElement* shown = SvgFindShownDocument(element);
  SvgDocumentContext* nested = shown ? SvgDocumentContext::Find(*shown) : nullptr;
  if (!nested) return STATUS_OK;
  nested->SetFlag(SvgDocumentFlag::DrawnAsAnimation);
  if (!time) return STATUS_OK;
  SvgTime nested_next = SvgTimeIndefinite;
  const Status status = ApplyAnimationsAt(*shown, *time, &nested_next, nullptr, -1, {});
  const bool nested_changing = SvgTimeIsResolved(nested_next);
  if (RanOutOfMemory(status)) return status;
  nested->InvalidateAll();
  // Properties that changed there are styled again in the shown document.
  if (LogicalDocument* document = shown->GetRootDocument())
    if (SvgDocumentManager* manager = document->svg_manager()) IgnoreStatus(manager->RequestReflow());
  // The host goes on ticking while the shown drawing still changes inside the element's interval.
  if (changing && running && nested_changing) *changing = true;
  return STATUS_OK;
}

/// A discard that has begun has its target (the element it names, else its parent) taken out of the document, and
/// itself too unless the target holds it. The removal waits for the message loop; until then neither is drawn.
void RemoveDiscarded(const std::vector<std::unique_ptr<Timed>>& timed, SvgTime t) {
  for (const auto& item : timed) {
    HtmlElement& discard = *item->element;
    if (!discard.IsMatchingType(Discard)) continue;
    const SvgInterval* interval = SvgIntervalAt(item->state, t);
    if (!interval || !SvgTimeIsResolved(interval->begin) || interval->begin > t) continue;
    LogicalDocument* document = discard.GetRootDocument();
    SvgDocumentManager* manager = document ? document->svg_manager() : nullptr;
    HtmlElement* target = ReferencedElement(discard);
    if (!target) target = discard.parent();
    if (!manager || !target || target->IsRoot()) continue;
    IgnoreStatus(manager->AddPendingRemoval(*target));
    if (!target->IsAncestorOf(&discard)) IgnoreStatus(manager->AddPendingRemoval(discard));
  }
}

/// Every drawing that an animation element of the document shows follows the document's time.
Status TickNestedDocuments(const std::vector<std::unique_ptr<Timed>>& timed, SvgTime t, bool* changing) {
  for (const auto& item : timed)
    if (item->element->IsMatchingType(Animation)) RETURN_IF_ERROR(DriveShownDocument(*item, t, changing));
  return STATUS_OK;
}

}  // namespace

namespace {

using TimedList = std::vector<std::unique_ptr<Timed>>;

/// Brings every animation element to `t`; with `events`, records the begins, ends and repeats after `heard_until`.
void SeekAll(TimedList& timed, SvgTime t, std::vector<TimingEvent>* events, SvgTime heard_until,
             const TimingEventRecorder::Sent& told_at_heard_until) {
  std::vector<TimingEventRecorder> recorders;
  if (events) {
    recorders.reserve(timed.size());
    for (const auto& item : timed) recorders.emplace_back(*item->element, heard_until, told_at_heard_until, *events);
  }
  Seek(timed, t, {events ? &recorders : nullptr, heard_until});
  if (events) std::ranges::stable_sort(*events, {}, &TimingEvent::time);
}

/// The first time from `t` on at which an animation, a drawing that one shows, or a discard still to begin needs a
/// frame: `t` itself while one changes continuously; SvgTimeIndefinite when none will change.
SvgTime NextFrameFrom(const TimedList& timed, SvgTime t) {
  SvgTime next = SvgTimeIndefinite;
  for (const auto& item : timed)
    if (item->valid || item->element->IsAnyOf(Animation, Discard))
      next = std::min(next, SvgTimingNextFrame(item->state, t));
  return next;
}

/// The valid animations by target and attribute, each group in document order.
std::vector<Group> GroupByTarget(const TimedList& timed) {
  std::vector<Group> groups;
  for (const auto& item : timed) {
    if (!item->valid) continue;
    const auto same = [&](const Group& group) {
      return group.target == item->animation.target && group.key == item->animation.attribute;
    };
    auto group = std::ranges::find_if(groups, same);
    if (group == groups.end())
      group = groups.insert(groups.end(), Group{item->animation.target, item->animation.attribute, {}});
    group->animations.push_back(item.get());
  }
  return groups;
}

/// Shows the animated value of one attribute or property that is not a transform. A property is shown in the
/// override layer, which style reads, so its element goes into `restyled`.
void ApplyValueGroup(Group& group, SvgTime t, const SvgAnimationRefs& refs, std::vector<HtmlElement*>& restyled) {
  SvgAttribute* holder = SvgFindAttribute(*group.target, group.key);
  SvgValue* base = holder ? holder->GetValue(SvgValueRequest::Base, SvgLayerMode::All) : nullptr;
  if (base && base->HasFlag(SvgValueFlag::AnimationBase)) base = nullptr;
  bool applied = false;
  TargetStyles styles;
  SvgValueRef value = ComputeGroup(group, base, t, RefsForTarget(*group.target, group.key, refs, styles), applied);
  const bool as_property = IsPresentationAttribute(group.key);
  if (!applied || !value) {
    // A property that animation showed until now is styled again from its base value.
    if (as_property && holder && holder->IsLayerActive(SvgLayer::Override)) restyled.push_back(group.target);
    SvgStopAttributeAnimation(*group.target, group.key);
    return;
  }
  const SvgLayer layer = as_property ? SvgLayer::Override : SvgLayer::Animated;
  if (as_property) value->SetFlag(SvgValueFlag::AnimationTarget);
  if (!holder) holder = &SvgCreateAttributeHolder(*group.target, group.key, nullptr);
  holder->SetLayerValue(layer, value);
  holder->StartLayer(layer);
  if (as_property) restyled.push_back(group.target);
}

bool IsTransformGroup(const Group& group) {
  const SvgAnimationElement kind = group.animations[0]->animation.element;
  return kind == SvgAnimationElement::AnimateTransform || kind == SvgAnimationElement::AnimateMotion;
}

using TransformKey = std::pair<HtmlElement*, AttrCode>;

/// The motion of each element: its animateMotion results, each applied outside those before it.
std::map<HtmlElement*, std::optional<SvgMatrix>> ComputeMotions(const TimedList& timed, SvgTime t,
                                                                const SvgAnimationRefs& refs) {
  std::map<HtmlElement*, std::optional<SvgMatrix>> motions;
  for (const auto& item : timed) {
    const SvgAnimationInfo& info = item->animation;
    if (!item->valid || info.element != SvgAnimationElement::AnimateMotion) continue;
    Group motion{info.target, SvgAttrMotion, {item.get()}};
    bool applied = false;
    Ref<SvgMatrixValue> still = new SvgMatrixValue();
    TargetStyles styles;
    SvgValueRef value =
        ComputeGroup(motion, still.get(), t, RefsForTarget(*info.target, SvgAttrMotion, refs, styles), applied);
    std::optional<SvgMatrix>& slot = motions[info.target];
    if (applied && value) {
      SvgMatrix combined = slot.value_or(SvgMatrix());
      combined.MultiplyLeft(MatrixOf(value.get()));
      slot = combined;
    }
  }
  return motions;
}

/// Each transform attribute's animateTransform results, every one of an attribute in the order they began; empty
/// where none applies now.
std::map<TransformKey, std::optional<SvgMatrix>> ComputeTransforms(const TimedList& timed, SvgTime t,
                                                                   const SvgAnimationRefs& refs) {
  std::map<TransformKey, std::vector<Timed*>> by_attribute;
  for (const auto& item : timed) {
    const SvgAnimationInfo& info = item->animation;
    if (item->valid && info.element == SvgAnimationElement::AnimateTransform)
      by_attribute[{info.target, info.named_attribute.code}].push_back(item.get());
  }
  std::map<TransformKey, std::optional<SvgMatrix>> transforms;
  for (auto& [key, animations] : by_attribute) {
    Group group{key.first, AttrKey(key.second, NamespaceType::Svg), animations};
    Ref<SvgTransformValue> base = new SvgTransformValue();
    base->SetMatrix(SvgGetTransformMatrix(*key.first, group.key, SvgValueRequest::Base));
    bool applied = false;
    SvgValueRef value = ComputeGroup(group, base.get(), t, refs, applied);
    transforms[key] = applied && value ? std::optional(MatrixOf(value.get())) : std::nullopt;
  }
  return transforms;
}

/// Shows the animated transforms, with each element's motion outside its transform attribute.
void ApplyTransforms(const TimedList& timed, SvgTime t, const SvgAnimationRefs& refs) {
  constexpr auto kTransform = static_cast<AttrCode>(SvgAttr::Transform);
  std::map<HtmlElement*, std::optional<SvgMatrix>> motions = ComputeMotions(timed, t, refs);
  std::map<TransformKey, std::optional<SvgMatrix>> transforms = ComputeTransforms(timed, t, refs);
  for (auto& [target, motion] : motions) transforms.try_emplace({target, kTransform});
  for (const auto& [key, matrix] : transforms) {
    const auto motion = key.second == kTransform && motions.contains(key.first) ? motions[key.first] : std::nullopt;
    StoreTransform(*key.first, AttrKey(key.second, NamespaceType::Svg), matrix, motion);
  }
}

/// Style reads presentation attributes, so the elements whose animated properties changed are styled again. The
/// restyle, as for a changed attribute, draws them again wherever they show: a gradient's stop, for one, shows in
/// the shapes that the gradient paints.
void RestyleAnimatedProperties(HtmlElement& root, const std::vector<HtmlElement*>& restyled) {
  LogicalDocument* document = root.GetRootDocument();
  if (FramesDocument* frames = document ? document->frames_document() : nullptr) {
    for (HtmlElement* target : restyled) {
      target->MarkPropsDirty(frames);
      target->MarkSiblingsForRestyle(frames, 0, false);
    }
  }
  if (SvgDocumentContext* context = SvgDocumentContext::Find(root))
    for (HtmlElement* target : restyled) context->InvalidateElement(*target);
}

/// As SvgApplyAnimationsAt; with `events`, also the begins, ends and repeats from `heard_until` on that were not
/// told already, in time order.
Status ApplyAnimationsAt(HtmlElement& root, SvgTime t, SvgTime* next_frame, std::vector<TimingEvent>* events,
                         SvgTime heard_until, const TimingEventRecorder::Sent& told_at_heard_until) {
  if (next_frame) *next_frame = SvgTimeIndefinite;
  return TrapFrame::Run([&]() -> Status {
    TimedList timed;
    CollectTimed(root, timed);
    if (timed.empty()) return STATUS_OK;
    BindReferences(timed);
    SeekAll(timed, t, events, heard_until, told_at_heard_until);
    bool nested_changing = false;
    RETURN_IF_ERROR(TickNestedDocuments(timed, t, &nested_changing));
    // A drawing that an element shows is followed frame by frame while it changes.
    if (next_frame) *next_frame = nested_changing ? t : NextFrameFrom(timed, t);
    RemoveDiscarded(timed, t);
    const SvgAnimationRefs refs = RefsFor(root);
    std::vector<HtmlElement*> restyled;
    for (Group& group : GroupByTarget(timed))
      if (!IsTransformGroup(group)) ApplyValueGroup(group, t, refs, restyled);
    ApplyTransforms(timed, t, refs);
    for (const auto& item : timed) SvgUnbindTimingReferences(item->state, item->timing.begin, item->timing.end);
    RestyleAnimatedProperties(root, restyled);
    return STATUS_OK;
  });
}

}  // namespace

Status SvgApplyAnimationsAt(HtmlElement& root, SvgTime t, bool* changing) {
  SvgTime next = SvgTimeIndefinite;
  const Status status = ApplyAnimationsAt(root, t, &next, nullptr, -1, {});
  if (changing) *changing = SvgTimeIsResolved(next);
  return status;
}

bool SvgHasAnimations(const HtmlElement& root) {
  for (const HtmlElement& node : Subtree(root))
    if (node.IsSvg() && IsTimedElement(node)) return true;
  return false;
}

bool SvgAnimationsEnabled(const HtmlElement& root) {
  const DocPrefs* prefs = DocPrefs::TryGet();
  const LogicalDocument* document = root.GetRootDocument();
  const FramesDocument* frames = document ? document->frames_document() : nullptr;
  return !prefs || prefs->Boolean(DocPref::ShowAnimation, frames ? frames->GetHostName() : WideView());
}

std::optional<SvgTime> SvgTickAnimations(HtmlElement& root) {
  SvgDocumentContext* context = SvgDocumentContext::Find(root);
  if (!context || SvgGetForcedAnimationTime() || !SvgHasAnimations(root) || !SvgAnimationsEnabled(root))
    return std::nullopt;
  // A drawing that an animation element shows runs on its host's time, never on its own.
  if (context->HasFlag(SvgDocumentFlag::DrawnAsAnimation) || SvgIsShownByAnimationElement(root)) return std::nullopt;
  const double now = GetRuntimeMS();
  if (context->start_time() < 0) context->SetStartTime(now);
  SvgTime next = SvgTimeIndefinite;
  const SvgTime t = context->AnimationTime(now);
  // Events go out for what happened since the last frame; a seek back sends none.
  const std::optional<SvgTime> heard_until = context->timing_events_sent();
  std::vector<TimingEvent> events;
  const bool reports = !heard_until || *heard_until <= t;
  TimingEventRecorder::Sent told_at_t;
  if (heard_until && *heard_until == t) told_at_t = context->timing_events_at_sent_time();
  if (IsError(ApplyAnimationsAt(root, t, &next, reports ? &events : nullptr, heard_until.value_or(-1),
                                context->timing_events_at_sent_time())))
    return std::nullopt;
  for (const TimingEvent& event : events)
    if (event.time == t) told_at_t.push_back({event.element, event.type});
  context->SetTimingEventsSent(t, std::move(told_at_t));
  context->InvalidateAll();
  LogicalDocument* document = root.GetRootDocument();
  FramesDocument* frames = document ? document->frames_document() : nullptr;
  if (frames && !events.empty()) {
    for (const TimingEvent& event : events) frames->HandleEvent(event.type, *event.element);
    // What waited for these events may begin now.
    if (IsError(ApplyAnimationsAt(root, t, &next, nullptr, -1, {}))) return std::nullopt;
  }
  if (!SvgTimeIsResolved(next) || context->animations_paused()) return std::nullopt;
  return std::max<SvgTime>(next - t, 0);
}

namespace {

HtmlElement* OutermostSvg(HtmlElement& element) {
  HtmlElement* root = nullptr;
  for (HtmlElement* node = &element; node && node->IsSvg(); node = node->parent())
    if (node->IsMatchingType(Svg)) root = node;
  return root;
}

/// The element whose events an event item of `animation` waits for.
HtmlElement* EventBase(HtmlElement& animation, const SvgTimingEntry& entry) {
  // The animation element hears the events on the drawing it shows.
  if (entry.element_id.empty() && animation.IsMatchingType(Animation)) return &animation;
  if (entry.element_id.empty()) {
    if (HtmlElement* referenced = ReferencedElement(animation)) return referenced;
    return animation.parent();
  }
  LogicalDocument* document = animation.GetRootDocument();
  return document ? document->GetElementById(entry.element_id) : nullptr;
}

/// Gives every begin and end item of the drawing's animations that `waits` accepts an instance time at the present
/// time plus its offset, and asks for a frame when one did. False when `element` lies in no SVG drawing.
template <class Waits>
bool AddInstanceTimes(HtmlElement& element, Waits waits) {
  HtmlElement* root = OutermostSvg(element);
  SvgDocumentContext* context = root ? SvgDocumentContext::Find(*root) : nullptr;
  if (!context) return false;
  if (!SvgHasAnimations(*root)) return true;
  const double now = GetRuntimeMS();
  if (context->start_time() < 0) context->SetStartTime(now);
  const SvgTime t = context->AnimationTime(now);
  bool changed = false;
  for (HtmlElement& node : Subtree(*root)) {
    if (!node.IsSvg() || !IsTimedElement(node)) continue;
    for (AttrKey key : {AttrKey(SvgAttr::Begin), AttrKey(SvgAttr::End)}) {
      ForEachEntry(ValidValue<SvgValueList>(node, key), [&](SvgTimingEntry& entry) {
        if (!waits(node, entry)) return;
        entry.AddInstanceTime(SvgTimeAdd(t, entry.offset));
        changed = true;
      });
    }
  }
  LogicalDocument* document = root->GetRootDocument();
  if (SvgDocumentManager* manager = changed && document ? document->svg_manager() : nullptr)
    manager->ScheduleRepaint(0);
  return true;
}

char16_t NormalizedKey(char16_t key) { return AccessKeyCode(WideView(&key, 1)); }

}  // namespace

void SvgAnimationsOnEvent(HtmlElement& target, DomEventType type, const HtmlElement* last) {
  if (type == DomEventType::None) return;
  AddInstanceTimes(target, [&](HtmlElement& animation, const SvgTimingEntry& entry) {
    if (entry.type != SvgTimingType::Event || entry.EventCode() != type) return false;
    HtmlElement* base = EventBase(animation, entry);
    // Events reach the element they happen on and every element it lies in, up to where a listener stopped them.
    if (!base || (base != &target && !base->IsAncestorOf(&target))) return false;
    return !last || base == last || last->IsAncestorOf(base);
  });
}

Status SvgEngine::NotifyTimedElements(FramesDocument&, HtmlElement& element, char16_t key) {
  const char16_t pressed = NormalizedKey(key);
  const bool in_drawing = AddInstanceTimes(element, [&](HtmlElement&, const SvgTimingEntry& entry) {
    return entry.type == SvgTimingType::AccessKey && NormalizedKey(entry.access_key) == pressed;
  });
  return in_drawing ? STATUS_OK : STATUS_ERROR;
}

void SvgEngine::OnEventDispatched(DomEventType type, HtmlElement& element, const HtmlElement* last) {
  // An event at a copy that a use draws begins what waits for it at the element copied.
  SvgAnimationsOnEvent(SvgGetSourceElement(element), type, last ? &SvgGetSourceElement(*last) : nullptr);
}

}  // namespace torvi
