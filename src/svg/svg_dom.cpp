/*
 * Serves script access to SVG elements in four areas: trait values, geometry, the animation clock
 * and the view of a document. Trait reads meet in TraitValue, which tries the computed style's
 * text, then the attribute, then the lacuna table, and the getters narrow the result to text, a
 * number or a value object. Geometry runs a paint walk that draws nothing, then reads the box left
 * in the element's context or the transform caught by a probe. Clock and view calls change state
 * shared through SvgDocumentContext, and those that alter the picture ask the document manager for
 * a repaint.
 */
#include "svg/svg_dom.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "foundation/time/clock.h"
#include "style/cascade/style_resolver.h"
#include "svg/animation/svg_document_timeline.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_conditions.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_paint_visitor.h"
#include "svg/render/svg_render_job.h"
#include "svg/render/svg_traversal.h"
#include "svg/svg_document_manager.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_attribute_tables.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_path.h"
#include "svg/values/svg_status.h"
#include "svg/values/svg_transform.h"
#include "svg/values/svg_value_classes.h"
#include "url/url.h"

namespace torvi {

namespace {

using T = SvgElementType;

/// The value that applies where the element does not give the attribute, for the attributes whose default is
/// no mere "absent".
struct Lacuna {
  SvgAttr attr;
  WideView text;
};
// Each text goes through the same parser as an attribute's own text, so an entry that does not
// parse for the element's attribute kind yields no value at all. calcMode is missing here because
// its default depends on the element; LacunaText handles it.
constexpr Lacuna kLacunae[] = {
    {SvgAttr::Fill, u"remove"},
    {SvgAttr::Target, u"_self"},
    {SvgAttr::Version, u"1.2"},
    {SvgAttr::Restart, u"always"},
    {SvgAttr::Additive, u"replace"},
    {SvgAttr::Editable, u"none"},
    {SvgAttr::Accumulate, u"none"},
    {SvgAttr::BaseProfile, u"none"},
    {SvgAttr::Transform, u"matrix(1,0,0,1,0,0)"},
    {SvgAttr::FontSize, u"all"},
    {SvgAttr::FontStyle, u"all"},
    {SvgAttr::FontWeight, u"all"},
    {SvgAttr::ZoomAndPan, u"magnify"},
    {SvgAttr::GradientUnits, u"objectBoundingBox"},
    {SvgAttr::Focusable, u"auto"},
    {SvgAttr::FocusHighlight, u"auto"},
    {SvgAttr::NavNext, u"auto"},
    {SvgAttr::NavPrev, u"auto"},
    {SvgAttr::NavUp, u"auto"},
    {SvgAttr::NavDown, u"auto"},
    {SvgAttr::NavLeft, u"auto"},
    {SvgAttr::NavRight, u"auto"},
    {SvgAttr::NavUpLeft, u"auto"},
    {SvgAttr::NavUpRight, u"auto"},
    {SvgAttr::NavDownLeft, u"auto"},
    {SvgAttr::NavDownRight, u"auto"},
};

/// Lengths of the geometry that read 0 where they are absent.
constexpr SvgAttr kGeometry[] = {SvgAttr::X,  SvgAttr::Y,     SvgAttr::R,      SvgAttr::Cx,     SvgAttr::Cy,
                                 SvgAttr::X1, SvgAttr::X2,    SvgAttr::Y1,     SvgAttr::Y2,     SvgAttr::Rx,
                                 SvgAttr::Ry, SvgAttr::Width, SvgAttr::Height, SvgAttr::Offset, SvgAttr::SnapshotTime};

// Callers cast key.code to SvgAttr after this test. A named key is turned away because its
// attribute is identified by name and not by such a code.
bool IsSvgKey(AttrKey key) { return key.vocabulary == NamespaceType::Svg && !key.IsNamed(); }

std::optional<WideView> LacunaText(const HtmlElement& element, AttrKey key) {
  if (!IsSvgKey(key)) return std::nullopt;
  const auto attr = static_cast<SvgAttr>(key.code);
  // The one default that varies by element: paced for animateMotion, linear for everything else.
  if (attr == SvgAttr::CalcMode) return element.IsMatchingType(T::AnimateMotion) ? u"paced" : u"linear";
  for (const Lacuna& lacuna : kLacunae)
    if (lacuna.attr == attr) return lacuna.text;
  return std::nullopt;
}

// The kind depends on the element as well as on the key, so the same attribute may parse
// differently on two elements.
SvgValueKind KindOf(const HtmlElement& element, AttrKey key) { return SvgAttrKindOf(SvgElementTypeOf(element), key); }

/// The value that a text gives the attribute; STATUS_NOT_SUPPORTED for text that does not parse completely.
Status ParseTraitText(HtmlElement& element, AttrKey key, WideView text, SvgValueRef& out) {
  // Cleared first and again on rejection, so that callers such as TraitValue can ignore the status
  // and simply test for null.
  out = nullptr;
  const SvgValueKind kind = KindOf(element, key);
  // Any marks an attribute that has no value class to parse into. CheckTraitText relies on this
  // outcome to let such attributes through as plain text.
  if (kind == SvgValueKind::Any) return STATUS_NOT_SUPPORTED;
  const Status status = SvgEngine::ParseAttributeByNamespace(element, nullptr, kind, key, text, out);
  // Running out of memory stays distinct from bad text, since it says nothing about whether the
  // text is valid.
  if (status == STATUS_NO_MEMORY) return status;
  // A value can come back together with a ParseError flag, so a good status alone does not prove
  // that the whole text was understood.
  if (!out || IsError(status) || out->HasFlag(SvgValueFlag::ParseError)) {
    out = nullptr;
    return STATUS_NOT_SUPPORTED;
  }
  return STATUS_OK;
}

/// A navigation target in another document is none that a script can follow from here: the lacuna value applies.
bool NamesAnotherDocument(const HtmlElement& element, AttrKey key, const SvgValue* value) {
  // Values of other classes, and targets in a mode other than Reference, name no document and pass
  // as local.
  const auto* target = SvgValueAs<SvgNavTargetValue>(value);
  if (!target || target->mode != SvgNavTargetMode::Reference) return false;
  LogicalDocument* document = element.GetRootDocument();
  // Without a document there is nothing to compare with, so the reference counts as foreign and
  // the lacuna value is used. An address that resolves to nothing is treated alike.
  if (!document) return true;
  const Url resolved = element.ResolveUrlAttr(target->text, key, document);
  return resolved.IsEmpty() || !(resolved == document->url());
}

/// The attribute's value at the layer, its lacuna value where it has none that parsed, or the computed value that
/// style gave a presentation trait. Null when there is none of these.
SvgValueRef TraitValue(HtmlElement& element, AttrKey key, SvgTraitLayer layer,
                       const std::optional<WideString>& style_text) {
  SvgValueRef value;
  // Style text that fails to parse does not end the search: value is null again and the attribute
  // is tried next.
  if (style_text && IsOk(ParseTraitText(element, key, *style_text, value))) return value;
  if (const SvgAttribute* holder = SvgFindAttribute(element, key)) {
    // Base asks for the value the document gives, Presentation for the one in effect with
    // animation included.
    SvgValue* held = holder->GetValue(layer == SvgTraitLayer::Base ? SvgValueRequest::Base : SvgValueRequest::Effective,
                                      SvgLayerMode::All);
    // A held value that fails one of these tests is treated as if the attribute were absent, so a
    // broken attribute reads as its lacuna value and not as an error.
    if (held && !held->HasFlag(SvgValueFlag::ParseError) && !held->HasFlag(SvgValueFlag::AnimationBase) &&
        !NamesAnotherDocument(element, key, held))
      return SvgValueRef(held);
  }
  // The status can be dropped because a failed parse leaves value null, which is how this function
  // reports that there is nothing.
  if (const std::optional<WideView> lacuna = LacunaText(element, key); lacuna)
    IgnoreStatus(ParseTraitText(element, key, *lacuna, value));
  return value;
}

/// The value that an alternative holds.
const SvgValue* Unwrapped(const SvgValue* value) {
  // Only one level is unwrapped, and the result still belongs to the alternative, so the outer
  // value must stay alive while it is used.
  const auto* alternative = SvgValueAs<SvgAlternativeValue>(value);
  return alternative ? alternative->held.get() : value;
}

// Gives a plain number only where no context is needed to work it out; null input gives no number,
// as the casts then find nothing.
std::optional<double> NumberOf(const SvgValue* value) {
  value = Unwrapped(value);
  if (const auto* number = SvgValueAs<SvgNumberValue>(value)) return number->value;
  if (const auto* length = SvgValueAs<SvgLengthValue>(value)) {
    // Unitless and px lengths are user units already. Other units would need a font size or
    // viewport to resolve, which is not at hand, so they give no number.
    if (length->length.unit == SvgLengthUnit::Number || length->length.unit == SvgLengthUnit::Px)
      return length->length.value;
    return std::nullopt;
  }
  if (const auto* size = SvgValueAs<SvgFontSizeValue>(value)) {
    const SvgLength& length = size->size.length;
    if (size->size.mode == SvgFontSizeMode::Length &&
        (length.unit == SvgLengthUnit::Number || length.unit == SvgLengthUnit::Px))
      return length.value;
    return std::nullopt;
  }
  // Times are held in milliseconds and scripts get seconds: 2500 reads as 2.5. An unresolved time
  // has no number to give.
  if (const auto* time = SvgValueAs<SvgTimeValue>(value); time && SvgTimeIsResolved(time->time))
    return static_cast<double>(time->time) * 0.001;
  return std::nullopt;
}

bool IsTransformAttribute(AttrKey key) {
  return IsSvgKey(key) &&
         (key == SvgAttr::Transform || key == SvgAttr::GradientTransform || key == SvgAttr::PatternTransform);
}

std::optional<ColorValue> RgbOf(const SvgValue* value) {
  if (const auto* paint = SvgValueAs<SvgPaintValue>(value)) {
    // Paints that carry a URI beside a colour answer with that colour. Paint types outside these
    // four have no RGB value to report.
    const SvgPaintType type = paint->paint.type;
    if (type == SvgPaintType::Rgb || type == SvgPaintType::RgbIcc || type == SvgPaintType::UriColor ||
        type == SvgPaintType::UriRgbIcc)
      return paint->paint.GetRgb();
    return std::nullopt;
  }
  if (const auto* color = SvgValueAs<SvgColorValue>(value)) {
    if (color->spec.type == SvgColorType::Rgb || color->spec.type == SvgColorType::RgbIcc) return color->spec.GetRgb();
  }
  return std::nullopt;
}

SvgDocumentContext* DocumentOf(const HtmlElement& element) { return SvgDocumentContext::Find(element); }

/// The document context of an outermost svg element.
SvgDocumentContext* RootContextOf(const HtmlElement& svg) {
  // An inner svg element finds the same document context as the outermost one, so the root
  // comparison is what keeps scale, rotation and pan calls on an inner svg from changing the whole
  // document.
  if (!svg.IsMatchingType(T::Svg)) return nullptr;
  SvgDocumentContext* document = DocumentOf(svg);
  return document && &document->root() == &svg ? document : nullptr;
}

// Does nothing when the root is in no document or the document has no SVG manager; callers still
// report success, as their state change has been made.
void AskForFrame(SvgDocumentContext& document) {
  LogicalDocument* tree = document.root().GetRootDocument();
  if (SvgDocumentManager* manager = tree ? tree->svg_manager() : nullptr) manager->ScheduleRepaint(0);
}

/// Brings the document's animations to its clock now and has it drawn again.
void ApplyClock(SvgDocumentContext& document) {
  // A forced animation time overrides the document's own clock here and in the time getters, so
  // that all of them agree on the present.
  const std::optional<SvgTime> forced = SvgGetForcedAnimationTime();
  const SvgTime t = forced ? *forced : document.AnimationTime(GetRuntimeMS());
  // Animated values are brought up to date before the invalidation and the repaint request, so the
  // next frame is drawn from the new values.
  IgnoreStatus(SvgApplyAnimationsAt(document.root(), t));
  document.InvalidateAll();
  AskForFrame(document);
}

/// What scripts may begin and end: the animations, and the animation element that shows another drawing.
bool IsTimedElement(const HtmlElement& element) {
  return element.IsSvg() &&
         element.IsAnyOf(T::Set, T::Animate, T::AnimateColor, T::AnimateMotion, T::AnimateTransform, T::Animation);
}

/// Records the element's user-space-to-canvas transform as the paint walk enters it.
class TransformProbe final : public SvgVisitor {
 public:
  // Wraps a real paint visitor and forwards each step to it, so that transforms, styles and boxes
  // come out as they do in drawing. What it adds is skipping unrelated branches and noting one
  // transform.
  explicit TransformProbe(const HtmlElement& target) : target_(target) {}

  bool GetChildFilter(SvgVisitInfo& visit, std::span<const SvgElementType>& filter) override {
    return paint_.GetChildFilter(visit, filter);
  }
  Status Test(SvgVisitInfo& visit, bool& needs_own_style) override {
    // The skip is decided before the paint visitor sees the node, so it does no work for branches
    // that cannot matter.
    if (IsAside(visit)) return SVG_STATUS_SKIP;
    return paint_.Test(visit, needs_own_style);
  }
  Status Enter(SvgVisitInfo& visit) override {
    // The paint visitor must enter first: only then does the canvas state include the element's
    // own transform.
    const Status status = paint_.Enter(visit);
    // Copies met inside an instance are ignored, as they sit under a different transform. The
    // first direct visit is kept and later ones do not overwrite it.
    if (IsOk(status) && visit.node == &target_ && !visit.in_instance && !found_) {
      found_ = true;
      transform_ = visit.paint_state->values.transform;
    }
    return status;
  }
  Status Draw(SvgVisitInfo& visit) override { return paint_.Draw(visit); }
  Status Leave(SvgVisitInfo& visit, Status status) override { return paint_.Leave(visit, status); }

  bool found() const { return found_; }
  const SvgMatrix& transform() const { return transform_; }

 private:
  /// Whether the node can be passed over: it neither leads to the target nor lies within it, and what it holds does
  /// not decide how the rest is laid out, as the earlier children of a switch or of a text do. Below an element
  /// restyled in this walk everything is visited, as the restyling goes down to all it holds.
  bool IsAside(const SvgVisitInfo& visit) const {
    const HtmlElement& node = *visit.node;
    // Ancestors lead to the target and contribute to its transform; descendants contribute to its
    // box. For a rect inside one of two sibling groups, the other group may be skipped while the
    // rect's own group may not.
    if (&node == &target_ || node.IsAncestorOf(&target_) || target_.IsAncestorOf(&node)) return false;
    return !visit.restyle && !visit.text_state && !visit.Has(SvgVisitFlag::SwitchChild) && !node.IsText() &&
           !node.IsAnyOf(T::Text, T::Tspan, T::Tref, T::TextPath, T::TextArea, T::AltGlyph);
  }

  // Compared by address during the walk, so the element must outlive the probe.
  const HtmlElement& target_;
  SvgPaintVisitor paint_;
  bool found_ = false;
  SvgMatrix transform_;
};

/// Walks the element's document for boxes, without drawing. The transform found maps the element's user space to
/// CSS pixels of the document's box, the user's zoom and pan included.
Status MeasureElement(HtmlElement& element, SvgDocumentContext& document, std::optional<SvgMatrix>& transform) {
  transform.reset();
  std::unique_ptr<SvgCanvas> canvas;
  // One pixel is enough, because the canvas only carries the transform and other state through a
  // walk that measures boxes.
  RETURN_IF_ERROR(SvgCanvas::Create({1, 1}, canvas));
  canvas->Reset(document.tolerance());
  canvas->values.transform = document.GetCanvasTransform(1.0f);
  // A last resort for a document with neither a usable render job nor a laid-out box, so that the
  // walk always has a nonzero viewport to work with.
  SvgViewportSize viewport{100, 100};
  // The job's size is in device pixels, so it is divided by the scale: 600 by 300 at scale 2 gives
  // a viewport of 300 by 150. The positive test also guards the division.
  if (const SvgRenderJob* job = document.GetRenderJob(); job && job->scale() > 0) {
    viewport = {static_cast<float>(job->size().width) / job->scale(),
                static_cast<float>(job->size().height) / job->scale()};
  } else if (LogicalDocument* tree = document.root().GetRootDocument()) {
    if (const std::optional<Rect> rect = tree->GetElementRect(document.root()); rect && !rect->IsEmpty())
      viewport = {static_cast<float>(rect->width), static_cast<float>(rect->height)};
  }
  auto probe = std::make_unique<TransformProbe>(element);
  // Taken before the probe is moved into the walk. The walk then owns the probe, so this reference
  // is good only while walk is in scope.
  TransformProbe& seen = *probe;
  SvgVisitInfo visit;
  // The visit info holds bare pointers to locals of this function, which must all stay in place
  // until the walk has run.
  visit.canvas = canvas.get();
  visit.paint_state = canvas.get();
  visit.document = &document;
  visit.document_root = &document.root();
  visit.viewport = &viewport;
  visit.flags = SvgVisitFlag::BoundingBox;
  SvgTraversal walk;
  walk.SetUp(document.root(), std::move(probe), visit);
  // The status is kept and not returned at once, because the boxes above the element have to be
  // invalidated even when the walk fails.
  const Status status = walk.Run(false);
  // What lies above the element was measured from the way down alone, not from all that it holds.
  for (HtmlElement* above = element.parent(); above; above = above->parent()) {
    // Ancestors skipped parts of their content in this walk, so their boxes may be too small.
    // Invalidating them stops a later reader from taking a partial box for the full one. Ancestors
    // outside SVG have no such context and are passed over.
    if (SvgElementContext* context = above->IsSvg() ? SvgElementContext::Get(*above) : nullptr)
      context->InvalidateBox();
  }
  // An element that is not rendered is no failure here: the transform simply stays unset unless
  // the probe saw the target, and the caller decides what that means.
  if (IsError(status) && status != SVG_STATUS_NOT_RENDERED) return status;
  if (seen.found()) transform = seen.transform();
  return STATUS_OK;
}

/// Where a walk that measures the element starts: text pieces are laid out, and drawn, by the text they belong to,
/// in its user space; null for a piece outside any text.
HtmlElement* MeasuredFrom(HtmlElement& element) {
  // Elements other than text pieces are measured from themselves.
  if (!element.IsAnyOf(T::Tspan, T::Tref, T::TextPath, T::AltGlyph)) return &element;
  // Climbs through nested pieces, so a tspan inside a tspan inside a text yields the text. Leaving
  // SVG or running out of parents ends the climb with null.
  HtmlElement* root = element.parent();
  while (root && root->IsSvg() && !root->IsAnyOf(T::Text, T::TextArea)) root = root->parent();
  return root && root->IsSvg() ? root : nullptr;
}

/// Where the document's box lies in its own document, for inline SVG; the origin for a document of its own.
SvgPoint RootOffset(SvgDocumentContext& document) {
  HtmlElement& root = document.root();
  LogicalDocument* tree = root.GetRootDocument();
  // A root with no parent, or directly under the document's Root node, fills its own document, so
  // there is nothing to add.
  if (!tree || root.parent() == nullptr || root.parent()->type() == ElementType::Root) return {};
  const std::optional<Rect> rect = tree->GetElementRect(root);
  return rect ? SvgPoint{static_cast<float>(rect->x), static_cast<float>(rect->y)} : SvgPoint{};
}

}  // namespace

// Allocation does not throw, so a failure shows as a null out and is turned into STATUS_NO_MEMORY
// in one place at the end.
Status SvgDom::CreateValue(SvgScriptValueKind kind, SvgValueRef& out) {
  out = nullptr;
  switch (kind) {
    case SvgScriptValueKind::Matrix: out = new (std::nothrow) SvgMatrixValue(); break;
    case SvgScriptValueKind::Rect: out = new (std::nothrow) SvgRectValue(); break;
    case SvgScriptValueKind::Point: out = new (std::nothrow) SvgPointValue(); break;
    case SvgScriptValueKind::Path: out = new (std::nothrow) SvgPathValue(); break;
    case SvgScriptValueKind::RgbColor: {
      SvgPaint paint(SvgPaintType::Rgb);
      paint.color = 0;
      out = new (std::nothrow) SvgPaintValue(paint);
      break;
    }
    default: return STATUS_NOT_SUPPORTED;
  }
  return out ? STATUS_OK : STATUS_NO_MEMORY;
}

std::optional<SvgScriptValueKind> SvgDom::ScriptKindOf(const SvgValue& value) {
  switch (value.kind()) {
    case SvgValueKind::Matrix: return SvgScriptValueKind::Matrix;
    case SvgValueKind::Rect: return SvgScriptValueKind::Rect;
    case SvgValueKind::Point: return SvgScriptValueKind::Point;
    case SvgValueKind::Path: return SvgScriptValueKind::Path;
    // Both colour-bearing classes appear to scripts as one kind, which is why colours are compared
    // by RgbOf elsewhere and not by value kind.
    case SvgValueKind::Paint:
    case SvgValueKind::Color: return SvgScriptValueKind::RgbColor;
    default: return std::nullopt;
  }
}

bool SvgDom::IsPresentationTrait(const HtmlElement& element, AttrKey key) {
  return element.IsSvg() && IsSvgKey(key) &&
         SvgAttrAllowsInherit(static_cast<SvgAttr>(key.code), SvgElementTypeOf(element));
}

WideString SvgDom::ReadStyleAt(HtmlElement& element, SvgTraitLayer layer, const std::function<WideString()>& read) {
  LogicalDocument* document = element.GetRootDocument();
  SvgEngine* engine = SvgEngine::TryGet();
  // Without a document, an engine or an SVG element there is no layer to choose, so the style is
  // read as it stands.
  if (!document || !engine || !element.IsSvg()) return read();
  // Layout first, so that the read below restyles nothing of its own.
  document->UpdateLayout();
  // Runs from the element outward and holds a reference to each old style, which keeps it alive
  // until it is put back below.
  std::vector<std::pair<HtmlElement*, Ref<CascadedStyle>>> kept;
  for (HtmlElement* node = &element; node && node->IsSvg(); node = node->parent())
    kept.emplace_back(node, node->cascade_cache());
  DocumentProfile& profile = document->profile();
  StyleResolver& resolver = StyleResolver::Of(profile);
  // This switch belongs to the engine and not to this call. It has to be on again before
  // returning, whichever layer was asked for, or later styling would miss animation.
  engine->SetUseAnimatedValues(layer == SvgTraitLayer::Presentation);
  // From the outermost down, each inheriting from the style just made above it.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it)
    it->first->SetCascadeCache(resolver.Resolve(*it->first, profile).get());
  engine->SetUseAnimatedValues(true);
  // The callback runs while the temporary styles are installed, and they are replaced on the next
  // line. It must therefore return finished text and keep no pointer into them.
  WideString text = read();
  for (auto& [node, style] : kept) node->SetCascadeCache(style.get());
  return text;
}

Status SvgDom::GetTraitText(HtmlElement& element, AttrKey key, SvgTraitLayer layer,
                            const std::optional<WideString>& style_text, WideString& out) {
  out.clear();
  if (style_text) {
    // display reads as the two states that matter to rendering.
    if (key == SvgAttr::Display) {
      out = *style_text == u"none" ? u"none" : u"inline";
      return STATUS_OK;
    }
    out = *style_text;
    return STATUS_OK;
  }
  // The id and attributes outside the SVG vocabulary are returned as raw text, without lacuna
  // values or layers. An absent one is reported as not supported.
  if (!IsSvgKey(key) || key == SvgAttr::Id) {
    std::optional<WideString> text = element.GetAttrAsText(key);
    if (!text) return STATUS_NOT_SUPPORTED;
    out = std::move(*text);
    return STATUS_OK;
  }
  const SvgAttribute* holder = SvgFindAttribute(element, key);
  // Takes the stored base directly. TraitValue would refuse one flagged AnimationBase, so this
  // path and the one below can differ for the same attribute.
  if (layer == SvgTraitLayer::Base && holder && holder->base() && !holder->base()->HasFlag(SvgValueFlag::ParseError) &&
      !NamesAnotherDocument(element, key, holder->base())) {
    // The value as the engine holds it, printed in its own form, not the text the attribute was written in.
    const Status printed = holder->base()->PrintWithInherit(out);
    return IsError(printed) ? STATUS_NOT_SUPPORTED : STATUS_OK;
  }
  // Reached for the presentation layer, and for a base that is absent, broken or foreign; the
  // latter then print the lacuna value where there is one.
  const SvgValueRef value = TraitValue(element, key, layer, std::nullopt);
  if (!value) return STATUS_NOT_SUPPORTED;
  const Status status = value->PrintWithInherit(out);
  return IsError(status) ? STATUS_NOT_SUPPORTED : STATUS_OK;
}

Status SvgDom::GetFloatTrait(HtmlElement& element, AttrKey key, SvgTraitLayer layer,
                             const std::optional<WideString>& style_text, double& out) {
  out = 0;
  if (!IsSvgKey(key)) return STATUS_NOT_SUPPORTED;
  const auto attr = static_cast<SvgAttr>(key.code);
  const SvgValueRef value = TraitValue(element, key, layer, style_text);
  std::optional<double> number = NumberOf(value.get());
  // A computed style that yields no number is never replaced by zero; the zero default is for
  // geometry attributes read without style text.
  if (!number && style_text) return STATUS_NOT_SUPPORTED;
  if (!number) {
    // Zero stands in only for an absent value. A missing width gives 0, but a width in a unit that
    // NumberOf cannot convert is present and so gives STATUS_NOT_SUPPORTED.
    if (value || std::find(std::begin(kGeometry), std::end(kGeometry), attr) == std::end(kGeometry))
      return STATUS_NOT_SUPPORTED;
    number = 0;
  }
  double result = *number;
  // Range limits apply on reading and leave the stored value alone: an offset of 1.4 reads as 1,
  // and a width of -5 as 0.
  if (attr == SvgAttr::Offset) result = std::clamp(result, 0.0, 1.0);
  if ((attr == SvgAttr::Width || attr == SvgAttr::Height) && result < 0) result = 0;
  // Out-of-range style values fall back to a fixed default instead of the nearest limit: a miter
  // limit of 0.5 reads as 4, and an audio level of 1.5 as 1. Without style text the number passes
  // unchanged.
  if (style_text) {
    if (attr == SvgAttr::StrokeWidth && result < 0) result = 1;
    if (attr == SvgAttr::StrokeMiterlimit && result < 1) result = 4;
    if (attr == SvgAttr::AudioLevel && (result < 0 || result > 1)) result = 1;
  }
  out = result;
  return STATUS_OK;
}

Status SvgDom::GetValueTrait(HtmlElement& element, AttrKey key, SvgTraitLayer layer,
                             const std::optional<WideString>& style_text, SvgScriptValueKind kind, SvgValueRef& out) {
  out = nullptr;
  if (!IsSvgKey(key)) return STATUS_NOT_SUPPORTED;
  if (kind == SvgScriptValueKind::Matrix) {
    if (!IsTransformAttribute(key)) return STATUS_NOT_SUPPORTED;
    // Matrices bypass TraitValue and the style text, since the transform is computed from the
    // element for the requested layer.
    const SvgMatrix matrix = SvgGetTransformMatrix(
        element, key, layer == SvgTraitLayer::Base ? SvgValueRequest::Base : SvgValueRequest::Effective);
    out = new (std::nothrow) SvgMatrixValue(matrix);
    return out ? STATUS_OK : STATUS_NO_MEMORY;
  }
  const SvgValueRef value = TraitValue(element, key, layer, style_text);
  if (!value) {
    // Only what the attribute could hold has a default.
    const SvgValueKind attribute_kind = KindOf(element, key);
    // An absent path attribute thus gives an empty path object that a script can fill, while
    // asking for a path where the attribute holds a colour is refused. Points have no default
    // here.
    const bool fits = (kind == SvgScriptValueKind::Rect && attribute_kind == SvgValueKind::Rect) ||
                      (kind == SvgScriptValueKind::Path && attribute_kind == SvgValueKind::Path) ||
                      (kind == SvgScriptValueKind::RgbColor &&
                       (attribute_kind == SvgValueKind::Paint || attribute_kind == SvgValueKind::Color));
    return fits ? CreateValue(kind, out) : STATUS_NOT_SUPPORTED;
  }
  const SvgValue* held = Unwrapped(value.get());
  switch (kind) {
    case SvgScriptValueKind::Rect:
    case SvgScriptValueKind::Path:
      if (!held || ScriptKindOf(*held) != kind) return STATUS_NOT_SUPPORTED;
      // The script gets its own copy, so editing the object leaves the attribute's value untouched
      // until it is written back.
      out = held->Clone();
      break;
    case SvgScriptValueKind::RgbColor: {
      const std::optional<ColorValue> rgb = RgbOf(held);
      if (!rgb) return STATUS_NOT_SUPPORTED;
      // A fresh plain RGB paint is built whatever the source was, so a URI or ICC part of the
      // original is not carried over.
      SvgPaint paint(SvgPaintType::Rgb);
      paint.color = *rgb;
      out = new (std::nothrow) SvgPaintValue(paint);
      break;
    }
    default: return STATUS_NOT_SUPPORTED;
  }
  return out ? STATUS_OK : STATUS_NO_MEMORY;
}

Status SvgDom::CheckTraitText(HtmlElement& element, AttrKey key, WideView text) {
  // Attributes of other vocabularies have no trait syntax to check and are accepted as they are;
  // so are named keys and the id.
  if (!IsSvgKey(key) && key.vocabulary != NamespaceType::Xlink) return STATUS_OK;
  if (key.IsNamed() || key == SvgAttr::Id) return STATUS_OK;
  SvgValueRef value;
  // Not supported has two meanings here. It is a rejection when the attribute has a known kind,
  // but for the kind Any it only means that no parser exists, which is acceptable.
  const Status status = ParseTraitText(element, key, text, value);
  // Attributes that no value class holds are kept as text.
  return status == STATUS_NOT_SUPPORTED && KindOf(element, key) == SvgValueKind::Any ? STATUS_OK : status;
}

Status SvgDom::TraitTextOfNumber(const HtmlElement& element, AttrKey key, double number, WideString& out) {
  out.clear();
  if (key.vocabulary == NamespaceType::Xlink || (IsSvgKey(key) && key.IsNamed())) return STATUS_NOT_SUPPORTED;
  // Only SVG attributes are held to a numeric kind. Keys of other vocabularies, apart from XLink,
  // skip this test and simply get the number's text.
  if (IsSvgKey(key)) {
    const SvgValueKind kind = KindOf(element, key);
    if (kind != SvgValueKind::Number && kind != SvgValueKind::Length && kind != SvgValueKind::FontSize)
      return STATUS_NOT_SUPPORTED;
  }
  // Narrowing to float happens before printing, so a large integer may lose its last digits:
  // 16777217 becomes 16777216.
  SvgAppendNumber(out, static_cast<float>(number));
  return STATUS_OK;
}

Status SvgDom::TraitTextOfValue(const HtmlElement& element, AttrKey key, const SvgValue& value, WideString& out) {
  out.clear();
  if (!IsSvgKey(key)) return STATUS_NOT_SUPPORTED;
  const SvgValueKind kind = KindOf(element, key);
  if (const auto* matrix = SvgValueAs<SvgMatrixValue>(&value)) {
    // Checked against the key and not the kind, so only the three transform attributes take a
    // matrix.
    if (!IsTransformAttribute(key)) return STATUS_NOT_SUPPORTED;
    const SvgMatrix& m = matrix->matrix;
    out = u"matrix(";
    for (int i = 0; i < 6; ++i) {
      if (i) out += u',';
      SvgAppendNumber(out, m.ElementAt(i));
    }
    out += u')';
    return STATUS_OK;
  }
  if (value.kind() == SvgValueKind::Rect || value.kind() == SvgValueKind::Path) {
    // Rectangles and paths need an exact match, as the text of one means nothing to an attribute
    // of the other kind.
    if (kind != value.kind()) return STATUS_NOT_SUPPORTED;
    return IsError(value.PrintValue(out)) ? STATUS_ERROR : STATUS_OK;
  }
  // Paint and colour values are interchangeable here: either may be stored in an attribute of
  // either kind, written as hex. Values left over, such as points, are refused at the end.
  if (const std::optional<ColorValue> rgb = RgbOf(&value)) {
    if (kind != SvgValueKind::Paint && kind != SvgValueKind::Color) return STATUS_NOT_SUPPORTED;
    out = ColorToText(*rgb, ColorForm::Hex);
    return STATUS_OK;
  }
  return STATUS_NOT_SUPPORTED;
}

Status SvgDom::GetBBox(HtmlElement& element, bool screen, SvgRect& out) {
  out = {};
  SvgDocumentContext* document = DocumentOf(element);
  if (!document) return STATUS_ERROR;
  // The walk may start at an enclosing text, but the box is read from the context of the element
  // that was asked about.
  HtmlElement* start = MeasuredFrom(element);
  if (!start) return STATUS_ERROR;
  std::optional<SvgMatrix> transform;
  RETURN_IF_ERROR(MeasureElement(*start, *document, transform));
  const SvgElementContext* context = SvgElementContext::Get(element);
  // No valid box after the walk reads as a zero rectangle with success. Only a screen request that
  // also found no transform is an error.
  if (!context || !context->IsBoxValid()) return screen && !transform ? STATUS_ERROR : STATUS_OK;
  const SvgBounds& box = context->box();
  if (box.IsEmpty()) return STATUS_OK;
  if (!screen) {
    // Bounds are kept as edges and scripts get origin and size: edges 10, 20 to 40, 60 become x
    // 10, y 20, width 30, height 40.
    out = {box.min_x, box.min_y, box.max_x - box.min_x, box.max_y - box.min_y};
    return STATUS_OK;
  }
  // A transform that flattens the element leaves it no box on the screen.
  if (SvgMatrix inverse = transform.value_or(SvgMatrix()); !transform || !inverse.Invert()) return STATUS_ERROR;
  // The box goes to the screen the way the element is drawn: forward through its transform.
  const SvgBounds mapped = SvgTransformBounds(*transform, box.min_x, box.min_y, box.max_x, box.max_y);
  // The transform ends at the corner of the document's own box, so the offset of inline SVG is
  // added after mapping. It shifts the origin and leaves the size alone.
  const SvgPoint offset = RootOffset(*document);
  out = {mapped.min_x + offset.x, mapped.min_y + offset.y, mapped.max_x - mapped.min_x, mapped.max_y - mapped.min_y};
  return STATUS_OK;
}

Status SvgDom::GetClientRect(const HtmlElement& element, Rect& out) {
  // Asks the engine for the rectangle it has and runs no walk, unlike GetBBox.
  const std::optional<Rect> rect = SvgEngine::Get().GetElementRect(element);
  out = rect.value_or(Rect());
  return rect ? STATUS_OK : STATUS_ERROR;
}

Status SvgDom::GetScreenCTM(HtmlElement& element, SvgMatrix& out) {
  out = {};
  SvgDocumentContext* document = DocumentOf(element);
  if (!document) return STATUS_ERROR;
  // A text piece reports the transform of the text it belongs to, since it is laid out in that
  // text's user space.
  HtmlElement* start = MeasuredFrom(element);
  if (!start) return STATUS_ERROR;
  std::optional<SvgMatrix> transform;
  RETURN_IF_ERROR(MeasureElement(*start, *document, transform));
  // An element that the walk never entered has no transform; out then stays at its default.
  if (!transform) return STATUS_ERROR;
  out = *transform;
  const SvgPoint offset = RootOffset(*document);
  out.Translate(offset.x, offset.y);
  return STATUS_OK;
}

Status SvgDom::GetCurrentTime(const HtmlElement& element, double& seconds) {
  seconds = 0;
  const SvgDocumentContext* document = DocumentOf(element);
  if (!document) return STATUS_ERROR;
  // While a time is forced, scripts read it in place of the document's clock, even after a seek.
  const std::optional<SvgTime> forced = SvgGetForcedAnimationTime();
  seconds = static_cast<double>(forced ? *forced : document->AnimationTime(GetRuntimeMS())) * 0.001;
  return STATUS_OK;
}

Status SvgDom::SetCurrentTime(HtmlElement& element, double seconds) {
  SvgDocumentContext* document = DocumentOf(element);
  if (!document) return STATUS_ERROR;
  const double milliseconds = seconds * 1000.0;
  // Negative times clamp to 0, and NaN or infinity also become 0. The upper limit keeps the
  // conversion to an integer time in range; 2.5 seconds gives 2500.
  const SvgTime t = std::isfinite(milliseconds) ? static_cast<SvgTime>(std::clamp(milliseconds, 0.0, 1e15)) : 0;
  // The seek must come first, as ApplyClock works out its time from the clock that the seek has
  // just moved.
  document->SeekAnimations(t, GetRuntimeMS());
  ApplyClock(*document);
  return STATUS_OK;
}

Status SvgDom::PauseElement(HtmlElement& element) {
  SvgDocumentContext* document = DocumentOf(element);
  if (!document) return STATUS_NO_MEMORY;
  document->PauseAnimations(true, GetRuntimeMS());
  return STATUS_OK;
}

Status SvgDom::ResumeElement(HtmlElement& element) {
  SvgDocumentContext* document = DocumentOf(element);
  if (!document) return STATUS_NO_MEMORY;
  document->PauseAnimations(false, GetRuntimeMS());
  // Resuming asks for a frame so that drawing picks up again with the running clock; pausing needs
  // no new picture.
  AskForFrame(*document);
  return STATUS_OK;
}

Status SvgDom::IsPaused(const HtmlElement& element, bool& paused) {
  paused = false;
  const SvgDocumentContext* document = DocumentOf(element);
  if (!document) return STATUS_ERROR;
  paused = document->animations_paused();
  return STATUS_OK;
}

namespace {

Status AddScriptTime(HtmlElement& element, double offset_seconds, bool begin) {
  // Tested before the context is fetched, so that other elements do not get one created for them.
  if (!IsTimedElement(element)) return STATUS_ERROR;
  SvgDocumentContext* document = DocumentOf(element);
  SvgElementContext* context = SvgElementContext::GetOrCreate(element);
  if (!document || !context) return STATUS_ERROR;
  const double now = GetRuntimeMS();
  // The clock starts with the first thing that needs it.
  if (document->start_time() < 0 && !document->animations_paused()) document->SetStartTime(now);
  // The present is taken after the clock may have been started above, so a first call measures its
  // offset from a running clock.
  const std::optional<SvgTime> forced = SvgGetForcedAnimationTime();
  const SvgTime present = forced ? *forced : document->AnimationTime(now);
  // Unlike a seek, an offset may be negative: at 4000 ms, an offset of -1.5 seconds records the
  // time 2500. A non-finite offset counts as none.
  const double offset = std::isfinite(offset_seconds) ? std::clamp(offset_seconds * 1000.0, -1e15, 1e15) : 0;
  const SvgTime time = SvgTimeAdd(present, static_cast<SvgTime>(offset));
  // Creating the list, inserting the time and applying the clock run inside the trap, and its
  // status is what the caller gets.
  return TrapFrame::Run([&] {
    SvgElementContext::ScriptTimes& times = context->GetOrCreateScriptTimes();
    (begin ? times.begins : times.ends).Insert(time);
    ApplyClock(*document);
  });
}

}  // namespace

Status SvgDom::BeginElementAt(HtmlElement& element, double offset_seconds) {
  return AddScriptTime(element, offset_seconds, true);
}

Status SvgDom::EndElementAt(HtmlElement& element, double offset_seconds) {
  return AddScriptTime(element, offset_seconds, false);
}

Status SvgDom::GetCurrentScale(const HtmlElement& svg, double& scale) {
  const SvgDocumentContext* document = RootContextOf(svg);
  if (!document) return STATUS_ERROR;
  scale = document->scale();
  return STATUS_OK;
}

Status SvgDom::SetCurrentScale(HtmlElement& svg, double scale) {
  SvgDocumentContext* document = RootContextOf(svg);
  if (!document) return STATUS_ERROR;
  // The new scale is in place before the zoom event is sent, so a handler that reads the scale
  // sees the new value.
  document->SetScale(static_cast<float>(scale));
  AskForFrame(*document);
  // A zoom by script is a zoom as much as one by the user.
  LogicalDocument* tree = svg.GetRootDocument();
  // With no frames document there is nobody to tell, and the call still succeeds. Rotation and pan
  // changes send no event from here.
  if (FramesDocument* frames = tree ? tree->frames_document() : nullptr)
    frames->HandleEvent(DomEventType::SvgZoom, svg);
  return STATUS_OK;
}

Status SvgDom::GetCurrentRotate(const HtmlElement& svg, double& degrees) {
  const SvgDocumentContext* document = RootContextOf(svg);
  if (!document) return STATUS_ERROR;
  degrees = document->rotation();
  return STATUS_OK;
}

Status SvgDom::SetCurrentRotate(HtmlElement& svg, double degrees) {
  SvgDocumentContext* document = RootContextOf(svg);
  if (!document) return STATUS_ERROR;
  document->SetRotation(static_cast<float>(degrees));
  AskForFrame(*document);
  return STATUS_OK;
}

Status SvgDom::GetCurrentTranslate(const HtmlElement& svg, SvgPoint& translate) {
  const SvgDocumentContext* document = RootContextOf(svg);
  if (!document) return STATUS_ERROR;
  translate = document->pan();
  return STATUS_OK;
}

Status SvgDom::SetCurrentTranslate(HtmlElement& svg, SvgPoint translate) {
  SvgDocumentContext* document = RootContextOf(svg);
  if (!document) return STATUS_ERROR;
  // Replaces the pan outright instead of adding to it.
  document->SetPan(translate);
  AskForFrame(*document);
  return STATUS_OK;
}

bool SvgDom::HasFeature(WideView feature, std::optional<WideView> version) {
  // An empty version counts as none given. With any other version, such as 2.0, the answer is
  // false without looking at the feature.
  if (version && !version->empty() && *version != u"1.0" && *version != u"1.1") return false;
  return SvgIsFeatureSupported(feature);
}

}  // namespace torvi
