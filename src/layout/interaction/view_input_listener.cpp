// The pointer input of a document's view, and the context menu that it asks for.

#include "layout/interaction/view_input_listener.h"

#include "display/paint_device.h"
#include "document/document_events.h"
#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/document_view.h"
#include "document/element_event.h"
#include "document/tree/element_range.h"
#include "forms/form_object.h"
#include "layout/boxes/layout_box.h"
#include "layout/interaction/html_document.h"
#include "layout/traversal/hit_test.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/input/input_manager.h"

namespace torvi {
namespace {

constexpr int kMaxClickCount = 4;
constexpr int kZoomStepPercent = 10;

/// Events number the buttons from left to right.
int GetEventButton(PointerButton button) {
  if (button == PointerButton::Left) return ElementEvent::kPrimaryButton;
  return button == PointerButton::Right ? ElementEvent::kSecondaryButton : 1;
}

// The preference is looked up by host name, so the answer can differ from one document to the
// next.
bool ScriptsGetRightClicks(const DocumentRendering& document) {
  return DisplayPrefs::Get().Boolean(DisplayPref::AllowScriptToReceiveRightClicks, document.GetHostName());
}

// Takes the event by value, so the caller's copy stays relative to the view. That form goes to the
// document's own events, while hit tests and form controls need the scrolled one made here.
PointerEvent InDocument(const DocumentRendering& document, PointerEvent event) {
  event.position += document.GetView().GetScrollPosition();
  return event;
}

/// A document without a page of its own, such as a frameset, holds no controls.
FormObject* FindControlAt(const DocumentRendering& document, Point position) {
  const HtmlDocument* page = document.GetHtmlDocument();
  const LayoutBox* box = page ? HitTestDocument(page->GetDocumentParts(), position).box : nullptr;
  return box ? box->GetFormObject() : nullptr;
}

/// A release with Ctrl alone over a picture is not the page's: the picture, not what it links to, is what it is about.
bool IsCtrlReleaseOverPicture(const DocumentRendering& document, const PointerEvent& event) {
  // An exact comparison: Ctrl together with Shift or any other modifier leaves the release to the
  // page.
  if (event.modifiers != KeyModifiers(KeyModifier::Ctrl)) return false;
  const HtmlDocument* page = document.GetHtmlDocument();
  const LayoutBox* box =
      page ? HitTestDocument(page->GetDocumentParts(), InDocument(document, event).position).box : nullptr;
  const HtmlElement* element = box ? box->GetElement() : nullptr;
  if (!element) return false;
  // The element hit may lie inside the picture, so its ancestors are looked at too.
  const HtmlElement* picture = FindElement(
      SelfAndAncestors(*element), [](const HtmlElement& each) { return each.IsMatchingType(ElementType::Img); });
  return picture && picture->GetImageUrl().IsImage();
}

}  // namespace

// Reads `position_` and the stored click count, so handlers must update those first. The position
// is scaled to document units but does not include the scroll position. The modifiers are those
// held at the time of the call.
PointerEvent ViewInputListener::MakeEvent(PointerButton button) const {
  return {.position = device_.ScalePointToDoc(position_),
          .button = GetEventButton(button),
          .click_count = click_counts_[static_cast<int>(button)],
          .modifiers = InputManager::Get().GetModifiers()};
}

void ViewInputListener::OnPointerMove(Point point, ContentView&) {
  InputManager::Get().SetMouseInputContext(&device_.GetViews().GetInputContext());
  position_ = point;
  PointerEvent event = MakeEvent(PointerButton::Left);
  // MakeEvent fills in the count of the last left press, which a mere move must not carry.
  event.click_count = 0;
  if (DocumentRendering* document = device_.GetRendering()) document->GetEvents().OnMouseMove(event, left_down_);
}

void ViewInputListener::OnPointerDown(Point point, PointerButton button, int clicks, ContentView&) {
  InputManager::Get().SetMouseInputContext(&device_.GetViews().GetInputContext());
  position_ = point;
  // Brings the count into 1 to 4 and starts over after that: 0 and 1 give 1, 4 gives 4, 5 gives 1
  // and 6 gives 2.
  click_counts_[static_cast<int>(button)] = (std::max(clicks, 1) - 1) % kMaxClickCount + 1;
  left_down_ |= button == PointerButton::Left;
  // Noted at each press, so either order of the two buttons counts: left held when right goes
  // down, or left pressed while right is held. Letting go of left first does not reset it, so the
  // release of the right button still sees the gesture. The next press without left clears it.
  left_during_right_ = left_down_;

  DocumentRendering* document = device_.GetRendering();
  // With no document to take the press, the view's input context gets the focus instead.
  if (!document) return device_.GetViews().GetInputContext().SetFocus(FocusReason::Other);
  if (button == PointerButton::Right) return PressRightButton(*document);
  const PointerEvent event = MakeEvent(button);
  // Ctrl with the middle button sets the scale back to 100, and the press still goes on to the
  // document below.
  if (button == PointerButton::Middle && event.modifiers.Has(KeyModifier::Ctrl))
    document->GetView().GetTab()->SetScale(100);
  document->GetEvents().OnMouseDown(event);
}

void ViewInputListener::PressRightButton(DocumentRendering& document) {
  const PointerEvent event = MakeEvent(PointerButton::Right);
  // A press that the page's scripts take is theirs alone: it leaves the active frame where it was.
  if (ScriptsGetRightClicks(document)) {
    document.GetEvents().OnMouseDown(event);
    return;
  }
  // Only a frame of a frameset is activated here. The control under the pointer, if there is one,
  // then gets the press directly, since the document's events are not told of it.
  if (!document.GetView().IsTopDocument() && document.GetEvents().IsInFrameset()) document.GetEvents().ActivateFrame();
  if (FormObject* control = FindControlAt(document, InDocument(document, event).position))
    control->OnMouseDown(InDocument(document, event));
}

void ViewInputListener::OnPointerUp(Point point, PointerButton button, ContentView&) {
  position_ = point;
  // Cleared before the document is looked up, so the button does not seem held later if the
  // document has gone in the meantime.
  if (button == PointerButton::Left) left_down_ = false;
  DocumentRendering* document = device_.GetRendering();
  if (!document) return;
  if (button == PointerButton::Right) return ReleaseRightButton(*document);
  const PointerEvent event = MakeEvent(button);
  // The document has had the press by now but does not get this release.
  if (button == PointerButton::Left && IsCtrlReleaseOverPicture(*document, event)) return;
  document->GetEvents().OnMouseUp(event);
}

void ViewInputListener::ReleaseRightButton(DocumentRendering& document) {
  // The event, the point and the wish for a menu are all taken before scripts run, as a script's
  // handler can change the state of this listener or its document.
  const PointerEvent event = MakeEvent(PointerButton::Right);
  const Point view_point = position_;
  const bool wants_menu = !left_during_right_;
  // The page goes with its document, should a script take the document away.
  const Weak<HtmlDocument> page(document.GetHtmlDocument());
  if (ScriptsGetRightClicks(document)) document.GetEvents().OnMouseUp(event);
  // `page` is tested first because `document` may no longer exist once the scripts have run; the
  // reference must not be touched when the weak pointer is empty.
  if (!page || !document.GetView().IsCurrent()) return;
  const PointerEvent release = InDocument(document, event);
  if (FormObject* control = FindControlAt(document, release.position)) {
    // If scripts receive right clicks, the release has already gone out through the document's
    // events, and passing it on here would deliver it twice. Either way a control under the
    // pointer keeps the request for the page's context menu from being made.
    if (!ScriptsGetRightClicks(document)) control->OnMouseUp(release);
  } else if (wants_menu) {
    // Passes the same spot twice: in document coordinates with the scroll position included, and
    // in pixels of the view.
    document.GetEvents().RequestContextMenu(release.position, view_point);
  }
}

void ViewInputListener::OnPointerLeave() {
  const DocumentRendering* document = device_.GetRendering();
  if (document && document->GetHtmlDocument()) document->GetHtmlDocument()->RefreshHover();
}

bool ViewInputListener::OnWheel(int delta, bool vertical, ContentView&) {
  DocumentRendering* document = device_.GetRendering();
  if (!document) return false;
  PointerEvent event = MakeEvent(PointerButton::Left);
  const bool shift = event.modifiers.Has(KeyModifier::Shift);
  const bool control = event.modifiers.Has(KeyModifier::Ctrl);
  // Without modifiers the wheel goes to the document. Ctrl zooms, also when Shift is held too, and
  // Shift alone moves through the history. A negative delta means 10 percent larger or forward, a
  // positive one 10 percent smaller or back. A horizontal wheel with a modifier does nothing but
  // still counts as handled.
  if (!shift && !control) {
    event.wheel_delta = delta;
    document->GetEvents().OnMouseWheel(event, !vertical);
  } else if (vertical && control) {
    document->GetView().GetTab()->PostZoomStep(delta < 0 ? kZoomStepPercent : -kZoomStepPercent);
  } else if (vertical) {
    InputManager::Get().InvokeActionById(delta < 0 ? Action::Forward : Action::Back);
  }
  return true;
}

ContentView* ViewInputListener::HitTest(Point point, ContentView& view) {
  ContentView* child = view.ChildAt(point);
  const DocumentRendering* document = device_.GetRendering();
  const HtmlDocument* page = document ? document->GetHtmlDocument() : nullptr;
  // Without a page, as in a frameset, nothing can lie over the child, so it gets the pointer
  // directly.
  if (!child || !page) return child;
  // The point comes in pixels of the view, so it is scaled and then scrolled before the boxes are
  // tested. A null result keeps the input with the page itself.
  const LayoutBox* box = HitTestDocument(page->GetDocumentParts(),
                                         device_.ScalePointToDoc(point) + device_.GetScroller().GetScrollPosition())
                             .box;
  // The reflow before the hit test may have taken the child away.
  return box && box->IsReplacedContent() && !box->IsImageContent() && !box->GetFormObject() ? view.ChildAt(point)
                                                                                            : nullptr;
}

}  // namespace torvi
