// Events on their way to scripts and default actions, and the user's commands to a document.

#include <algorithm>

#include "browsing/document_svg.h"
#include "browsing/documents/form_submit_confirmation.h"
#include "browsing/documents/interface_sound.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "browsing/tabs/tab_manager.h"
#include "display/paint_device.h"
#include "display/views/content_view.h"
#include "document/document_selection.h"
#include "document/element_event.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "forms/document_forms.h"
#include "forms/form_values.h"
#include "forms/vasp/vasp_manager.h"
#include "foundation/services/clipboard.h"
#include "layout/boxes/layout_box.h"
#include "layout/interaction/html_document.h"
#include "layout/traversal/hit_test.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/input/input_action.h"
#include "widgets/widget_manager.h"

namespace torvi {
namespace {

/// Scripts and SVG see an event first. True when a script took it.
bool OfferEvent(FramesDocument& document, const DomEventData& event, EsThread* thread) {
  const bool taken = document.HasEventHandler(event.target, event.related_target, event.type) &&
                     IsOk(document.GetScripts().ConstructScriptEnvironment()) &&
                     document.GetScripts().GetDomEnvironment()->HandleEvent(event, thread);
  // SVG sees where the pointer was and the keys held, for its own zoom and pan.
  if (DocumentSvg* svg = DocumentSvg::TryGet(); svg && event.target->IsSvg()) svg->OnDocumentEvent(document, event);
  return taken;
}

/// The event's "detail" as scripts see it.
int DetailOf(DomEventType type, const PointerEvent& event) {
  switch (type) {
    case DomEventType::Click:
    case DomEventType::MouseDown:
    case DomEventType::MouseUp: return std::max(event.click_count, 1);
    case DomEventType::DblClick: return 2;
    default: return event.wheel_delta;
  }
}

bool IsAreaOfShownImage(const HtmlElement& area, HtmlElement* root) {
  const HtmlElement* map = area.FindAncestor(ElementType::Map);
  const HtmlElement* image = map ? HtmlDocument::FindMapUser(*map, root) : nullptr;
  return image && image->layout_box();
}

bool ActivateAccessKey(FramesDocument& document, Key key) {
  Tab& window = *document.GetTab();
  if (!window.IsInAccessKeyMode() || !document.GetHtmlDocument() || !document.GetProfile()) return false;
  const auto character = static_cast<char16_t>(key);
  const AccessKeyEntry* entry = document.GetProfile()->access_keys().Find(AccessKeyCode({&character, 1}));
  if (!entry) return false;
  HtmlElement& element = *entry->element;
  if (element.IsMatchingType(ElementType::Area) && !IsAreaOfShownImage(element, document.GetDocRoot())) return false;
  window.SetAccessKeyMode(false);
  // An SVG element holds animations that wait for the key.
  if (element.IsSvg()) {
    if (DocumentSvg* svg = DocumentSvg::TryGet()) svg->OnAccessKey(document, element, character);
  } else {
    document.GetHtmlDocument()->ActivateElement(&element);
  }
  return true;
}

/// The page sees a key before the key bindings do, unless Alt makes it a command of the browser.
bool OfferKey(FramesDocument& document, const InputAction& input) {
  const Key key = input.GetKey();
  if (input.source != InputSource::Keyboard || (input.modifiers == KeyModifier::Alt && key != Key::Alt)) return false;
  switch (input.id) {
    case Action::KeyDown: return document.HandleKeyCommand(key, input.modifiers, DomEventType::KeyDown);
    case Action::KeyUp: return document.HandleKeyCommand(key, input.modifiers, DomEventType::KeyUp);
    case Action::KeyPress:
      return ActivateAccessKey(document, key) ||
             document.HandleKeyCommand(key, input.modifiers, DomEventType::KeyPress);
    default: return false;
  }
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
    rect = Rect::At(device.GetViews().GetView()->ToScreen(rect.Origin()), rect.GetSize());
  }
  return boxes;
}

void RequestLinkMenu(FramesDocument& document) {
  FramesDocument& active = *document.GetActiveDocument();
  HtmlElement* element = active.GetSelection().GetHighlightedElement();
  Url link = active.GetLinks().GetCurrentLink().url;
  if (link.IsEmpty() && element) link = element->GetLinkUrl(&active);

  ContextMenuTarget& target = TabManager::Get().GetContextMenuTarget();
  target = {.link = link, .document = &active};
  if (link.IsEmpty() || !element) return;
  target.element = element;
  element->NoteDocumentState();
  // The picture of a link is its own only when the highlight stands on the picture, as it does for an area of an image
  // map; a link that holds a picture is offered as a link.
  target.image_element = FindElement(ElementRange<&HtmlElement::parent>(element),
                                     [](const HtmlElement& each) { return each.IsMatchingType(ElementType::Img); });
  if (target.image_element) target.image_element->NoteDocumentState();

  ContextRequest request{.kinds = ContextRequest::kLink, .link = link.UniNameWithRelative()};
  if (link.GetScheme() == SchemeType::Mailto) request.kinds |= ContextRequest::kMailLink;
  if (target.image_element) {
    request.kinds |= ContextRequest::kImage;
    request.image = target.image_element->GetImageUrl().UniName();
  }
  Tab& window = *document.GetTab();
  window.GetListener().OnContextRequest(window.GetCommander(), request);
}

}  // namespace

bool FramesDocument::HasEventHandler(HtmlElement* target, HtmlElement* related, DomEventType type) {
  if (scripts_.GetDomEnvironment()) return scripts_.AreScriptsEnabled();
  if (!logical_document_) return false;
  const auto handles = [this](const HtmlElement* element, DomEventType handled) {
    return element && logical_document_->GetHandlerCount(handled) != 0 &&
           FindElement(SelfAndAncestors(*element),
                       [&](const HtmlElement& each) { return each.HasEventHandler(handled); });
  };
  // The two events of a pair must take the same road, or they could overtake each other.
  return handles(target, type) || (type == DomEventType::MouseOver && handles(related, DomEventType::MouseOut)) ||
         (type == DomEventType::MouseUp && handles(target, DomEventType::MouseDown));
}

bool FramesDocument::HandleEvent(DomEventType type, HtmlElement& target, HtmlElement* related, KeyModifiers modifiers,
                                 EsThread* thread) {
  if (!thread) thread = GetFocusingThread();
  if (FormValue* value = type == DomEventType::Change ? target.GetFormValue() : nullptr)
    value->StampChange(forms_->GetMarks().change_counter);
  if (OfferEvent(*this, {.type = type, .target = &target, .related_target = related, .modifiers = modifiers}, thread)) {
    return true;
  }
  target.HandleEvent(
      *this, {.type = type, .target = &target, .related = related, .modifiers = modifiers.ToBits(), .thread = thread});
  return false;
}

void FramesDocument::HandleMouseEvent(DomEventType type, HtmlElement& target, const PointerEvent& event,
                                      HtmlElement* related, HtmlElement* map_image, EsThread* thread) {
  const Point client = event.position - GetScrollPosition();
  const PaintDevice* device = GetVisualDevice();
  ContentView* const view = device ? device->GetViews().GetView() : nullptr;
  const DomEventData data{.type = type,
                          .target = &target,
                          .related_target = related,
                          .modifiers = event.modifiers,
                          .detail = DetailOf(type, event),
                          .screen = view ? view->ToScreen(client) : client,
                          .client = client,
                          .offset = event.offset,
                          .button = event.button};
  if (OfferEvent(*this, data, thread)) return;
  if (type == DomEventType::MouseMove && html_document_) html_document_->SetLastPointerPosition(event.position);
  target.HandleEvent(*this, {.type = type,
                             .target = &target,
                             .related = related,
                             .map_image = map_image,
                             .offset = event.offset,
                             .position = event.position,
                             .button = event.button,
                             .click_count = event.click_count,
                             .wheel_delta = event.wheel_delta,
                             .modifiers = event.modifiers.ToBits(),
                             .thread = thread});
}

bool FramesDocument::HandleKeyEvent(DomEventType type, HtmlElement* element, Key key, KeyModifiers modifiers) {
  HtmlElement* target = element ? element : selection_->GetFocusTarget();
  if (!html_document_ || !target) return false;
  // Enter on a control that navigation has only highlighted is the browser's: it enters the control.
  const bool enters_control = key == Key::Enter && target->GetControlDefault();
  // A key that no script takes goes on to the key bindings from here; its default action only repeats it for a key
  // that a script thread held back.
  return !enters_control &&
         OfferEvent(*this, {.type = type, .target = target, .modifiers = modifiers, .key = key}, nullptr);
}

bool FramesDocument::HandleKeyCommand(Key key, KeyModifiers modifiers, DomEventType type, HtmlElement* element) {
  if (WidgetManager* widgets = WidgetManager::TryGet(); widgets && key == Key::Enter && widgets->HasOpenPopup()) {
    widgets->ClosePopup();
    return true;
  }
  return HandleKeyEvent(type, element, key, modifiers);
}

void FramesDocument::HandleDocumentEvent(DomEventType type, EsThread* thread) {
  if (!logical_document_) return;
  HtmlElement* target = logical_document_->GetBodyElement();
  if (!target) target = logical_document_->document_element();
  if (!target) return;

  const bool taken = OfferEvent(*this, {.type = type, .target = target, .is_document_event = true}, thread);
  if (type == DomEventType::Load) {
    forms_->RestoreAfterLoadEvent(taken);
  }
  if (!taken) target->HandleEvent(*this, {.type = type, .target = target, .thread = thread});
}

void FramesDocument::NotifySvgEvent(DomEventType type, HtmlElement& element) {
  // SVGLoad goes to the pictures inside a page as well.
  DocumentSvg* svg = DocumentSvg::TryGet();
  if (svg && (element.IsSvg() || type == DomEventType::SvgLoad)) svg->OnElementEvent(*this, element, type);
}

void FramesDocument::OnFocus() {
  if (!IsFocusChanging()) HandleDocumentEvent(DomEventType::Focus);
}

void FramesDocument::OnBlur() {
  HandleDocumentEvent(DomEventType::Blur);
  ResetMouseState();
}

/// The menu for a press of the right button: the link, the selected text and the picture under it.
void FramesDocument::RequestContextMenu(Point position, Point view_point) {
  ContextRequest request{.position = GetVisualDevice()->GetViews().GetView()->ToScreen(view_point)};
  ContextMenuTarget target{.link = html_document_->GetLinkAtPoint(position).url, .document = this};
  if (!target.link.IsEmpty()) {
    request.kinds |= ContextRequest::kLink;
    if (target.link.GetScheme() == SchemeType::Mailto) request.kinds |= ContextRequest::kMailLink;
    request.link = target.link.UniNameWithRelative();
  }
  if (html_document_->HasSelection()) request.selected_text = html_document_->GetSelectedText();

  const HitTestResult hit = HitTestDocument(*this, position);
  if (hit.line && !request.selected_text.empty()) {
    request.kinds |= ContextRequest::kSelectedText;
  } else {
    request.selected_text.clear();
  }
  target.element = hit.GetElement();
  if (request.kinds & ContextRequest::kLink) request.link_area = FindLinkArea(*this, target.element);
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
  Tab& window = *GetTab();
  window.GetListener().OnContextRequest(window.GetCommander(), request);
}

bool FramesDocument::HandleInputAction(const InputAction& action) {
  using enum Action;
  Tab& window = *GetTab();
  switch (action.id) {
    case PreCheck: return action.referred && OfferKey(*this, *action.referred);
    case ActivateElement:
      return html_document_ && html_document_->ActivateElement(html_document_->GetCurrentElement(), action.modifiers);
    case FocusNextWidget:
    case FocusPreviousWidget: return html_document_ && html_document_->NextTabElement(action.id == FocusNextWidget);
    case HighlightNextUrl:
    case HighlightPreviousUrl: window.CycleLinks(action.id == HighlightNextUrl); return true;
    case HighlightNextHeading:
    case HighlightPreviousHeading: window.CycleHeadings(action.id == HighlightNextHeading); return true;
    case HighlightNextElement:
    case HighlightPreviousElement: window.CycleElements(action.id == HighlightNextElement); return true;
    case FocusNextFrame:
    case FocusPreviousFrame:
      GetTopFrameDocument()->GetActiveFrames().MoveActiveFrame(action.id == FocusPreviousFrame);
      return true;
    case ShowLinkPopupMenu: RequestLinkMenu(*this); return true;
    case SelectAll: return selection_->SelectAllOrElement(true);
    case DeselectAll: {
      // Text selected in an SVG picture is the picture's own.
      const bool had_selection = selection_->HasSelection();
      if (DocumentSvg* svg = DocumentSvg::TryGet()) static_cast<void>(svg->OnDocumentAction(*this, action));
      return selection_->SelectAllInWindow(false) || had_selection;
    }
    case Copy:
      if (selection_->HasSelection()) IgnoreStatus(Clipboard::Get().SetText(selection_->GetSelectedText()));
      return true;
    case Vasp:
      if (VaspManager* passwords = VaspManager::TryGet()) passwords->UseOnDocument(*this);
      return true;
    default: {
      DocumentSvg* svg = DocumentSvg::TryGet();
      return svg && svg->OnDocumentAction(*this, action);
    }
  }
}

bool FramesDocument::IsFocusedOrHighlighted(const HtmlElement& element) const {
  return html_document_ && (html_document_->GetCurrentElement() == &element ||
                            (html_document_->GetHighlightedElement() == &element && !element.GetControlDefault()));
}

void FramesDocument::StartTextSelection(Point position) {
  if (DocPrefs::Get().Boolean(DocPref::DisableTextSelect, GetHostName())) {
    if (selection_->HasSelection())
      GetTopFrameDocument()->GetSelection().ClearSelection({.drop_search_selection = true});
    return;
  }
  const HtmlElement* element = selection_->GetHoverElement();
  if (element && element->IsText()) element = element->ParentActual();
  if (element && (element->IsUnselectable() || element->IsSvg())) return;
  // A press on something clickable keeps the old selection unless it turns into a drag.
  const bool clickable =
      element && element->IsAnyOf(ElementType::A, ElementType::Img, ElementType::Button, ElementType::Input);
  BeginDrag(position, clickable && selection_->HasSelection());
}

void FramesDocument::StartSelectionAtPoint(Point position) {
  if (!html_document_) return;
  active_frames_->SetActiveFrame(nullptr, FrameFocus::Mark);
  html_document_->StartSelectionAtPoint(position);
}

void FramesDocument::ExtendSelectionToPoint(Point position) {
  if (html_document_) html_document_->ExtendSelectionToPoint(position);
}

FramesDocument* FramesDocument::GetActiveDocument() {
  FrameElement* frame = active_frames_->GetActiveFrame();
  FramesDocument* inner = frame ? frame->GetCurrentDocument() : nullptr;
  return inner ? inner->GetActiveDocument() : this;
}

void FramesDocument::ActivateFrame() {
  GetTopFrameDocument()->GetActiveFrames().SetActiveFrame(GetFrameElement(), FrameFocus::Take);
}

PointerResult FramesDocument::HandleMouseAction(DomEventType type, const PointerEvent& event) {
  if (html_document_) return html_document_->MouseAction(type, event);
  const FrameElement* frame = active_frames_->GetResizingFrame();
  if (!frame) frame = active_frames_->FrameBorderAt(event.position);
  if (!frame) return PointerResult::Done;
  GetTab()->SetCursor(frame->GetParent()->StacksRows() ? CursorShape::RowSplitter : CursorShape::ColumnSplitter, true);
  return PointerResult::OnFrameBorder;
}

namespace {

WideView InheritedTitle(const HtmlElement* element) {
  const auto has_title = [](const HtmlElement& each) { return each.IsElement() && !each.GetTitle().empty(); };
  const HtmlElement* titled = element ? FindElement(SelfAndAncestors(*element), has_title) : nullptr;
  return titled ? titled->GetTitle() : WideView();
}

}  // namespace

void FramesDocument::HandleLinkEvent(const Url& url, WideView target, DomEventType type, LinkDisposition disposition,
                                     EsThread* thread, HtmlElement* element) {
  if (type == DomEventType::MouseOver) {
    const bool show_title = DocPrefs::Get().Boolean(DocPref::DisplayLinkTitle, GetHostName());
    GetTab()->UpdateStatusText(url.UniName(NameForm::Display), url.RelativeName(),
                               show_title ? InheritedTitle(element) : WideView());
    return;
  }
  if (type == DomEventType::Click) {
    if (url.IsInternalPage("forcehtml")) return ReparseAsHtml(Reparse::FromMessageLoop);
    PlayInterfaceSound(*GetTab(), DocStringPref::SoundClicked, GetHostName());
    if (html_document_ && element) html_document_->HighlightElement(element, {.scroll_into_view = false});
  } else if (type != DomEventType::Submit) {
    return;
  }

  GetTab()->GetListener().OnLinkActivated(GetTab()->GetCommander());
  const bool stays_in_frame = !IsTopDocument() && GetFrameElement()->HasRenderModeHint();
  auto open = [this, url, disposition, name = WideString(stays_in_frame ? WideView() : target)](EsThread* script) {
    TabManager::Get().OpenUrlInWindow(url, GetTab(), this,
                                      {.frame_id = GetFrameId(),
                                       .target_name = name,
                                       .report_errors = true,
                                       .disposition = disposition,
                                       .asynchronous = true,
                                       .script_context = script});
  };
  if (!url.HasMark(UrlMark::FormSubmission)) return open(thread);
  submit_confirmation_ = std::make_unique<FormSubmitConfirmation>(thread, std::move(open));
  submit_confirmation_->Ask(*this, url);
}

}  // namespace torvi
