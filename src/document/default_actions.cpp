// What an event does once its listeners have let it pass.

#include <cstdlib>

#include "document/attributes/attr_objects.h"
#include "document/attributes/css_keyword.h"
#include "document/document_canvas.h"
#include "document/document_context.h"
#include "document/document_events.h"
#include "document/document_rendering.h"
#include "document/document_script_host.h"
#include "document/document_selection.h"
#include "document/document_tab.h"
#include "document/element_box.h"
#include "document/element_event.h"
#include "document/form_support.h"
#include "document/logical_document.h"
#include "document/page_interaction.h"
#include "document/svg_support.h"
#include "document/tree/element_range.h"
#include "document/wml/wml_context.h"
#include "foundation/strings/format.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/input/input_action.h"
#include "prefs/input/input_manager.h"

namespace torvi {
namespace {

using Event = DomEventType;
using Type = ElementType;

/// The unit of FramesDocument::ExpandSelection that a double click selects.
constexpr int kWordSelection = 1;

// A keyword that is not in this table gives no shape, so CursorOf answers nothing for it and
// ShowCursor falls back to the link, default or widget cursor.
constexpr std::pair<CssKeyword, CursorShape> kCursors[] = {{CssKeyword::Crosshair, CursorShape::Crosshair},
                                                           {CssKeyword::Default, CursorShape::Arrow},
                                                           {CssKeyword::Pointer, CursorShape::Link},
                                                           {CssKeyword::Move, CursorShape::Move},
                                                           {CssKeyword::EResize, CursorShape::ResizeEast},
                                                           {CssKeyword::NeResize, CursorShape::ResizeNorthEast},
                                                           {CssKeyword::NwResize, CursorShape::ResizeNorthWest},
                                                           {CssKeyword::NResize, CursorShape::ResizeNorth},
                                                           {CssKeyword::SeResize, CursorShape::ResizeSouthEast},
                                                           {CssKeyword::SwResize, CursorShape::ResizeSouthWest},
                                                           {CssKeyword::SResize, CursorShape::ResizeSouth},
                                                           {CssKeyword::WResize, CursorShape::ResizeWest},
                                                           {CssKeyword::Text, CursorShape::Text},
                                                           {CssKeyword::Wait, CursorShape::Busy},
                                                           {CssKeyword::Help, CursorShape::Help},
                                                           {CssKeyword::Progress, CursorShape::ArrowBusy}};

// An SVG element is answered by SVG support alone, and has no cursor without it. Other elements
// answer from their box, so an element without a box has none either.
std::optional<CursorShape> CursorOf(const HtmlElement& element) {
  if (element.IsSvg()) return SvgSupport::TryGet() ? SvgSupport::Get().GetCursor(element) : std::nullopt;
  for (const auto& [keyword, shape] : kCursors)
    if (element.element_box() && element.element_box()->GetCursor() == keyword) return shape;
  return std::nullopt;
}

// The search starts at the target itself and takes the nearest match. A control without a form
// object is passed over, and Type::Button is not in the list, which is why Press deals with
// buttons separately.
HtmlElement* FindControlWithWidget(const HtmlElement& target) {
  return FindElement(SelfAndAncestors(target), [](const HtmlElement& element) {
    return element.IsAnyOf(Type::Input, Type::Select, Type::Keygen, Type::Textarea) && element.GetFormObject();
  });
}

/// The options of a drop-down are pressed only in its list, whose widget has had the press already: pressing the
/// drop-down for them again would open the list once more after the choice.
bool IsOptionOfDropDown(const HtmlElement& target) {
  // A select that is not multiple and has size 0 or 1 counts as a drop-down. With size 4 it is a
  // list in the page, the answer is false, and Press hands the press to its widget.
  if (!target.IsAnyOf(Type::Option, Type::Optgroup)) return false;
  const HtmlElement* select = target.FindAncestor(Type::Select);
  return select && !select->IsMultipleSelect() && select->GetInputSize() < 2;
}

/// The default action of one event: it climbs from an element through its ancestors until one of them acts.
class DefaultAction {
 public:
  // The object keeps references to the event, the target and the document's parts, so it must not
  // outlive the call that made it. HtmlElement::HandleEvent makes one for a single Run.
  DefaultAction(DocumentParts& document, const DocumentContext& context, PageInteraction& interaction,
                const ElementEvent& event, HtmlElement& target)
      : document_(document),
        parts_(*context.parts),
        rendering_(*context.rendering),
        events_(context.rendering->GetEvents()),
        scripts_(*context.scripts),
        interaction_(interaction),
        event_(event),
        target_(target),
        modifiers_(KeyModifiers::FromBits(static_cast<uint8_t>(event.modifiers))) {}

  void Run(HtmlElement& start);

 private:
  bool Is(auto... types) const { return ((event_.type == types) || ...); }
  PointerEvent Pointer() const {
    return {event_.position, event_.offset, event_.button, event_.click_count, event_.wheel_delta, modifiers_};
  }
  // Null when the profile has no WML context; callers test the result before they treat an element
  // or a change as WML.
  WmlContext* Wml() const {
    return rendering_.GetProfile()->HasWmlContext() ? rendering_.GetProfile()->GetWmlContext() : nullptr;
  }

  void HandleKey() const;
  void HandleWheel() const;
  void Press() const;
  void Release() const;
  void ShowCursor() const;
  HtmlElement* NextOnPath(const HtmlElement& element) const;

  // These answer whether the climb ends here.
  bool ActOn(HtmlElement& element);
  bool ActOnHtml(HtmlElement& element);
  bool ActOnLink(HtmlElement& element, const Url& url, WideView target);
  bool ActOnServerMap(HtmlElement& image);
  HtmlElement* FindLabelledControl(const HtmlElement& label) const;
  bool ActOnLabel(HtmlElement& label) const;
  bool ActOnControl(HtmlElement& control);
  bool ActOnButton(HtmlElement& button);

  void ActOnDocument() const;
  void CompleteClick() const;
  void ShowTitle() const;

  /// The same document, as the forms and the tree take it, as layout reads it, as it raises events and as it runs
  /// scripts.
  DocumentParts& document_;
  DocumentParts& parts_;
  DocumentRendering& rendering_;
  DocumentEvents& events_;
  DocumentScriptHost& scripts_;
  PageInteraction& interaction_;
  const ElementEvent& event_;
  HtmlElement& target_;
  const KeyModifiers modifiers_;
  // Set during the climb by ActOnLink and ActOnButton, and read by ShowCursor after it.
  bool over_link_ = false;
};

// The steps before the test of event_.prevented happen even when a listener cancelled the event;
// those after it are what a page can prevent. The climb begins at start, which can be an ancestor
// of target_.
void DefaultAction::Run(HtmlElement& start) {
  if (SvgSupport* svg = SvgSupport::TryGet(); svg && target_.IsSvg() && event_.heard_by != ElementEvent::HeardBy::None)
    svg->OnEventDispatched(event_.type, target_, event_.stopped_at);
  // Stands before the test for prevention because the checked state has to be settled whether the
  // click was cancelled or not; FormSupport gets the event and can tell which.
  if (Is(Event::Click)) FormSupport::Get().SettleCheckedState(document_, target_, event_);
  // A widget that was pressed must hear of the release, whatever the page says.
  if (Is(Event::MouseUp)) Release();
  if (HtmlElement* control = Is(Event::MouseMove) ? FindControlWithWidget(target_) : nullptr)
    FormSupport::Get().OnMouseMove(*control, Pointer());
  // From here on a cancelled event does nothing: no key or wheel handling, press, link, submission
  // or click.
  if (event_.prevented) return;

  // Synthetic key and wheel events do not reach the input manager or scroll anything; they go on
  // to the climb like other events.
  if (!event_.synthetic && Is(Event::KeyDown, Event::KeyPress, Event::KeyUp)) return HandleKey();
  if (!event_.synthetic && Is(Event::MouseWheelHorizontal, Event::MouseWheelVertical)) return HandleWheel();
  // Press does not end the handling. It comes before the climb because ActOnDocument asks whether
  // a form control captured this press before it starts a text selection.
  if (Is(Event::MouseDown)) Press();

  HtmlElement* element = &start;
  while (element && !ActOn(*element)) element = NextOnPath(*element);
  // Must follow the climb, which finds out whether the pointer is over a link.
  if (Is(Event::MouseOver)) ShowCursor();
  // A null element means that nothing on the path acted. The document's own actions, such as
  // selecting text or completing a click, are left out for the secondary button.
  if (!element && event_.button != ElementEvent::kSecondaryButton) ActOnDocument();
}

// From a MAP the path goes on at the image that was pointed at, so that a link around the image
// can act. When the map contains that image the jump is not made: the climb from the image would
// come back to the map and go round without end.
HtmlElement* DefaultAction::NextOnPath(const HtmlElement& element) const {
  if (element.IsMatchingType(Type::Map) && event_.map_image && !element.IsAncestorOf(event_.map_image))
    return event_.map_image;
  // An ancestor whose auxiliary link precedes the target is skipped, and the search goes on above
  // it.
  return FindElement(Ancestors(element), [this](const HtmlElement& ancestor) {
    return !ancestor.aux_link() || !ancestor.aux_link()->Precedes(&target_);
  });
}

void DefaultAction::HandleKey() const {
  InputManager& input = InputManager::Get();
  const auto key = static_cast<Key>(event_.key);
  // Shortcuts run on the key press, not on key down. Run calls this for three event types, so the
  // last branch is KeyUp.
  if (Is(Event::KeyDown))
    input.OnKeyDown(key, modifiers_, false);
  else if (Is(Event::KeyPress))
    input.ProcessKeyShortcut(key, modifiers_, false);
  else
    input.OnKeyUp(key, modifiers_, false);
}

void DefaultAction::HandleWheel() const {
  const bool vertical = Is(Event::MouseWheelVertical);
  const bool backwards = event_.wheel_delta < 0;
  // The sign of the delta picks the direction and its size the amount: a vertical delta of -3
  // becomes ScrollUp by 3, a horizontal delta of 2 becomes ScrollRight by 2.
  InputAction action(vertical ? (backwards ? Action::ScrollUp : Action::ScrollDown)
                              : (backwards ? Action::ScrollLeft : Action::ScrollRight),
                     std::abs(event_.wheel_delta));
  // The innermost taker wins: at each element the form widget is asked first, then the box. The
  // view scrolls when nothing on the path took the action.
  for (const HtmlElement& element : SelfAndAncestors(target_)) {
    if (FormSupport::Get().OnMouseWheel(element, event_.wheel_delta, vertical)) return;
    if (ElementBox* box = element.element_box(); box && box->OnScrollAction(action)) return;
  }
  if (DocumentCanvas* view = rendering_.GetView().GetCanvas())
    InputManager::Get().InvokeAction(action, {.target = &view->GetViewInputContext()});
}

void DefaultAction::Press() const {
  interaction_.ClearDefaultButton();
  if (IsOptionOfDropDown(target_)) return;
  if (HtmlElement* control = FindControlWithWidget(target_)) {
    // Remembers the control so that Release can reach it wherever the pointer is let go. This also
    // keeps ActOnDocument from starting a text selection and ShowCursor from changing the cursor
    // meanwhile.
    interaction_.SetCapturedFormElement(control);
    return FormSupport::Get().OnMouseDown(*control, Pointer());
  }
  if (HtmlElement* button = target_.FindAncestor(Type::Button);
      button && !button->IsDisabled(&document_) && !button->IsUnselectable()) {
    interaction_.FocusElement(button, {.scroll_into_view = false, .highlight = false});
    return;
  }
  // A press on something that cannot take focus gives null here, which clears the current element
  // without raising a Focus event. A press on the element that is already current changes nothing,
  // but the view is focused in both cases.
  HtmlElement* focusable = target_.FindFocusable(&document_);
  if (focusable != interaction_.GetCurrentElement()) {
    interaction_.SetCurrentElement(focusable, false);
    if (focusable) events_.HandleEvent(Event::Focus, *focusable);
  }
  events_.FocusView();
}

void DefaultAction::Release() const {
  // The release goes to the control that was pressed, not to the target under the pointer. The
  // capture is dropped before the call, so code that runs during OnMouseUp finds none.
  HtmlElement* pressed = interaction_.GetCapturedFormElement();
  if (!pressed) return;
  interaction_.SetCapturedFormElement(nullptr);
  FormSupport::Get().OnMouseUp(*pressed, Pointer());
}

void DefaultAction::ShowCursor() const {
  DocumentTab& window = *rendering_.GetView().GetTab();
  const std::optional<CursorShape> shape = CursorOf(target_);
  // The page's own cursor wins over the link shape: a link with the wait cursor shows Busy, and
  // one without any cursor shows Link.
  if (shape || over_link_) return window.SetCursor(shape.value_or(CursorShape::Link), true);
  // While a control holds the press, the cursor stays as it is, even when the pointer passes over
  // other elements.
  if (interaction_.GetCapturedFormElement()) return;
  window.ResetDocumentCursor();
  // Without a cursor of the page's own, a field's widget shows its own, such as the text cursor over its text.
  if (HtmlElement* control = FindControlWithWidget(target_)) FormSupport::Get().OnSetCursor(*control, event_.position);
}

bool DefaultAction::ActOn(HtmlElement& element) {
  // Tested before the generated role, so that a generated element which carries a link URL still
  // acts as a link. Other generated elements let the climb pass.
  if (const auto* link = element.GetObjectAttr<UrlAttrValue>(InternalAttr::LinkUrl))
    return ActOnLink(element, link->url, {});
  if (element.generated_role() != GeneratedRole::None) return false;
  if (element.IsHtml()) return ActOnHtml(element);
  // A copy that an SVG use draws is a link where the element it copies is one.
  SvgSupport* svg = element.IsSvg() ? SvgSupport::TryGet() : nullptr;
  if (HtmlElement& link = svg ? svg->ResolveInstance(element) : element;
      svg && link.IsMatchingType(SvgElementType::A)) {
    // SVG support gets the first chance at a click. When it reports that it followed the link
    // within the document, the link is not followed a second time as a load.
    if (Is(Event::Click) && svg->FollowLinkInDocument(link)) return true;
    return ActOnLink(link, svg->GetHrefUrl(link), svg->GetLinkTarget(link));
  }
  if (!element.IsAnyOf(WmlElementType::Do, WmlElementType::Anchor) || !Wml()) return false;
  // Events other than a click go through ActOnLink, which reports the URL on MouseOver and lets
  // the rest pass. A click runs the element's task instead of opening the URL.
  if (!Is(Event::Click)) return ActOnLink(element, Wml()->ResolveElementUrl(element), {});
  Wml()->RunTask(element, parts_);
  return true;
}

bool DefaultAction::ActOnHtml(HtmlElement& element) {
  switch (element.html_type()) {
    case Type::A:
    case Type::Area:
      // An area or anchor with nohref does not act, so the climb goes on above it. The link target
      // is looked up for a click, since hovering opens nothing.
      return Is(Event::Click, Event::MouseOver) && !element.HasAttr(HtmlAttr::Nohref) &&
             ActOnLink(element, element.GetLinkUrl(&document_),
                       Is(Event::Click) ? element.GetLinkTarget() : WideView());
    case Type::Img: return element.HasAttr(HtmlAttr::Ismap) && ActOnServerMap(element);
    case Type::Form:
    case Type::Isindex:
      // Submit and Reset end their climb at the nearest form. The event's thread is passed on for
      // a submission only when the event is synthetic, but for a reset in either case.
      if (Is(Event::Submit))
        FormSupport::Get().SubmitFromElement(document_, element, event_.related, event_.offset, modifiers_,
                                             event_.synthetic ? event_.thread : nullptr);
      if (Is(Event::Reset)) FormSupport::Get().Reset(document_, element, event_.thread);
      return Is(Event::Submit, Event::Reset);
    case Type::Label: return Is(Event::Click) && ActOnLabel(element);
    case Type::Input:
    case Type::Button:
    case Type::Textarea:
    case Type::Select: return ActOnControl(element);
    default: return false;
  }
}

// Answers false, so that the climb goes on, for an empty URL or an event that does not concern
// links. MouseMove counts for an image alone, because the URL of a server-side map changes with
// the pointer's position inside it.
bool DefaultAction::ActOnLink(HtmlElement& element, const Url& url, WideView target) {
  const bool follows = Is(Event::Click);
  if (url.IsEmpty() ||
      !(follows || Is(Event::MouseOver) || (Is(Event::MouseMove) && element.IsMatchingType(Type::Img))))
    return false;
  // When the script host disallows the default action, the click is still used up: nothing is
  // followed, and no outer link gets it.
  if (follows && !scripts_.AllowsDefaultAction()) return true;
  over_link_ = true;
  // Shift alone sets the first flag and Shift with Ctrl sets both; Ctrl alone sets neither.
  const bool new_window = modifiers_.Has(KeyModifier::Shift);
  events_.HandleLinkEvent(url, target, follows ? Event::Click : Event::MouseOver,
                          {new_window, new_window && modifiers_.Has(KeyModifier::Ctrl)}, event_.thread, &element);
  return true;
}

// The pointer's offset is appended to the anchor's address: with href "map" and offset 10,20 the
// link is "map?10,20", resolved as the image's Href. Acting here ends the climb before it reaches
// the anchor, which would follow its address without the coordinates. When there is no anchor or
// href the answer is false and the climb goes on.
bool DefaultAction::ActOnServerMap(HtmlElement& image) {
  const HtmlElement* anchor = Is(Event::Click, Event::MouseOver, Event::MouseMove) ? image.EnclosingAnchor() : nullptr;
  const std::optional<WideString> href = anchor ? anchor->GetAnchorHref(&document_) : std::nullopt;
  if (!href) return false;
  return ActOnLink(image,
                   image.ResolveUrlAttr(Format(u"%s?%d,%d", *href, event_.offset.x, event_.offset.y), HtmlAttr::Href),
                   Is(Event::Click) ? anchor->GetLinkTarget() : WideView());
}

/// The control that a label names: the element of its id in the label's own form first, as pages that repeat a form
/// repeat its ids; else in the whole document; else the first control inside the label.
HtmlElement* DefaultAction::FindLabelledControl(const HtmlElement& label) const {
  if (const std::optional<WideView> id = label.FindTextAttr(HtmlAttr::For)) {
    // Matches by id alone, so the element found need not be a form control; ActOnLabel checks that
    // before it clicks.
    const auto has_id = [id](const HtmlElement& node) { return node.IsElement() && node.GetId() == *id; };
    if (const HtmlElement* form = label.FindAncestor(Type::Form))
      if (HtmlElement* control = FindElement(ActualSubtree(*form), has_id)) return control;
    if (HtmlElement* control = rendering_.GetLogicalDocument()->GetElementById(*id)) return control;
  }
  return label.FirstFormControl();
}

bool DefaultAction::ActOnLabel(HtmlElement& label) const {
  // A click on a control or an option inside the label belongs to that control. Passing it on
  // would click a control a second time for one press.
  if (target_.IsFormControl() || target_.IsMatchingType(Type::Option)) return false;
  HtmlElement* control = FindLabelledControl(label);

  events_.HandleEvent(Event::Focus, label);
  // A missing or disabled control is not clicked, yet the label still gets its Focus and Blur and
  // ends the climb.
  if (control && control->IsFormControl() && !control->IsDisabled(&document_)) {
    interaction_.ScrollToElement(*control);
    FormSupport::Get().ClickFromLabel(document_, *control, event_);
  }
  events_.HandleEvent(Event::Blur, label);
  return true;
}

bool DefaultAction::ActOnControl(HtmlElement& control) {
  // A click on a disabled control stops here, so a link or label around it does not act either.
  if (Is(Event::Click) && control.IsDisabled(&document_)) return true;
  if (Is(Event::Click, Event::MouseOver)) return control.IsAnyOf(Type::Input, Type::Button) && ActOnButton(control);
  // Showing the error does not end the climb: Invalid is neither Change nor Input, so the next
  // line answers false.
  if (Is(Event::Invalid)) IgnoreStatus(FormSupport::Get().ShowValidationError(document_, control));
  if (!Is(Event::Change, Event::Input)) return false;

  // The WML context hears of the new choice before the form event is dispatched, so handlers of
  // that event run after it was told.
  if (Is(Event::Change) && control.IsMatchingType(Type::Select) && Wml()) Wml()->SelectChanged(control, true);
  FormSupport::Get().DispatchFormEvent(document_, control, Is(Event::Change), event_.thread);
  return true;
}

bool DefaultAction::ActOnButton(HtmlElement& button) {
  // Repetition buttons are dealt with first, as they need no form. Their click ends the climb only
  // if the activation succeeded.
  const InputType type = button.GetInputType();
  if (Is(Event::Click) && IsRepetitionButton(type))
    return IsOk(FormSupport::Get().ActivateRepetitionButton(document_, button));
  const bool submits = type == InputType::Submit || type == InputType::Image;
  // Stays null for types other than submit, image and reset, so plain buttons and text fields let
  // the event pass, as does a button that belongs to no form.
  HtmlElement* form = submits || type == InputType::Reset ? FormSupport::Get().FindFormOf(&document_, button) : nullptr;
  if (!form) return false;

  if (Is(Event::MouseOver)) {
    const bool shown =
        submits && ActOnLink(button, FormSupport::Get().DescribeSubmission(document_, *form, button), {});
    // Overrides what ActOnLink has just set, so it must come after it. Hovering over either kind
    // of submitting button reports the address, but only an image button gets the link cursor.
    over_link_ = type == InputType::Image;
    return shown;
  }
  // A submit button goes straight to FormSupport. A reset button raises a Reset event on the form,
  // and the reset itself is that event's default action in ActOnHtml.
  if (submits)
    FormSupport::Get().SubmitWithCapture(document_, *form, button, event_.offset, modifiers_, event_.thread);
  else
    events_.HandleEvent(Event::Reset, *form, &button, modifiers_, event_.thread);
  return true;
}

void DefaultAction::ActOnDocument() const {
  if (Is(Event::MouseDown)) {
    // The second press of a double click has a click count of 2 and starts no new selection;
    // DblClick selects the word instead. A press that a control captured or that hit an option
    // starts none either.
    const bool selects = event_.button == ElementEvent::kPrimaryButton && event_.click_count <= 1 &&
                         !interaction_.GetCapturedFormElement() && !target_.IsMatchingType(Type::Option);
    if (selects && !DocPrefs::Get().Boolean(DocPref::DisableTextSelect, rendering_.GetHostName()))
      events_.StartTextSelection(event_.position);
    // Remembered even when no selection starts, because CompleteClick compares the release with
    // it.
    interaction_.SetActiveElement(&target_);
  } else if (Is(Event::MouseUp)) {
    CompleteClick();
  } else if (Is(Event::MouseOver)) {
    ShowTitle();
  } else if (Is(Event::DblClick) && !FindControlWithWidget(target_)) {
    rendering_.GetSelection().ExpandSelection(kWordSelection);
  }
}

/// A release on the element that was pressed is a click, unless it ends a selection.
void DefaultAction::CompleteClick() const {
  // Read before it is cleared. Clearing it on any release that gets here keeps an old press from
  // pairing with a later release.
  const bool was_pressed = interaction_.GetActiveElement() == &target_;
  interaction_.SetActiveElement(nullptr);
  if (!was_pressed || event_.button != ElementEvent::kPrimaryButton || target_.IsDisabled(&document_)) return;
  const bool selected =
      (events_.IsClickAfterDrag() && interaction_.HasSelection()) ||
      (target_.IsSvg() && SvgSupport::TryGet() && SvgSupport::Get().HasSelection(*rendering_.GetLogicalDocument()));
  // With a modifier key held, the click is raised even though there is a selection.
  if (selected && modifiers_.IsEmpty()) return;

  // Following a link may take the document away, and a button may take itself out of the tree.
  const Weak<const DocumentView> alive(&rendering_.GetView());
  const bool twice = event_.click_count == 2;
  events_.HandleMouseEvent(Event::Click, target_, Pointer(), nullptr, event_.map_image);
  // DblClick follows the Click of the second release, and is dropped when that Click destroyed the
  // view or made it no longer current.
  if (twice && alive && alive->IsCurrent())
    events_.HandleMouseEvent(Event::DblClick, target_, Pointer(), nullptr, event_.map_image);
}

void DefaultAction::ShowTitle() const {
  if (!DocPrefs::Get().Boolean(DocPref::DisplayLinkTitle, rendering_.GetHostName())) return;
  // The nearest title that is not empty wins, so an element without one shows the title of an
  // ancestor. An SVG element counts as untitled when there is no SVG support.
  for (const HtmlElement& element : SelfAndAncestors(target_)) {
    SvgSupport* svg = element.IsSvg() ? SvgSupport::TryGet() : nullptr;
    const WideString title =
        element.IsSvg() ? (svg ? svg->GetTitle(element) : WideString()) : WideString(element.GetTitle());
    if (!title.empty()) return rendering_.GetView().GetTab()->UpdateStatusText({}, {}, title);
  }
}

}  // namespace

void HtmlElement::HandleEvent(DocumentParts& document, const ElementEvent& event) {
  const DocumentContext context(&document);
  DocumentRendering* const rendering = context.rendering;
  // DefaultAction uses both without testing them, so a document that lacks either has no default
  // actions.
  if (!rendering->GetLogicalDocument() || !rendering->GetInteraction()) return;
  const Weak<const DocumentView> alive(&rendering->GetView());
  // An event without a target is treated as aimed at this element. The climb starts here in both
  // cases.
  DefaultAction(document, context, *rendering->GetInteraction(), event, event.target ? *event.target : *this)
      .Run(*this);

  // A range test over DomEventType: it relies on the pointer events being declared together from
  // MouseDown to MouseWheelVertical, with MouseWheel the one left out.
  const bool from_pointer =
      event.type >= Event::MouseDown && event.type <= Event::MouseWheelVertical && event.type != Event::MouseWheel;
  // The action may have destroyed the view or ended the interaction, so both are tested again
  // before the interaction is told.
  if (from_pointer && !event.synthetic && alive && rendering->GetInteraction())
    rendering->GetInteraction()->MouseEventDone();
}

}  // namespace torvi
