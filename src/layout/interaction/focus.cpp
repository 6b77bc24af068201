// Which element of a document has the focus and the navigation highlight.

#include "display/paint_device.h"
#include "document/document_context.h"
#include "document/document_events.h"
#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/document_view.h"
#include "document/logical_document.h"
#include "document/svg_support.h"
#include "document/tree/element_range.h"
#include "document/tree/image_maps.h"
#include "forms/document_forms.h"
#include "forms/form_elements.h"
#include "forms/form_object.h"
#include "forms/values/form_value_radio_check.h"
#include "foundation/strings/ascii.h"
#include "layout/boxes/layout_box.h"
#include "layout/interaction/html_document.h"
#include "layout/layout_workplace.h"

namespace torvi {
namespace {

using Type = ElementType;

constexpr PseudoClassChanges kUserStates{PseudoClassChange::Focus, PseudoClassChange::Hover, PseudoClassChange::Active};
constexpr size_t kMaxFramedLines = 3;

/// Keeps the document's own focus event from being sent while the focus moves between its elements.
class ScopedFocusChange {
 public:
  explicit ScopedFocusChange(DocumentEvents& document)
      : document_(document), was_changing_(document.IsFocusChanging()) {
    document.SetFocusChanging(true);
  }
  ScopedFocusChange(const ScopedFocusChange&) = delete;
  // Puts back the earlier value instead of false, so that an inner scope does not end the change
  // an outer one is still making.
  ~ScopedFocusChange() { document_.SetFocusChanging(was_changing_); }

 private:
  DocumentEvents& document_;
  bool was_changing_;
};

bool IsWidgetControl(const HtmlElement& element) {
  return element.IsAnyOf(Type::Input, Type::Select, Type::Keygen, Type::Textarea);
}

// Replaced content that belongs to a form object does not count here, which keeps controls out.
bool ShowsEmbeddedContent(const HtmlElement& element) {
  const LayoutBox* box = element.layout_box();
  return box && box->IsReplacedContent() && !box->GetFormObject();
}

FocusReason GetWidgetFocusReason(FocusOrigin origin) {
  return origin == FocusOrigin::KeyNavigation ? FocusReason::Other : FocusReason::Script;
}

/// A link that shows nothing but a picture is framed by that picture.
HtmlElement& ChooseBoxOfLink(HtmlElement& link) {
  HtmlElement* picture = nullptr;
  for (HtmlElement& node : Subtree(link)) {
    if (!node.layout_box()) continue;
    // Visible text decides at once, even after a picture was found: a link with an icon and a word
    // is framed as a whole.
    if (node.IsText() && !node.IsWhitespaceOnly()) return link;
    // An object also counts by its declared type, whatever kind of box it has.
    const WideView type = node.IsMatchingType(Type::Object) ? node.GetTextAttr(HtmlAttr::Type) : WideView();
    const bool is_picture =
        ShowsEmbeddedContent(node) || StartsWithIgnoreCase(type, u"image/") || StartsWithIgnoreCase(type, u"text/svg");
    if (is_picture && !picture) picture = &node;
  }
  return picture ? *picture : link;
}

/// A WML task has no box; the anchor or soft key around it stands for it.
HtmlElement* FindOwnerOfTask(HtmlElement* element) {
  if (!element || !element->IsAnyOf(WmlElementType::Go, WmlElementType::Prev, WmlElementType::Refresh)) return element;
  HtmlElement* owner = FindElement(Ancestors(*element), [](const HtmlElement& ancestor) {
    return ancestor.IsAnyOf(WmlElementType::Anchor, WmlElementType::Do);
  });
  return owner ? owner : element;
}

void EndNavigationHighlight(HtmlElement* control) {
  if (control) control->RemoveAttr(InternalAttr::ControlDefault);
}

}  // namespace

// Makes the element both current and highlighted; null clears the current element. When the
// element is current already, only the highlighting step is left to do.
void HtmlDocument::SetCurrentElement(HtmlElement* element, bool clear_selection) {
  if (element != current_element_) {
    // A button's script may want to read the selection.
    const bool is_button =
        element && (element->IsMatchingType(Type::Button) || ElementIsInput(*element, {InputType::PushButton}));
    // An element that is highlighted already loses nothing.
    if (element && element == highlighted_element_) {
      // Going around ClearHighlight keeps the frame and the selection and sends no blur event.
      // Only the element that was current until now is restyled.
      Restyle(std::exchange(current_element_, nullptr), kUserStates);
    } else {
      ClearHighlight({.clear_selection = clear_selection && !is_button});
    }
    EndNavigationHighlight(element);
    current_element_ = Remember(element);
    Restyle(element, kUserStates);
  }
  SetHighlightedElement(element);
}

// Moves the highlight alone. The current element stays as it is unless `drop_current` is set, so
// the two can differ, as they do for a link that was stepped to but not focused.
void HtmlDocument::SetHighlightedElement(HtmlElement* element, bool drop_current) {
  if (drop_current && current_element_) ClearHighlight();
  if (element == highlighted_element_) return;
  // The member already names the new element when the old one is restyled, because the exchange is
  // evaluated before the call.
  Restyle(std::exchange(highlighted_element_, Remember(element)), PseudoClassChange::Focus);
  Restyle(element, PseudoClassChange::Focus);
}

// Drops the frame and the current element, and on request the highlighted element and the
// selection. The members are reset before anything is restyled or any event goes out, so a script
// that runs on the blur and moves the focus does not find the old element still current.
void HtmlDocument::ClearHighlight(HighlightClearing clearing) {
  // Has to come first, while the box element and the area still tell where the frame is. Once they
  // are null there is nothing to invalidate, and the old frame would stay on the screen.
  RepaintHighlight(false);
  HtmlElement* const current = std::exchange(current_element_, nullptr);
  HtmlElement* const highlighted = clearing.forget_highlighted ? std::exchange(highlighted_element_, nullptr) : nullptr;
  highlighted_area_ = highlight_box_element_ = nullptr;
  if (clearing.clear_selection) ClearSelection();

  // The current element is the one that loses the focus. A highlighted element takes its place
  // only if there is no current one and the highlight is being forgotten; with neither, no event
  // is sent.
  HtmlElement* const blurred = current ? current : highlighted;
  if (!blurred) return;
  EndNavigationHighlight(blurred);
  Restyle(blurred, kUserStates | PseudoClassChange::NavigationHighlight);
  if (highlighted != blurred) Restyle(highlighted, kUserStates);
  rendering_.GetView().GetTab()->UpdateStatusText();

  // Controls and SVG report the loss of the focus themselves.
  if (FormObject* object = current ? current->GetFormObject() : nullptr; object && object->HasFocusedDescendant()) {
    // The widget is released even when no blur event is wanted; the reason passed along is what
    // tells the two cases apart.
    object->ReleaseFocus(clearing.send_blur ? FocusReason::Script : FocusReason::Release);
  } else if (clearing.send_blur && !IsWidgetControl(*blurred) && !blurred->IsSvg()) {
    events_.HandleEvent(DomEventType::Blur, *blurred);
    events_.OnFocus();
  }
}

// Frames an element and, depending on its kind and the origin, gives it the focus. An element that
// cannot be shown is refused before anything changes, so the earlier highlight survives a false
// result.
bool HtmlDocument::HighlightElement(HtmlElement* element, FocusOptions options) {
  element = FindOwnerOfTask(element);
  if (!element || !(element->layout_box() || element->IsMatchingType(Type::Area) || element->IsSvg())) return false;
  // Read before ClearHighlight, which resets the current element and would make this false every
  // time.
  const bool had_focus = element == current_element_;
  {
    const ScopedFocusChange change(events_);
    // Highlighting the current element again is no change of focus, so it sends neither a blur
    // here nor a focus event below.
    ClearHighlight({.send_blur = !had_focus, .clear_selection = options.clear_selection});
    events_.FocusView();
  }
  events_.ActivateFrame();
  SetHighlightedElement(element);

  // Stepping by key moves the highlight without telling scripts about a focus.
  bool send_focus = options.origin != FocusOrigin::KeyNavigation && !had_focus;
  if (element->IsMatchingType(Type::Area)) {
    HighlightArea(*element);
  } else if (IsWidgetControl(*element)) {
    // A widget that was given the focus needs no second event from here. The `&=` makes the call
    // happen even when `send_focus` is already false; `&&` would skip it and leave the control
    // without focus and frame.
    send_focus &= !HighlightControl(*element, options);
  } else {
    HighlightOther(*element);
  }
  if (send_focus) events_.HandleEvent(DomEventType::Focus, *element);
  Restyle(element, kUserStates);
  // The framed box can differ from the highlighted element, as with the picture inside a link.
  // Where no box was set, the highlighted element is scrolled to.
  HtmlElement* shown = highlight_box_element_ ? highlight_box_element_ : highlighted_element_;
  if (options.scroll_into_view && shown) ScrollToElement(*shown);
  return true;
}

// The image that uses the map becomes the highlighted element and carries the frame, while the
// area is remembered beside it for its outline and its link. If no image uses the map, the area
// itself stays highlighted, without a frame.
void HtmlDocument::HighlightArea(HtmlElement& area) {
  const HtmlElement* map = area.FindAncestor(Type::Map);
  HtmlElement* image = map ? FindMapUser(*map, rendering_.GetDocRoot()) : nullptr;
  if (!image) return;
  SetHighlightedElement(image);
  ShowHighlightBox(*image);
  highlighted_area_ = Remember(&area);
}

// Returns whether a form object was given the focus; the caller then leaves out its own focus
// event.
bool HtmlDocument::HighlightControl(HtmlElement& control, FocusOptions options) {
  FormObject* object = options.focus_widget ? control.GetFormObject() : nullptr;
  if (object) {
    object->SetFocus(GetWidgetFocusReason(options.origin));
    current_element_ = Remember(&control);
    // Returns at once unless SetFocus has moved the highlight in the meantime.
    SetHighlightedElement(&control);
  }
  // An image button is framed even if no highlight was asked for.
  if (options.highlight || ElementIsInput(control, {InputType::Image})) ShowHighlightBox(control);
  return object != nullptr;
}

void HtmlDocument::HighlightOther(HtmlElement& element) {
  if (element.IsSvg() || element.IsMatchingType(Type::Button) || ShowsEmbeddedContent(element)) {
    // Links are not in this list: they are only highlighted here, and become current through
    // FocusElement.
    current_element_ = Remember(&element);
  }
  if (element.IsMatchingType(Type::Button)) ClearDefaultButton();
  if (!element.IsAnyOf(Type::A, WmlElementType::Anchor)) return ShowHighlightBox(element);
  ShowHighlightBox(ChooseBoxOfLink(element));
  if (const Url url = element.GetLinkUrl(&parts_); !url.IsEmpty()) {
    rendering_.GetView().GetTab()->UpdateStatusText(url.UniName(NameForm::Display), url.RelativeName());
  }
}

// Makes an element current, with a highlight if the options ask for one. Returns false for the
// element that is current already, so false does not always mean that the element cannot have the
// focus.
bool HtmlDocument::FocusElement(HtmlElement* element, FocusOptions options) {
  if (!element || element == current_element_ || !(element->IsHtml() || element->IsWml() || element->IsSvg()))
    return false;
  // Refused before ClearHighlight runs, so stepping by key onto a text or password field leaves
  // the present focus alone.
  if (options.origin == FocusOrigin::KeyNavigation &&
      ElementIsInput(*element, {InputType::Text, InputType::Password})) {
    return false;
  }
  {
    const ScopedFocusChange change(events_);
    ClearHighlight(
        {.send_blur = options.origin != FocusOrigin::KeyNavigation, .clear_selection = options.clear_selection});
  }
  events_.ActivateFrame();
  // An image button is drawn and highlighted like other content, so it takes the general path
  // below instead of going to a widget.
  if (IsWidgetControl(*element) && !ElementIsInput(*element, {InputType::Image}))
    return FocusControl(*element, options);
  if (options.highlight && !HighlightElement(element, options)) return false;

  // Must follow HighlightElement, which goes through ClearHighlight and would reset the member
  // again.
  current_element_ = Remember(element);
  Restyle(element, kUserStates);
  DocumentTab& window = *rendering_.GetView().GetTab();
  if (element->IsMatchingType(Type::Area)) {
    window.UpdateStatusText(element->GetTextAttr(HtmlAttr::Alt), {}, element->GetTitle());
  } else if (SvgSupport* svg = SvgSupport::TryGet(); svg && element->IsMatchingType(SvgElementType::A)) {
    window.UpdateStatusText(svg->GetHrefUrl(*element).UniName(NameForm::Display), {}, svg->GetTitle(*element));
  }
  return true;
}

bool HtmlDocument::FocusControl(HtmlElement& control, FocusOptions options) {
  if (options.scroll_into_view) ScrollToElement(control);
  FormObject* object = control.GetFormObject();
  if (!object) return false;
  {
    const ScopedFocusChange change(events_);
    // The scope around this call keeps the document's own focus event back while the widget takes
    // over.
    object->SetFocus(GetWidgetFocusReason(options.origin));
  }
  current_element_ = Remember(&control);
  Restyle(&control, kUserStates);
  return true;
}

// Does what a click on the element would do; null stands for the highlighted area or, failing
// that, the highlighted element. Controls other than buttons, checkboxes and radios just get the
// focus, without a click event.
bool HtmlDocument::ActivateElement(HtmlElement* element, KeyModifiers modifiers) {
  if (!element) element = highlighted_area_ ? highlighted_area_ : highlighted_element_;
  if (!element || element->IsDisabled(&parts_)) return false;
  if (ElementIsInput(*element, {InputType::Checkbox, InputType::Radio})) {
    ScrollToElement(*element);
    // The click's default action reports the change, or undoes it when a script objects.
    if (auto* value = static_cast<FormValueRadioCheck*>(element->GetFormValue())) {
      // Must precede SetChecked, since the state to return to is lost once the new one is set.
      value->SaveCheckedState(*element);
      // A radio ends up checked whatever it was before, while a checkbox flips: checked becomes
      // unchecked and the reverse.
      value->SetChecked(*element, ElementIsInput(*element, {InputType::Radio}) || !value->IsChecked(*element), &parts_);
    }
  } else if (IsWidgetControl(*element) && !ElementIsInput(*element, {InputType::Submit, InputType::Reset,
                                                                     InputType::Image, InputType::PushButton})) {
    return FocusElement(element);
  } else {
    if (element->IsAnyOf(Type::Label, Type::Legend)) ScrollToElement(*element);
    // The result is ignored on purpose of the click: an element that is current already makes
    // FocusElement return false, yet still gets its event.
    if (element->IsFocusable(&parts_)) FocusElement(element);
  }
  events_.HandleMouseEvent(DomEventType::Click, *element, {.modifiers = modifiers});
  return true;
}

void HtmlDocument::ClearDefaultButton() {
  // The qualified name reaches the free function; the plain one would find this method, which
  // takes no arguments.
  if (DocumentContext(&parts_).forms->GetMarks().default_button) torvi::ClearDefaultButton(parts_);
}

void HtmlDocument::ShowHighlightBox(HtmlElement& element) {
  // Called once for the old box and once for the new one, as each call invalidates only the place
  // of the box that is set at the time.
  RepaintHighlight(false);
  highlight_box_element_ = Remember(&element);
  RepaintHighlight(false);
}

// With `paint` false the place of the frame is only invalidated; with true the frame is drawn, as
// Display does after the content. A document that is not shown has no device here and does
// neither.
void HtmlDocument::RepaintHighlight(bool paint) {
  PaintDevice* device = shown_ ? rendering_.GetView().GetVisualDevice() : nullptr;
  // An SVG element has no box of its own: its picture knows where it is drawn.
  if (device && highlight_box_element_ && highlight_box_element_->IsSvg() && !rendering_.IsBeingDeleted()) {
    if (SvgSupport* svg = SvgSupport::TryGet()) svg->PaintFocusHighlight(*device, *highlight_box_element_, paint);
    return;
  }
  LayoutBox* box = highlight_box_element_ ? highlight_box_element_->layout_box() : nullptr;
  if (!device || !box || rendering_.IsBeingDeleted()) return;
  Rect rect;
  // An area is placed within the content of its image, while other frames go around the whole box.
  if (!box->GetRect(parts_, highlighted_area_ ? RectKind::Content : RectKind::Bounding, rect)) return;
  if (!paint) return device->GetHighlight().InvalidateActiveElement(rect);

  if (highlighted_area_) {
    if (const std::optional<Rect> area = AreaGeometry(*highlighted_area_, *highlight_box_element_, rect)) {
      device->SetColor(kCssBlack);
      DrawAreaOutline(*highlighted_area_, *highlight_box_element_, rect, *device);
      // The frame is cut to the image: an area from 80 to 150 in an image that ends at 100 is
      // framed from 80 to 100.
      if (const Rect shown = area->Intersection(rect); !shown.IsEmpty())
        device->GetHighlight().DrawActiveElement(shown, true);
    }
    return;
  }
  // A link that wraps once or twice is framed line by line.
  std::vector<Rect> fragments;
  box->GetRectList(parts_, RectKind::Border, fragments);
  // Two or three fragments are framed one by one. A single one, four or more, or a refusal by the
  // device gives one frame around the bounding rectangle.
  if (fragments.size() < 2 || fragments.size() > kMaxFramedLines ||
      !device->GetHighlight().DrawActiveElementRects(fragments)) {
    device->GetHighlight().DrawActiveElement(rect, box->IsImageContent());
  }
}

}  // namespace torvi
