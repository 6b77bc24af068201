// How the pointer's actions become hover and events in a document.

#include "display/paint_device.h"
#include "display/views/content_view.h"
#include "document/document_events.h"
#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/document_view.h"
#include "document/logical_document.h"
#include "document/svg_support.h"
#include "document/tree/element_range.h"
#include "document/tree/image_maps.h"
#include "forms/form_elements.h"
#include "forms/form_object.h"
#include "foundation/core/status_condition.h"
#include "layout/content/scrollable_container.h"
#include "layout/interaction/html_document.h"
#include "layout/interaction/view_geometry.h"
#include "layout/layout_workplace.h"
#include "layout/replaced/replaced_content.h"
#include "layout/traversal/hit_test.h"
#include "widgets/widget.h"
#include "widgets/widget_manager.h"

namespace torvi {
namespace {

using Event = DomEventType;

/// What layout generated belongs to the element that it was made for, unless it is a link of its own.
HtmlElement* SkipGenerated(HtmlElement* element) {
  // A generated node with a link URL of its own ends the climb just as a generated anchor does.
  // The result is null when the climb runs out of parents.
  while (element && element->IsGenerated() && !element->IsMatchingType(ElementType::A) &&
         !element->HasAttr(InternalAttr::LinkUrl)) {
    element = element->parent();
  }
  return element;
}

/// Scripts see no difference between a text and its element.
const HtmlElement* GetEventReceiver(const HtmlElement* node) {
  while (node && !node->IsElement()) node = node->parent();
  return node;
}

/// Whether a drag that began in the control stays with it, as it does not for what is merely pressed.
bool FollowsDrag(const HtmlElement& control) {
  // A list that shows several rows keeps the drag, while a single-choice select of size 1 does
  // not.
  if (control.IsMatchingType(ElementType::Select)) return control.IsMultipleSelect() || control.GetInputSize() > 1;
  if (!control.IsMatchingType(ElementType::Input)) return control.IsMatchingType(ElementType::Textarea);
  const InputType type = control.GetInputType();
  return !ElementIsFormButton(control) && type != InputType::Checkbox && type != InputType::Radio;
}

/// Tells the widget that the pointer has left, and lets a dragged scrollbar follow it. True when that took the action.
bool RouteToWidgets(const DocumentRendering& document, Event type, const PointerEvent& event) {
  WidgetManager* widgets = WidgetManager::TryGet();
  if (!widgets) return false;
  const auto is_here = [&](const Widget* widget) {
    // Widgets on another visual device are left alone here, as the event's position belongs to
    // this document's view.
    return widget && widget->GetVisualDevice() == document.GetView().GetVisualDevice();
  };
  if (Widget* hovered = widgets->GetHoverWidget();
      is_here(hovered) && !hovered->GetDocumentRect().Contains(event.position)) {
    // A widget keeps a press that it holds, so that a drag begun in a text field goes on selecting in it.
    const Widget* pressed = widgets->GetCapturedWidget();
    if (pressed && &pressed->Root() == &hovered->Root())
      widgets->ReleaseHover();
    else
      hovered->Root().GenerateOnMouseLeave();
  }
  Widget* bar = widgets->GetCapturedWidget();
  if (!is_here(bar) || bar->GetType() != InputContextType::Scrollbar) return false;
  // A form element that has captured the pointer comes before the scrollbar, so the action goes on
  // to the page.
  if (document.GetHtmlDocument()->GetCapturedFormElement()) return false;
  // With the bar at (200, 20), a pointer at (210, 95) becomes (10, 75) in the bar.
  const Point local = event.position - bar->GetDocumentRect().Origin();
  if (type == Event::MouseMove) bar->GenerateOnMouseMove(local);
  if (type == Event::MouseUp) bar->GenerateOnMouseUp(local, PointerButton::Left, event.click_count);
  // A press is not swallowed even while a scrollbar holds the pointer. Moves and releases end
  // here.
  return type == Event::MouseMove || type == Event::MouseUp;
}

/// True when a scrollbar of the box that was hit took a press.
bool RouteToScrollbars(const HitTestResult& hit, Event type, Point position) {
  ScrollableContainer* scrollable = hit.box ? hit.box->GetScrollableContainer() : nullptr;
  // The box is told of other actions too, but they go on to the page afterwards, so a move over a
  // scrollbar still updates the hover.
  return scrollable && scrollable->HandleMouse(type, position - hit.block.Origin()) && type == Event::MouseDown;
}

/// True when a plug-in or control that was hit took the action as its own.
bool RouteToPlugin(const HitTestResult& hit, Event type, const PointerEvent& event) {
  auto* content = dynamic_cast<ReplacedContent*>(hit.box ? hit.box->GetContent() : nullptr);
  return content && content->HandlePointer(type, event);
}

/// What a plug-in or control under the pointer has to say on the status line.
WideString GetPointerStatusOf(const HtmlElement* element) {
  const LayoutBox* box = element ? element->layout_box() : nullptr;
  const auto* content = dynamic_cast<const ReplacedContent*>(box ? box->GetContent() : nullptr);
  return content ? content->GetPointerStatus() : WideString();
}

/// The user interface zooms to what these rectangles frame.
void ReportHoverRects(const DocumentRendering& document, DocumentTab& tab, const HitTestResult& hit) {
  if (!hit.box) return;
  const Point offset = GetOffsetInTopDocument(document);
  // A hit without a line reports the block twice. Both rectangles are shifted into the top
  // document's coordinates, since this document may lie in a frame.
  tab.NotifyHoverRects(hit.line.value_or(hit.block).Offset(offset), hit.block.Offset(offset));
}

}  // namespace

void HtmlDocument::SetHoverElement(HtmlElement* element, bool restyle) {
  element = SkipGenerated(element);
  if (element == hovered_element_) return;
  // The member changes before either element is restyled, so that styles are worked out against
  // the new hover. Without `restyle` the old element is still restyled, and just the new one is
  // left out.
  Restyle(std::exchange(hovered_element_, Remember(element)), PseudoClassChange::Hover);
  if (restyle) Restyle(element, PseudoClassChange::Hover);
}

void HtmlDocument::SetActiveElement(HtmlElement* element) {
  if (element == active_element_) return;
  Restyle(std::exchange(active_element_, Remember(element)), PseudoClassChange::Active);
  Restyle(element, PseudoClassChange::Active);
}

PointerResult HtmlDocument::MouseAction(DomEventType type, const PointerEvent& event) {
  // A filled queue holds back new actions even when no event is pending, or they would overtake
  // the older ones. Replaying is exempt, because MouseEventDone passes its actions through here
  // while others still wait.
  const auto must_wait = [this] { return pending_pointer_events_ > 0 || (!queued_actions_.empty() && !replaying_); };
  if (must_wait()) {
    queued_actions_.push_back({type, event});
    return PointerResult::Done;
  }
  // A stylus comes down without having moved there.
  if (type != Event::MouseMove && (event.position != last_pointer_position_ || !hovered_element_ != event.outside)) {
    const Weak<HtmlDocument> alive(this);
    RunMouseAction(Event::MouseMove, {.position = event.position, .outside = event.outside});
    if (!alive) return PointerResult::Done;
  }
  return RunMouseAction(type, event);
}

PointerResult HtmlDocument::RunMouseAction(DomEventType type, PointerEvent event) {
  // Only a move updates the stored position, as the exchange is not reached for other types. This
  // happens before any early return, so a move that a widget takes is recorded too.
  const bool moved =
      type == Event::MouseMove && std::exchange(last_pointer_position_, event.position) != event.position;
  if (!rendering_.GetDocRoot() || RouteToWidgets(rendering_, type, event)) return PointerResult::Done;
  // The holder is asked before the hit test, so the position need not lie over it. One refusal
  // ends the capture, and the same action then goes on to the page.
  if (pointer_capture_) {
    if (pointer_capture_->HandlePointer(type, event)) return PointerResult::Done;
    pointer_capture_ = nullptr;
  }

  // Outside the view the hit stays empty, so the scrollbar and plug-in steps below find no box and
  // pass the action on.
  const HitTestResult hit = event.outside ? HitTestResult() : HitTestDocument(parts_, event.position);
  ReportHoverRects(rendering_, *rendering_.GetView().GetTab(), hit);
  if (RouteToScrollbars(hit, type, event.position)) return PointerResult::Done;
  if (RouteToPlugin(hit, type, event)) return PointerResult::Done;
  event.offset = hit.offset;
  HtmlElement* target = FindPointerTarget(hit, event);
  if (type == Event::MouseMove) {
    MovePointerTo(target, event, moved);
    return PointerResult::Done;
  }

  // The hovered element wins over the fresh hit because the preceding move has already resolved
  // it, down to an image map's area. The captured control is the last resort, such as for a
  // release outside the view.
  if (hovered_element_) target = hovered_element_;
  if (!target) target = captured_form_element_;
  if (!target) {
    // With no target no event is dispatched, so the active state of the earlier press is dropped
    // here.
    if (type == Event::MouseUp) SetActiveElement(nullptr);
    return PointerResult::Done;
  }
  Dispatch(type, *target, event, nullptr, hovered_map_image_);
  // Nothing of this object may be touched after the dispatch, which may have taken it away. The
  // result depends on the type alone.
  return type == Event::MouseDown || type == Event::MouseUp ? PointerResult::Done : PointerResult::Dispatched;
}

HtmlElement* HtmlDocument::FindPointerTarget(const HitTestResult& hit, const PointerEvent& event) {
  // During such a drag the control stays the target wherever the pointer is, even outside the
  // view.
  const bool is_dragging = captured_form_element_ && FollowsDrag(*captured_form_element_);
  HtmlElement* target = is_dragging ? captured_form_element_ : SkipGenerated(hit.GetElement());
  if (!target || target->IsRoot()) {
    const LogicalDocument& tree = *rendering_.GetLogicalDocument();
    // Empty space inside the view counts as the body, or as the document element where there is no
    // body.
    return event.outside ? nullptr : tree.GetBodyElement() ? tree.GetBodyElement() : tree.document_element();
  }
  if (SvgSupport* svg = SvgSupport::TryGet(); svg && target->IsMatchingType(SvgElementType::Svg))
    return &svg->FindElementAtPoint(parts_, *target, hit.offset);
  FormObject* list = target->IsMatchingType(ElementType::Select) ? target->GetFormObject() : nullptr;
  return list ? &list->GetElementAtPoint(event.position) : target;
}

void HtmlDocument::MovePointerTo(HtmlElement* target, const PointerEvent& event, bool moved) {
  HtmlElement* map_image = nullptr;
  if (HtmlElement* area = target ? GetUsemapTarget(*target, event.offset) : nullptr) {
    // The area takes the image's place as the target, and the image is kept beside it for the
    // events.
    map_image = std::exchange(target, area);
  }
  HtmlElement* const old = hovered_element_;
  HtmlElement* const old_map_image = std::exchange(hovered_map_image_, Remember(map_image));
  // Hover changes before any event goes out, so handlers already see the new state. The order is
  // then move, out, over, and a failed dispatch ends the sequence.
  SetHoverElement(target);
  if (target && (moved || target != old) && !Dispatch(Event::MouseMove, *target, event, nullptr, map_image)) return;
  // Going from a paragraph to its own text changes the hovered node but sends neither out nor
  // over, since both have the same receiver.
  if (GetEventReceiver(old) == GetEventReceiver(target)) return;

  rendering_.GetView().GetTab()->UpdateStatusText();
  if (old && !Dispatch(Event::MouseOut, *old, event, target, old_map_image)) return;
  // Reads the member again instead of `target`, because handlers of the events before may have
  // changed or cleared the hover.
  if (hovered_element_ && !Dispatch(Event::MouseOver, *hovered_element_, event, old, hovered_map_image_)) return;
  // Comes after the general update above, so that the content's own text is what remains on the
  // status line.
  if (const WideString status = GetPointerStatusOf(hovered_element_); !status.empty())
    rendering_.GetView().GetTab()->UpdateStatusText(status);
}

bool HtmlDocument::Dispatch(DomEventType type, HtmlElement& target, const PointerEvent& event, HtmlElement* related,
                            HtmlElement* map_image) {
  const Weak<HtmlDocument> alive(this);
  // Counted before the handling, because MouseEventDone may be called during it; a count raised
  // afterwards would never come down. Clicks are not counted and so hold back no later action.
  if (type != Event::Click) ++pending_pointer_events_;
  const Status status = TrapFrame::Run([&] { events_.HandleMouseEvent(type, target, event, related, map_image); });
  RecordStatusCondition(status);
  if (!alive) return false;
  // After an error the notice that would lower the count may not come, and queued actions would
  // wait for it forever.
  if (IsError(status)) pending_pointer_events_ = 0;
  // Callers must also stop when this object lives on but its view is no longer current or its
  // document has lost its root.
  return rendering_.GetView().IsCurrent() && rendering_.GetDocRoot();
}

void HtmlDocument::MouseEventDone() {
  // The count may have been reset by an error in the meantime, and a late notice must not take it
  // below zero.
  if (pending_pointer_events_ > 0) --pending_pointer_events_;
  // A notice that arrives during a replay just lowers the count; the loop below sees that and goes
  // on by itself.
  if (pending_pointer_events_ > 0 || replaying_) return;
  const Weak<HtmlDocument> alive(this);
  replaying_ = true;
  // If the first of three waiting actions leaves an event pending, the loop ends with two still
  // queued, and the notice for that event resumes it.
  while (pending_pointer_events_ == 0 && !queued_actions_.empty()) {
    // Copied and removed before it runs, as running it may destroy the queue along with this
    // object.
    const QueuedAction action = queued_actions_.front();
    queued_actions_.pop_front();
    // Errors are caught here so that the loop goes on and the replaying flag is cleared at its
    // end.
    RecordStatusCondition(TrapFrame::Run([&] { MouseAction(action.type, action.event); }));
    if (!alive) return;
  }
  replaying_ = false;
}

void HtmlDocument::RecheckHover() {
  const PaintDevice* device = shown_ ? rendering_.GetView().GetVisualDevice() : nullptr;
  ContentView* view = device ? device->GetViews().GetView() : nullptr;
  if (!view || !view->GetWindow() || rendering_.IsReflowing() || rendering_.IsBeingDeleted()) return;
  const Point pointer = view->GetPointerPosition();
  // The stored position is in document coordinates, so scrolling under a resting pointer counts as
  // a move. At a scale of one, view point (100, 50) with a scroll of (0, 400) gives (100, 450).
  const Point position = device->ScalePointToDoc(pointer) + device->GetScroller().GetScrollPosition();
  if (position == last_pointer_position_) return;
  MouseAction(Event::MouseMove, {.position = position, .outside = !view->Bounds().Contains(pointer)});
}

void HtmlDocument::RefreshHover() {
  if (hovered_element_) rendering_.GetView().GetTab()->UpdateStatusText();
  // Comes last, since the move that it may run can dispatch events that take this object away.
  RecheckHover();
}

HtmlElement* HtmlDocument::ElementFromPoint(Point position) {
  // Leaves hover alone and sends no events. Unlike FindPointerTarget, it does not look inside SVG
  // or select lists, nor fall back to the body.
  return SkipGenerated(HitTestDocument(parts_, position).GetElement());
}

}  // namespace torvi
