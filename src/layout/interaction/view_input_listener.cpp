// The pointer input of a document's view, and the context menu that it asks for.

#include "browsing/browsing_messages.h"
#include "browsing/frames_document.h"
#include "browsing/tabs/tab_manager.h"
#include "display/paint_device.h"
#include "document/element_event.h"
#include "document/tree/element_range.h"
#include "forms/form_object.h"
#include "layout/boxes/layout_box.h"
#include "layout/interaction/html_document.h"
#include "layout/interaction/view_listeners.h"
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

bool ScriptsGetRightClicks(const FramesDocument& document) {
  return DisplayPrefs::Get().Boolean(DisplayPref::AllowScriptToReceiveRightClicks, document.GetHostName());
}

PointerEvent InDocument(const FramesDocument& document, PointerEvent event) {
  event.position += document.GetScrollPosition();
  return event;
}

FormObject* FindControlAt(FramesDocument& document, Point position) {
  const LayoutBox* box = HitTestDocument(document, position).box;
  return box ? box->GetFormObject() : nullptr;
}

/// The boxes of the link at `position` in the screen's pixels, or nothing when no link is there.
std::vector<Rect> FindLinkArea(FramesDocument& document, HtmlElement* element) {
  HtmlElement* link = element ? element->FindLinkAncestor(&document) : nullptr;
  LayoutBox* box = link ? link->layout_box() : nullptr;
  std::vector<Rect> boxes;
  if (!box || !box->GetRectList(document, RectKind::Border, boxes)) return {};
  PaintDevice& device = *document.GetVisualDevice();
  for (Rect& rect : boxes) {
    rect = device.ScaleRectToScreen(rect).Offset(-device.GetScroller().GetScreenScrollPosition());
    rect = Rect::At(device.GetView()->ToScreen(rect.Origin()), rect.GetSize());
  }
  return boxes;
}

/// `position` is in the document, and `view_point` in pixels of the view.
void RequestContextMenu(FramesDocument& document, Point position, Point view_point) {
  ContextRequest request{.position = document.GetVisualDevice()->GetView()->ToScreen(view_point)};
  ContextMenuTarget target{.link = document.GetHtmlDocument()->GetLinkAtPoint(position).url, .document = &document};
  if (!target.link.IsEmpty()) {
    request.kinds |= ContextRequest::kLink;
    if (target.link.GetScheme() == SchemeType::Mailto) request.kinds |= ContextRequest::kMailLink;
    request.link = target.link.UniNameWithRelative();
  }
  if (document.GetHtmlDocument()->HasSelection()) request.selected_text = document.GetHtmlDocument()->GetSelectedText();

  const HitTestResult hit = HitTestDocument(document, position);
  if (hit.line && !request.selected_text.empty()) {
    request.kinds |= ContextRequest::kSelectedText;
  } else {
    request.selected_text.clear();
  }
  target.element = hit.GetElement();
  if (request.kinds & ContextRequest::kLink) request.link_area = FindLinkArea(document, target.element);
  for (HtmlElement& element : ElementRange<&HtmlElement::parent>(target.element)) {
    const bool is_image = element.IsMatchingType(ElementType::Img) ||
                          (element.IsMatchingType(ElementType::Object) && element.layout_box()->IsImageContent());
    if (!is_image && !element.IsMatchingType(SvgElementType::Svg)) continue;
    request.kinds |= is_image ? ContextRequest::kImage : ContextRequest::kSvg;
    if (is_image) request.image = element.GetImageUrl().UniName();
    target.image_element = &element;
    break;
  }
  TabManager::Get().GetContextMenuTarget() = target;
  Tab& window = *document.GetTab();
  window.GetListener().OnContextRequest(window.GetCommander(), request);
}

}  // namespace

PointerEvent ViewInputListener::MakeEvent(PointerButton button) const {
  return {.position = device_.ScalePointToDoc(position_),
          .button = GetEventButton(button),
          .click_count = click_counts_[static_cast<int>(button)],
          .modifiers = InputManager::Get().GetModifiers()};
}

void ViewInputListener::OnPointerMove(Point point, ContentView&) {
  InputManager::Get().SetMouseInputContext(&device_.GetInputContext());
  position_ = point;
  PointerEvent event = MakeEvent(PointerButton::Left);
  event.click_count = 0;
  if (FramesDocument* document = device_.GetDocument()) document->OnMouseMove(event, left_down_);
}

void ViewInputListener::OnPointerDown(Point point, PointerButton button, int clicks, ContentView&) {
  InputManager::Get().SetMouseInputContext(&device_.GetInputContext());
  position_ = point;
  click_counts_[static_cast<int>(button)] = (std::max(clicks, 1) - 1) % kMaxClickCount + 1;
  left_down_ |= button == PointerButton::Left;
  left_during_right_ = left_down_;

  FramesDocument* document = device_.GetDocument();
  if (!document) return device_.GetInputContext().SetFocus(FocusReason::Other);
  if (button == PointerButton::Right) return PressRightButton(*document);
  const PointerEvent event = MakeEvent(button);
  if (button == PointerButton::Middle && event.modifiers.Has(KeyModifier::Ctrl)) document->GetTab()->SetScale(100);
  document->OnMouseDown(event);
}

void ViewInputListener::PressRightButton(FramesDocument& document) {
  const PointerEvent event = MakeEvent(PointerButton::Right);
  if (FrameElement* frame = document.GetFrameElement()) document.GetTopFrameDocument()->SetActiveFrame(frame, true);
  if (ScriptsGetRightClicks(document)) {
    document.OnMouseDown(event);
  } else if (FormObject* control = FindControlAt(document, InDocument(document, event).position)) {
    control->OnMouseDown(InDocument(document, event));
  }
}

void ViewInputListener::OnPointerUp(Point point, PointerButton button, ContentView&) {
  position_ = point;
  if (button == PointerButton::Left) left_down_ = false;
  FramesDocument* document = device_.GetDocument();
  if (!document) return;
  if (button == PointerButton::Right) return ReleaseRightButton(*document);
  document->OnMouseUp(MakeEvent(button));
}

void ViewInputListener::ReleaseRightButton(FramesDocument& document) {
  const PointerEvent event = MakeEvent(PointerButton::Right);
  const Point view_point = position_;
  const bool wants_menu = !left_during_right_;
  const Weak<Document> alive(&document);
  if (ScriptsGetRightClicks(document)) document.OnMouseUp(event);
  if (!alive || !document.IsCurrent() || !document.GetHtmlDocument()) return;
  const PointerEvent release = InDocument(document, event);
  if (FormObject* control = FindControlAt(document, release.position)) {
    if (!ScriptsGetRightClicks(document)) control->OnMouseUp(release);
  } else if (wants_menu) {
    RequestContextMenu(document, release.position, view_point);
  }
}

void ViewInputListener::OnPointerLeave() {
  const FramesDocument* document = device_.GetDocument();
  if (document && document->GetHtmlDocument()) document->GetHtmlDocument()->RefreshHover();
}

bool ViewInputListener::OnWheel(int delta, bool vertical, ContentView&) {
  FramesDocument* document = device_.GetDocument();
  if (!document) return false;
  PointerEvent event = MakeEvent(PointerButton::Left);
  const bool shift = event.modifiers.Has(KeyModifier::Shift);
  const bool control = event.modifiers.Has(KeyModifier::Ctrl);
  if (!shift && !control) {
    event.wheel_delta = delta;
    document->OnMouseWheel(event, !vertical);
  } else if (vertical && !shift) {
    PostDelayedMessage(document->GetTab()->GetMessageHandler(), MSG_ZOOM_STEP,
                       static_cast<MessageParam>(delta < 0 ? kZoomStepPercent : -kZoomStepPercent));
  } else if (vertical && !control) {
    InputManager::Get().InvokeActionById(delta < 0 ? Action::Forward : Action::Back);
  }
  return true;
}

ContentView* ViewInputListener::HitTest(Point point, ContentView& view) {
  ContentView* child = view.ChildAt(point);
  FramesDocument* document = device_.GetDocument();
  if (!child || !document || !document->GetHtmlDocument()) return child;
  const LayoutBox* box =
      HitTestDocument(*document, device_.ScalePointToDoc(point) + device_.GetScroller().GetScrollPosition()).box;
  // The reflow before the hit test may have taken the child away.
  return box && box->IsReplacedContent() && !box->IsImageContent() && !box->GetFormObject() ? view.ChildAt(point)
                                                                                            : nullptr;
}

}  // namespace torvi
