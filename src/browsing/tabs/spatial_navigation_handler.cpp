/*
 * Turns the navigation keys into moves of the highlight and applies the outcome to the page.
 * Navigate asks DocumentSvg for a named target, then lets NavigationMove search; the result is a
 * new element, a scrolled view or nothing, which is reported as an edge. The highlight and the
 * navigation container are kept by the HtmlDocument of each page, and the active frame decides
 * which page is current. Controls that use the arrow keys themselves have two states, told apart
 * by the ControlDefault attribute: highlighted only, and entered through EnterFormControl until
 * LeaveFormControl.
 */
#include "browsing/tabs/spatial_navigation_handler.h"

#include "browsing/document_svg.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "browsing/tabs/window_commander.h"
#include "document/document_selection.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "layout/interaction/html_document.h"
#include "layout/interaction/view_geometry.h"
#include "layout/layout_workplace.h"
#include "prefs/input/input_manager.h"

namespace torvi {
namespace {

// NavigationMove does the scrolling, so taking the focus must not move the view as well.
constexpr FocusOptions kByNavigation{.origin = FocusOrigin::SpatialNavigation, .scroll_into_view = false};

/// Controls that would take the arrow keys for themselves are only highlighted, until the user enters them.
bool MustBeEntered(const HtmlElement& element) {
  if (!element.IsMatchingType(ElementType::Input)) {
    return element.IsAnyOf(ElementType::Select, ElementType::Keygen, ElementType::Textarea);
  }
  using enum InputType;
  // Input types outside this list, such as Checkbox or Submit, get the focus as soon as the
  // highlight reaches them.
  const InputType type = element.GetInputType();
  return type == Text || type == Password || type == Url || type == Time || type == Email || type == Number ||
         type == Range;
}

Flags<ElementKind> GetKindOfControl(const HtmlElement& control) {
  if (control.IsMatchingType(ElementType::Select)) return ElementKind::Select;
  if (control.IsMatchingType(ElementType::Textarea)) return ElementKind::TextArea;
  // Types without a flag of their own, such as Range or Email, give an empty result;
  // GetCurrentElementKind still marks them as FormControl if they can take the focus.
  if (!control.IsAnyOf(ElementType::Input, ElementType::Button)) return {};
  switch (control.GetInputType()) {
    case InputType::Text: return ElementKind::TextField;
    case InputType::Password: return ElementKind::Password;
    case InputType::Checkbox: return ElementKind::Checkbox;
    case InputType::Radio: return ElementKind::Radio;
    case InputType::Submit: return ElementKind::Submit;
    case InputType::Reset: return ElementKind::Reset;
    case InputType::File: return ElementKind::File;
    case InputType::PushButton: return ElementKind::Button;
    case InputType::Image: return ElementKind::Image;
    default: return {};
  }
}

/// The element that the pointer would meet first inside `element`: down its first children to the last before text.
HtmlElement& GetInnermostFirstChild(HtmlElement& element) {
  HtmlElement* target = &element;
  // A link whose first child is a span with text gives the span; a link that begins with text
  // gives the link itself, even if an image follows.
  while (!target->IsFormControl() && target->FirstChildActual() && target->FirstChildActual()->IsElement()) {
    target = target->FirstChildActual();
  }
  return *target;
}

/// Lets hover styles and scripts react as they would to the pointer. What the highlight leaves hears of it as a blur.
void SimulateHover(FramesDocument& document, HtmlElement& element, HtmlElement* previous, Point position) {
  HtmlElement* const target = &GetInnermostFirstChild(element);
  if (previous && previous != &element) document.HandleEvent(DomEventType::Blur, GetInnermostFirstChild(*previous));
  const PointerEvent event{.position = position};
  // The old hover element is read before it is replaced, and replaced before any mouse event goes
  // out, so handlers already find the new one in the selection. Each side is told of the other:
  // MouseOut gets the target, MouseOver the old element.
  HtmlElement* const old = document.GetSelection().GetHoverElement();
  document.GetSelection().SetHoverElement(target);
  if (old) document.HandleMouseEvent(DomEventType::MouseOut, *old, event, target);
  document.HandleMouseEvent(DomEventType::MouseMove, *target, event);
  document.HandleMouseEvent(DomEventType::MouseOver, *target, event, old);
}

}  // namespace

FramesDocument* SpatialNavigationHandler::GetCurrentDocument() const {
  FramesDocument* top = window_.GetCurrentDocument();
  return top ? top->GetActiveDocument() : nullptr;
}

HtmlElement* SpatialNavigationHandler::GetCurrentElement() const {
  const HtmlDocument* page = GetCurrentDocument() ? GetCurrentDocument()->GetHtmlDocument() : nullptr;
  if (!page) return nullptr;
  // An area comes first, then the highlighted element; the page's current element is the fallback
  // when nothing is highlighted.
  if (page->GetHighlightedArea()) return page->GetHighlightedArea();
  return page->GetHighlightedElement() ? page->GetHighlightedElement() : page->GetCurrentElement();
}

Flags<ElementKind> SpatialNavigationHandler::GetCurrentElementKind() const {
  const HtmlElement* element = GetCurrentElement();
  if (!element) return {};
  FramesDocument& document = *GetCurrentDocument();
  const bool is_control = IsFocusableFormControl(document, *element);
  Flags<ElementKind> kind = is_control ? GetKindOfControl(*element) : Flags<ElementKind>();
  kind.Set(ElementKind::FormControl, is_control);
  // The flags add up, and a tab index of 0 or more is enough for Link. An image inside a link
  // gives Link and Image together.
  kind.Set(ElementKind::Link, FindInlineLink(document, *element) || element->GetTabIndex() >= 0);
  kind.Set(ElementKind::HasHandler, HasOwnActivationHandler(document, *element));
  if (element->IsMatchingType(ElementType::Img)) kind.Set(ElementKind::Image);
  return kind;
}

void SpatialNavigationHandler::ClearHighlight() {
  HtmlDocument* page = GetCurrentDocument() ? GetCurrentDocument()->GetHtmlDocument() : nullptr;
  if (!page) return;
  page->ClearHighlight();
  // Otherwise the next move without a highlight would start in the old scrolling box.
  page->SetNavigationContainer(nullptr);
  window_.GetListener().OnHoverLinkNone(window_.GetCommander());
}

bool SpatialNavigationHandler::OnInputAction(InputAction& action) {
  if (!window_.IsSpatialNavigationEnabled()) return false;
  switch (action.id) {
    // Only the direction is given, so the defaults of NavigationRequest apply: start at the
    // highlight, and scroll by 50 percent if nothing is in view.
    case Action::NavigateRight: return Navigate({NavigationDirection::Right});
    case Action::NavigateUp: return Navigate({NavigationDirection::Up});
    case Action::NavigateLeft: return Navigate({NavigationDirection::Left});
    case Action::NavigateDown: return Navigate({NavigationDirection::Down});
    default: return false;
  }
}

bool SpatialNavigationHandler::Navigate(const NavigationRequest& request) {
  FramesDocument* top = window_.GetCurrentDocument();
  if (!top || !top->GetLogicalDocument() || IsError(top->PreparePaint())) return false;
  FramesDocument& document = *GetCurrentDocument();
  HtmlElement* const start = GetCurrentElement();
  // An SVG element may name where the focus goes next.
  DocumentSvg* svg = DocumentSvg::TryGet();
  // A named target skips both the search and the simulated hover. If it is the start itself, the
  // ordinary search runs.
  if (HtmlElement* named =
          start && svg ? svg->FindNamedFocusTarget(*start, static_cast<int>(request.direction), 4) : nullptr;
      named && named != start && document.GetHtmlDocument()) {
    HighlightCandidate(*document.GetHtmlDocument(), *named);
    return true;
  }
  const std::optional<NavigationMove::Result> result = NavigationMove(request, filter_).Run(document, start);
  if (!result) {
    // The highlight is left where it is, since ReportEdge works out the exit point from it.
    ReportEdge(request.direction);
    return false;
  }

  FramesDocument& reached = *result->scope.document;
  // After a scroll the highlight stays for as long as it can be seen.
  if (!result->element && start && &reached == &document) {
    const std::optional<Rect> rect = NavigationMove::GetTargetRect(document, *start);
    // A highlight outside the scrolled box is dropped even if it is visible, because Run would
    // take its scope from that highlight and not from the box.
    const bool is_inside = !result->scope.container || result->scope.container->IsAncestorOf(start);
    if (is_inside && rect && rect->Intersects(NavigationMove::GetVisibleRect(result->scope))) return true;
  }
  // This has to come before the active frame changes, as ClearHighlight works on the current
  // document, which is still the one being left. It also resets the navigation container, so the
  // new one is set afterwards.
  if (!result->element || &reached != &document) ClearHighlight();
  HtmlDocument* page = reached.GetHtmlDocument();
  // A document without a page, such as a frameset, can scroll but has nothing to highlight; the
  // move still counts as done.
  if (!page) return true;
  top->GetActiveFrames().SetActiveFrame(reached.GetFrameElement(), FrameFocus::Take);
  page->SetNavigationContainer(result->scope.container);
  if (!result->element) return true;
  HighlightCandidate(*page, *result->element);
  // The previous element is passed only within one document, because its blur is sent through the
  // document that was reached.
  SimulateHover(reached, *result->element, &reached == &document ? start : nullptr, result->rect.Origin());
  return true;
}

void SpatialNavigationHandler::HighlightCandidate(HtmlDocument& page, HtmlElement& element) {
  FramesDocument& document = page.GetDocumentParts().GetFramesDocument();
  // The focus goes to the view and not to the control, so the arrow keys go on moving the
  // highlight. ControlDefault records that the control is not entered yet, and is set before the
  // styles are updated.
  if (MustBeEntered(element)) {
    page.ClearHighlight();
    document.FocusView();
    page.SetHighlightedElement(&element);
    element.SetAttr(InternalAttr::ControlDefault, AttrValue::Bool(true));
    document.GetLayoutWorkplace()->UpdatePseudoClasses(
        element, {PseudoClassChange::NavigationHighlight, PseudoClassChange::Focus});
    page.ShowHighlightBox(element);
  } else if (element.IsFormControl()) {
    page.FocusElement(&element, kByNavigation);
    page.ShowHighlightBox(element);
  } else {
    page.HighlightElement(&element, kByNavigation);
  }
}

void SpatialNavigationHandler::ReportEdge(NavigationDirection direction) const {
  std::optional<Point> exit;
  FramesDocument& document = *GetCurrentDocument();
  const HtmlElement* element = GetCurrentElement();
  if (const std::optional<Rect> rect = element ? NavigationMove::GetTargetRect(document, *element) : std::nullopt) {
    const Point step = GetUnitStep(direction);
    // The exit is the middle of the side that faces the direction. For a rectangle at (100, 50) of
    // 40 by 20, going right gives (120, 60) + (20, 0) = (140, 60), before the offset in the top
    // document is added. Without a rectangle the listener is still called, with no point.
    exit =
        rect->Center() + Point{step.x * rect->width / 2, step.y * rect->height / 2} + GetOffsetInTopDocument(document);
  }
  window_.GetCommander().GetNavigationEdgeListener().OnLeftDocument(window_.GetCommander(), static_cast<int>(direction),
                                                                    exit);
}

bool SpatialNavigationHandler::EnterFormControl() {
  HtmlElement* control = GetCurrentElement();
  // Only a control that is highlighted but not entered qualifies, so a second call on an entered
  // control returns false.
  if (!control || !MustBeEntered(*control) || !control->GetBoolAttr(InternalAttr::ControlDefault)) return false;
  HtmlDocument& page = *GetCurrentDocument()->GetHtmlDocument();
  if (!page.FocusElement(control, kByNavigation)) return false;
  // LeaveFormControl finds the control through GetCurrentElement, so it has to stay highlighted
  // while it has the focus.
  page.SetHighlightedElement(control);
  InputManager::Get().InvokeActionById(Action::ShowDropdown);
  return true;
}

bool SpatialNavigationHandler::LeaveFormControl() {
  HtmlElement* control = GetCurrentElement();
  if (!control || !MustBeEntered(*control) || control->GetBoolAttr(InternalAttr::ControlDefault)) return false;
  // Highlighting the control anew takes the first branch of HighlightCandidate, which moves the
  // focus back to the view and sets ControlDefault again.
  HighlightCandidate(*GetCurrentDocument()->GetHtmlDocument(), *control);
  return true;
}

}  // namespace torvi
