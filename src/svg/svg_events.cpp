// What user input does to SVG: the pointer's shape, zooming and panning by pointer, links, and the animations of a
// document that is not shown.

#include <cmath>
#include <vector>

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "display/views/content_view.h"
#include "document/dom_event_data.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_image.h"
#include "document/tree/element_range.h"
#include "foundation/time/clock.h"
#include "layout/content/layout_content.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/input/input_action.h"
#include "prefs/input/input_manager.h"
#include "svg/animation/svg_document_timeline.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_document_image.h"
#include "svg/render/svg_use_instance.h"
#include "svg/svg_document_manager.h"
#include "svg/svg_dom.h"
#include "svg/svg_engine.h"
#include "svg/text/svg_editable_text.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_keywords.h"
#include "svg/values/svg_value_classes.h"

namespace torvi {

namespace {

using T = SvgElementType;

/// The cursor keywords of the cursor property, by their code in its keyword table.
constexpr std::optional<CursorShape> kCursorShapes[] = {
    std::nullopt,  // auto
    CursorShape::Crosshair,
    CursorShape::Arrow,
    CursorShape::Link,
    CursorShape::Move,
    CursorShape::ResizeEast,
    CursorShape::ResizeNorthEast,
    CursorShape::ResizeNorthWest,
    CursorShape::ResizeNorth,
    CursorShape::ResizeSouthEast,
    CursorShape::ResizeSouthWest,
    CursorShape::ResizeSouth,
    CursorShape::ResizeWest,
    CursorShape::Text,
    CursorShape::Busy,
    CursorShape::Help,
};

constexpr int32_t kZoomAndPanMagnify = 2;
/// Each pointer zoom changes the scale by this much.
constexpr float kPointerZoomStep = 0.25f;

/// What the keys held with a press ask of zoom and pan: Ctrl zooms in, Ctrl and Shift zoom out, Alt pans.
enum class PointerIntent { None, ZoomIn, ZoomOut, Pan };

PointerIntent IntentOf(KeyModifiers modifiers) {
  const bool ctrl = modifiers.Has(KeyModifier::Ctrl), shift = modifiers.Has(KeyModifier::Shift);
  const bool alt = modifiers.Has(KeyModifier::Alt);
  if (alt && !ctrl && !shift) return PointerIntent::Pan;
  if (ctrl && !alt) return shift ? PointerIntent::ZoomOut : PointerIntent::ZoomIn;
  return PointerIntent::None;
}

bool IsStandalone(const SvgDocumentContext& document) {
  const HtmlElement* parent = document.root().parent();
  return !parent || parent->type() == ElementType::Root;
}

/// Whether the panned content still covers the view on one axis: pan `t`, view `view`, content `content` wide.
bool PanKeepsCover(float view, float t, float scale, float content) { return t <= 0 && t + content * scale - view > 0; }

Tab* TabOf(FramesDocument& document) { return document.GetTab(); }

void AskForFrame(HtmlElement& root) {
  LogicalDocument* tree = root.GetRootDocument();
  if (SvgDocumentManager* manager = tree ? tree->svg_manager() : nullptr) manager->ScheduleRepaint(0);
}

/// The document's zoom and pan by pointer. True when the event was taken.
bool HandlePointer(FramesDocument& frames, SvgDocumentContext& document, const DomEventData& event) {
  HtmlElement& root = document.root();
  if (SvgGetKeyword(root, SvgAttr::ZoomAndPan, SvgKeywords::ZoomAndPan, kZoomAndPanMagnify) != kZoomAndPanMagnify)
    return false;
  const PointerIntent intent = IntentOf(event.modifiers);
  // A document of its own pans with the view that shows it.
  if (intent == PointerIntent::Pan && IsStandalone(document)) return false;
  const bool panning = document.HasFlag(SvgDocumentFlag::Panning);
  // In the coordinates of the page, where the picture's box is.
  const Point position = event.client + frames.GetScrollPosition();
  const SvgPoint pointer{static_cast<float>(position.x), static_cast<float>(position.y)};
  Tab* tab = TabOf(frames);
  switch (event.type) {
    case DomEventType::MouseOver:
      if (!panning && intent == PointerIntent::Pan && tab) tab->SetCursor(CursorShape::Move, true);
      return false;
    case DomEventType::MouseOut:
      if (tab) tab->ResetDocumentCursor();
      return false;
    case DomEventType::MouseDown: {
      if (panning || intent == PointerIntent::None) return false;
      document.SetPanAnchor(pointer);
      if (intent == PointerIntent::Pan) {
        document.SetFlag(SvgDocumentFlag::Panning);
        return true;
      }
      LogicalDocument* tree = root.GetRootDocument();
      const std::optional<Rect> box = tree ? tree->GetElementRect(root) : std::nullopt;
      if (!box) return false;
      // The point pressed comes to the middle of the box, then the scale changes.
      const SvgPoint middle{static_cast<float>(box->x) + static_cast<float>(box->width) / 2,
                            static_cast<float>(box->y) + static_cast<float>(box->height) / 2};
      document.PanTo(middle, {.x = true, .y = true});
      const float step = intent == PointerIntent::ZoomIn ? kPointerZoomStep : -kPointerZoomStep;
      document.SetScale(std::max(0.0f, document.scale() + step));
      AskForFrame(root);
      frames.HandleEvent(DomEventType::SvgZoom, root);
      return true;
    }
    case DomEventType::MouseMove: {
      if (!panning) return false;
      LogicalDocument* tree = root.GetRootDocument();
      const std::optional<Rect> box = tree ? tree->GetElementRect(root) : std::nullopt;
      if (!box) return false;
      const SvgPoint anchor = document.pan_anchor();
      const SvgPoint candidate{pointer.x + document.pan().x - anchor.x, pointer.y + document.pan().y - anchor.y};
      const auto width = static_cast<float>(box->width), height = static_cast<float>(box->height);
      const SvgPoint before = document.pan();
      document.PanTo(pointer, {.x = PanKeepsCover(width, candidate.x, document.scale(), width),
                               .y = PanKeepsCover(height, candidate.y, document.scale(), height)});
      AskForFrame(root);
      if (!(document.pan() == before)) frames.HandleEvent(DomEventType::SvgScroll, root);
      if (tab) tab->SetCursor(CursorShape::Move, true);
      return true;
    }
    case DomEventType::MouseUp:
      if (!panning) return false;
      document.SetFlag(SvgDocumentFlag::Panning, false);
      if (tab) tab->ResetDocumentCursor();
      return true;
    default: return false;
  }
}

}  // namespace

std::optional<CursorShape> SvgEngine::GetCursor(const HtmlElement& element) {
  for (const HtmlElement* node = &element; node && node->IsSvg(); node = node->parent()) {
    const std::optional<SvgKeywordReading> keyword = SvgGetCursorKeyword(SvgGetSourceElement(*node));
    if (!keyword) continue;
    if (keyword->code < 0 || static_cast<size_t>(keyword->code) >= std::size(kCursorShapes)) return std::nullopt;
    return kCursorShapes[keyword->code];
  }
  return std::nullopt;
}

void SvgEngine::HandleEvent(FramesDocument& document, HtmlElement& target, DomEventType type) {
  if (type == DomEventType::SvgLoad) {
    DispatchSvgLoad(document);
    return;
  }
  HandleEvent(document, DomEventData{.type = type, .target = &target});
}

void SvgEngine::DispatchSvgLoad(FramesDocument& frames) {
  LogicalDocument* tree = frames.GetLogicalDocument();
  HtmlElement* top = tree ? tree->document_element() : nullptr;
  if (!top) return;
  // The elements are gathered first: a handler may change the tree.
  std::vector<HtmlElement*> listening;
  for (HtmlElement& node : Subtree(*top)) {
    if (!node.IsSvg()) continue;
    const SvgDocumentContext* context = SvgDocumentContext::Find(node);
    if (!context) continue;
    if (&context->root() == &node || node.HasEventHandler(DomEventType::SvgLoad)) listening.push_back(&node);
  }
  for (HtmlElement* node : listening) {
    if (!top->IsAncestorOf(node) && node != top) continue;
    frames.HandleEvent(DomEventType::SvgLoad, *node);
  }
}

void SvgEngine::DispatchSvgError(FramesDocument& frames, HtmlElement& element) {
  if (frames.HasEventHandler(&element, nullptr, DomEventType::SvgError))
    frames.HandleEvent(DomEventType::SvgError, element);
}

void SvgEngine::HandleEvent(FramesDocument& frames, const DomEventData& event) {
  if (!event.target) return;
  HtmlElement& target = *event.target;
  SvgDocumentContext* document = SvgDocumentContext::Find(target);
  if (!document) return;
  // A hidden frame's document has loaded: the frame's load reaches the element that the holder stands in.
  if (event.type == DomEventType::Load &&
      (SvgDocumentContext::IsExternalHolder(target) || &document->root() == &target ||
       target.IsAnyOf(T::Image, T::FeImage, T::Animation, T::ForeignObject))) {
    document->OnResourceLoaded(frames, target);
    // The drawing an animation element shows is brought to the time its host stands at, and runs on with it.
    if (target.IsMatchingType(T::Animation)) {
      IgnoreStatus(SvgApplyAnimationsAt(document->root(),
                                        SvgGetForcedAnimationTime().value_or(document->AnimationTime(GetRuntimeMS()))));
      LogicalDocument* tree = target.GetRootDocument();
      if (SvgDocumentManager* manager = tree ? tree->svg_manager() : nullptr) manager->ScheduleRepaint(0);
    }
    return;
  }
  if (event.type == DomEventType::SvgLoad) {
    // The animations run from the moment their document has loaded.
    if (document->start_time() < 0) document->SetStartTime(GetRuntimeMS());
    return;
  }
  const bool selecting = HandleTextSelectionEvent(frames, target, event.type, event.modifiers);
  // A press that starts a selection does not pan as well.
  if (!selecting) HandlePointer(frames, *document, event);
  // Pressed in, the drawing takes the keys that are its own, unless text of it is being edited.
  if (event.type == DomEventType::MouseUp && document->image()) {
    const InputManager* input = InputManager::TryGet();
    if (input && !dynamic_cast<const SvgEditableText*>(input->GetKeyboardInputContext()))
      static_cast<SvgDocumentImage*>(document->image())->Focus();
  }
  // A resource that failed to load is an SVG error to the element, which its onerror attribute listens for.
  if (event.type == DomEventType::Error) DispatchSvgError(frames, target);
}

void SvgEngine::OnDocumentCurrentChanged(FramesDocument& document, bool current) {
  LogicalDocument* tree = document.GetLogicalDocument();
  HtmlElement* top = tree ? tree->document_element() : nullptr;
  if (!top) return;
  const double now = GetRuntimeMS();
  for (HtmlElement& node : Subtree(*top)) {
    if (!node.IsMatchingType(T::Svg)) continue;
    SvgDocumentContext* context = SvgDocumentContext::Find(node);
    if (!context || &context->root() != &node) continue;
    // A document that is not shown keeps its animations where they were.
    context->PauseAnimationsForView(!current, now);
    if (current) AskForFrame(node);
  }
}

WideString SvgEngine::GetLinkTarget(const HtmlElement& link) {
  if (link.GetAttrAsText(XLinkAttr::Show) == u"new") return u"_blank";
  const Url url = GetHrefUrl(link);
  std::optional<WideString> target = link.GetAttrAsText(SvgAttr::Target);
  if (url.GetScheme() == SchemeType::Javascript) return target.value_or(WideString());
  if (!target || target->empty() || *target == u"_replace") return u"_self";
  return *target;
}

bool SvgEngine::FollowLinkInDocument(const HtmlElement& link) {
  const auto* href = SvgGetValue<SvgUrlValue>(link, XLinkAttr::Href);
  if (!href || !href->text.starts_with(u'#')) return false;
  LogicalDocument* tree = link.GetRootDocument();
  HtmlElement* target = tree ? tree->GetElementById(WideView(href->text).substr(1)) : nullptr;
  // A link to an animation begins it, now; followed again, it takes the drawing back to the time it began it.
  if (!target || !target->IsAnyOf(T::Set, T::Animate, T::AnimateColor, T::AnimateMotion, T::AnimateTransform))
    return false;
  SvgElementContext* context = SvgElementContext::GetOrCreate(*target);
  SvgDocumentContext* document = SvgDocumentContext::Find(*target);
  if (!context || !document) return false;
  if (const SvgElementContext::ScriptTimes* times = context->script_times(); times && times->link_begin)
    return IsOk(SvgDom::SetCurrentTime(*target, static_cast<double>(*times->link_begin) * 0.001));
  if (IsError(SvgDom::BeginElementAt(*target, 0))) return false;
  const std::optional<SvgTime> forced = SvgGetForcedAnimationTime();
  const SvgTime begun = forced ? *forced : document->AnimationTime(GetRuntimeMS());
  return IsOk(TrapFrame::Run([&] { context->GetOrCreateScriptTimes().link_begin = begun; }));
}

namespace {

/// The picture that the document's actions work on: the one of a document of its own, else the first one inside
/// the page.
SvgDocumentContext* ActionTarget(FramesDocument& frames) {
  LogicalDocument* tree = frames.GetLogicalDocument();
  HtmlElement* top = tree ? tree->document_element() : nullptr;
  if (!top) return nullptr;
  for (HtmlElement& node : Subtree(*top)) {
    if (!node.IsMatchingType(T::Svg)) continue;
    SvgDocumentContext* context = SvgDocumentContext::Find(node);
    if (context && &context->root() == &node) return context;
  }
  return nullptr;
}

bool AllowsZoomAndPan(const SvgDocumentContext& document) {
  return SvgGetKeyword(document.root(), SvgAttr::ZoomAndPan, SvgKeywords::ZoomAndPan, kZoomAndPanMagnify) ==
         kZoomAndPanMagnify;
}

/// Whether the drawing's actions can be taken now; false for the actions that are not its own.
bool AnswerActionState(SvgDocumentContext& document, InputAction& asked) {
  using enum Action;
  switch (asked.id) {
    case SvgZoomIn:
    case SvgZoomOut:
    case SvgZoom:
    case SvgResetPan: asked.SetEnabledState(AllowsZoomAndPan(document)); return true;
    // With animations switched off by the user there is nothing to start, stop or pause.
    case SvgStartAnimation:
      asked.SetEnabledState(SvgAnimationsEnabled(document.root()) && document.animations_paused());
      return true;
    case SvgStopAnimation:
    case SvgPauseAnimation:
      asked.SetEnabledState(SvgAnimationsEnabled(document.root()) && !document.animations_paused());
      return true;
    case SvgSetQuality: asked.SetSelectedState(asked.data == document.tolerance()); return true;
    default: return false;
  }
}

/// Whether the drawing is laid out as a drawing: a root without a box, or whose box shows something else, has no
/// view to zoom.
bool IsShownAsDrawing(const SvgDocumentContext& document) {
  const LayoutBox* box = document.root().layout_box();
  LayoutContent* content = box ? box->GetContent() : nullptr;
  return content && content->GetSvgImage();
}

/// Where an action from the pointer was, in the page's coordinates; none for an action from the keys, which has no
/// point of its own.
std::optional<Point> ActionPointInPage(FramesDocument& frames, const InputAction& action) {
  if (action.position.IsEmpty()) return std::nullopt;
  PaintDevice* device = frames.GetVisualDevice();
  ContentView* view = device ? device->GetViews().GetView() : nullptr;
  if (!view) return std::nullopt;
  const Point in_view = action.position.Origin() - view->ToScreen({});
  return device->ScalePointToDoc(in_view) + frames.GetScrollPosition();
}

/// Zooms by a percentage step in or out, or to a percentage. The point the pointer was at comes to the middle of
/// the drawing first, unless the zoom goes with resetting the pan.
bool ZoomDrawing(FramesDocument& frames, SvgDocumentContext& document, const InputAction& action) {
  if (!AllowsZoomAndPan(document) || !IsShownAsDrawing(document)) return false;
  constexpr float kPerPercent = 0.01f;
  const float fraction = static_cast<float>(action.data) * kPerPercent;
  const float factor = 1 + fraction;
  const float scale = action.id == Action::SvgZoom     ? fraction
                      : action.id == Action::SvgZoomIn ? document.scale() * factor
                                                       : (factor != 0 ? document.scale() / factor : document.scale());
  HtmlElement& root = document.root();
  if (action.next && action.next->id == Action::SvgResetPan) {
    document.SetPan({});
  } else if (const std::optional<Point> point = ActionPointInPage(frames, action)) {
    LogicalDocument* tree = root.GetRootDocument();
    if (const std::optional<Rect> box = tree ? tree->GetElementRect(root) : std::nullopt) {
      const Point inside = *point - box->Origin();
      document.SetPanAnchor({static_cast<float>(inside.x), static_cast<float>(inside.y)});
      document.PanTo({static_cast<float>(box->width) / 2, static_cast<float>(box->height) / 2}, {.x = true, .y = true});
    }
  }
  document.SetScale(std::max(0.0f, scale));
  AskForFrame(root);
  frames.HandleEvent(DomEventType::SvgZoom, root);
  return true;
}

/// The rendering quality, kept as the user's setting too.
bool SetQuality(SvgDocumentContext& document, const InputAction& action) {
  // Joined by "+", the action that follows is only the value: "SVG set quality + Choose, 50".
  const int quality = action.next && action.joined_by == ActionOperator::Plus ? action.next->data : action.data;
  if (quality < 0) return false;
  if (DisplayPrefs* prefs = DisplayPrefs::TryGet();
      prefs && prefs->Integer(DisplayPref::SvgRenderingQuality) != quality)
    IgnoreStatus(prefs->Write(DisplayPref::SvgRenderingQuality, quality));
  if (document.tolerance() != quality) {
    document.SetTolerance(quality);
    document.InvalidateAll();
  }
  return true;
}

}  // namespace

bool SvgEngine::HandleAction(FramesDocument& frames, const InputAction& action) {
  // The page's own selection is cleared by its document; the action goes on to it.
  if (action.id == Action::DeselectAll) {
    ClearSelection(frames);
    return false;
  }
  SvgDocumentContext* document = ActionTarget(frames);
  return document && HandleAction(frames, *document, action);
}

bool SvgEngine::HandleAction(FramesDocument& frames, SvgDocumentContext& document, const InputAction& action) {
  using enum Action;
  if (action.id == GetState) return action.referred && AnswerActionState(document, *action.referred);
  if (action.id < SvgZoomIn || action.id > SvgResetPan) return false;
  HtmlElement& root = document.root();
  const double now = GetRuntimeMS();
  switch (action.id) {
    case SvgZoomIn:
    case SvgZoomOut:
    case SvgZoom: return ZoomDrawing(frames, document, action);
    case SvgStartAnimation:
      if (document.start_time() < 0) document.SetStartTime(now);
      document.PauseAnimations(false, now);
      AskForFrame(root);
      return true;
    case SvgStopAnimation:
      // Back to the start, and held there until started again.
      document.PauseAnimations(true, now);
      document.SeekAnimations(0, now);
      IgnoreStatus(SvgApplyAnimationsAt(root, 0));
      document.InvalidateAll();
      return true;
    case SvgPauseAnimation: document.PauseAnimations(true, now); return true;
    case SvgSetQuality: return SetQuality(document, action);
    case SvgResetPan:
      if (!AllowsZoomAndPan(document)) return false;
      if (document.pan() == SvgPoint{}) return true;
      document.SetPan({});
      AskForFrame(root);
      frames.HandleEvent(DomEventType::SvgScroll, root);
      return true;
    default: return false;
  }
}

}  // namespace torvi
