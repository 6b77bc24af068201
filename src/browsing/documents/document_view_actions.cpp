/*
 * Routes the input actions and focus changes of one view. An action goes to the display host
 * unless it came from the keyboard, then to the current document, and last to a switch over the
 * view's own actions; the first to return true ends the search. The current document is fetched
 * from the manager for each call and may be null, so the paths that need it test it first. The
 * focus methods compare input contexts to tell a move within the view from one across its edge,
 * and only the latter reaches the document as focus or blur.
 */
#include "browsing/documents/document_view_actions.h"

#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "browsing/tabs/spatial_navigation_handler.h"
#include "browsing/tabs/tab_manager.h"
#include "display/display_host.h"
#include "display/paint_device.h"
#include "display/views/content_view.h"
#include "forms/form_elements.h"
#include "forms/vasp/vasp_manager.h"
#include "foundation/strings/ascii.h"
#include "layout/interaction/html_document.h"
#include "prefs/input/input_manager.h"
#include "style/style_manager.h"

namespace torvi {
namespace {

bool ChangeLayoutMode(Tab& window, bool handheld) {
  // Asking for the state the window is already in returns false, so the action counts as
  // unhandled. Every mode other than SingleColumn is taken as not handheld, so disabling leaves
  // such a mode as it is.
  if ((window.GetLayoutMode() == LayoutMode::SingleColumn) == handheld) return false;
  window.SetLayoutMode(handheld ? LayoutMode::SingleColumn : LayoutMode::Normal);
  return true;
}

}  // namespace

bool DocumentViewActions::OnInputAction(PaintDevice& device, InputAction& action) {
  DisplayHost* const host = DisplayHost::TryGet();
  if (host && action.source != InputSource::Keyboard && host->OnInputAction(action, device)) return true;
  FramesDocument* const document = manager_.GetCurrentDocument();
  return (document && document->HandleInputAction(action)) || HandleViewAction(device, action);
}

bool DocumentViewActions::HandleViewAction(PaintDevice& device, InputAction& action) {
  Tab& window = *manager_.GetTab();
  switch (action.id) {
    case Action::ReloadStylesheets:
      StyleManager::Get().ReloadStyleSheets();
      TabManager::Get().ReformatAll();
      return true;
    case Action::OpenLink:
    case Action::OpenLinkInNewPage:
    case Action::OpenLinkInNewWindow:
    case Action::OpenLinkInBackgroundPage:
    case Action::OpenLinkInBackgroundWindow: return OpenLink(device, action);
    case Action::ZoomTo: window.SetScale(action.data); return true;
    case Action::ZoomIn:
    case Action::ZoomOut:
      // action.data is a step here, not a target as in ZoomTo: at a scale of 100 with data 10,
      // zooming in sets 110 and zooming out 90.
      window.SetScale(device.GetScale() + (action.id == Action::ZoomIn ? action.data : -action.data));
      return true;
    case Action::ZoomPoint: ZoomAroundPoint(device, action.position, device.GetScale() + action.data); return true;
    case Action::DownloadUrl:
      // Supplies the address of the context menu's link if the action has none. Returning false
      // leaves the action, now with its text, to be handled elsewhere.
      if (action.text.empty()) action.text = TabManager::Get().GetContextMenuTarget().link.UniName();
      return false;
    case Action::EnableHandheldMode:
    case Action::DisableHandheldMode: return ChangeLayoutMode(window, action.id == Action::EnableHandheldMode);
    case Action::NavigateRight:
    case Action::NavigateLeft:
    case Action::NavigateUp:
    case Action::NavigateDown: return window.GetSpatialNavigationHandler()->OnInputAction(action);
    case Action::FocusForm:
      // Without a navigation handler there is no form control to enter or leave, and the action
      // stays unhandled.
      return window.FindSpatialNavigationHandler() && window.FindSpatialNavigationHandler()->EnterFormControl();
    case Action::UnfocusForm:
      return window.FindSpatialNavigationHandler() && window.FindSpatialNavigationHandler()->LeaveFormControl();
    case Action::GetState: return action.referred && AnswerStateQuery(device, *action.referred);
    default:
      // A Scroll passes its amount through unchanged, so it may be zero or negative. The other
      // actions move by at least one unit: data 0 becomes 1.
      return manager_.GetCurrentDocument() &&
             manager_.GetCurrentDocument()->GetViewPosition().ScrollByUnit(
                 action.id, action.id == Action::Scroll ? action.data : std::max(action.data, 1));
  }
}

bool DocumentViewActions::OpenLink(PaintDevice&, const InputAction& action) {
  FramesDocument* const document = manager_.GetCurrentDocument();
  // An action that carries text is refused unless the text begins with "urlinfo", in any case.
  if (!document || (!action.text.empty() && !StartsWithIgnoreCase(WideView(action.text), u"urlinfo"))) return false;
  const LinkDisposition disposition{.new_window = action.id != Action::OpenLink,
                                    .in_background = action.id == Action::OpenLinkInBackgroundPage ||
                                                     action.id == Action::OpenLinkInBackgroundWindow};

  const bool by_key = action.source == InputSource::Keyboard;
  // A key press ignores the link remembered from the pointer and works on the focused control or
  // the highlighted link instead.
  const Url link = by_key ? Url() : TabManager::Get().GetContextMenuTarget().link;
  if (!link.IsEmpty()) {
    // A link remembered from the pointer always gets a window of its own: every mode that this device shows pages
    // in makes one first, so even a plain "Open link" leaves the page it was chosen on.
    TabManager::Get().OpenUrlInWindow(link, manager_.GetTab(), document,
                                      {.frame_id = kNewWindowFrameId,
                                       .report_errors = true,
                                       .disposition = {.new_window = true, .in_background = disposition.in_background},
                                       .user_gesture = true});
    return true;
  }
  // From the pointer a plain "Open link" opens only the remembered link; the others fall back to the highlight.
  if (!by_key && action.id == Action::OpenLink) return false;
  HtmlElement* const focused = document->GetHtmlDocument() ? document->GetHtmlDocument()->GetCurrentElement() : nullptr;
  // A focused form control goes before the highlighted link, but only for the keyboard. If it
  // submits nothing, the link is tried next.
  if (by_key && focused && SubmitFocusedFormControl(*document, *focused, disposition)) return true;
  if (document->GetLinks().GetCurrentLink().url.IsEmpty()) return false;
  manager_.GetTab()->OpenLinkUnderHighlight(false, disposition);
  return true;
}

/// The centre of `screen_rect` stays in the middle of the view.
void DocumentViewActions::ZoomAroundPoint(PaintDevice& device, const Rect& screen_rect, int percent) {
  ViewScroller& scroller = device.GetScroller();
  // The centre must be converted to document units before SetScale changes the conversion, and the
  // visible half after it. Going from 100 to 200 percent, unscrolled, with the rectangle's centre
  // at (600, 400) in an 800 by 600 view, half the view becomes (200, 150) and the scroll target
  // (400, 250).
  const Point center = scroller.GetScrollPosition() + device.ScalePointToDoc(screen_rect.Center());
  manager_.GetTab()->SetScale(percent);
  const Size visible = scroller.GetVisibleSize();
  scroller.ScrollToChecked(center - device.ScalePointToDoc({visible.width / 2, visible.height / 2}));
}

// Writes the state into the queried action, not into the GetState action that carried it. True
// means that the question was answered, even if the answer is disabled or unselected.
bool DocumentViewActions::AnswerStateQuery(PaintDevice&, InputAction& queried) {
  FramesDocument* const document = manager_.GetCurrentDocument();
  if (queried.id == Action::Vasp) {
    queried.SetEnabledState(document && VaspManager::TryGet() && VaspManager::Get().HasData(*document));
  } else if (queried.id == Action::ZoomTo) {
    queried.SetSelectedState(manager_.GetTab()->GetScale() == queried.data);
  } else {
    return false;
  }
  return true;
}

bool DocumentViewActions::IsInputContextAvailable(PaintDevice&, FocusReason reason) {
  const Tab& window = *manager_.GetTab();
  const bool by_user = reason == FocusReason::Mouse || reason == FocusReason::Keyboard;
  // A click or key may focus the view only if it has a document or is loading one; focus for other
  // reasons is accepted on an empty tab too.
  return window.TestFlags(WindowCapability::Focus) && (manager_.GetCurrentDocument() || window.IsLoading() || !by_user);
}

void DocumentViewActions::OnFocusGained(PaintDevice& device, InputContext* new_context, InputContext* old_context) {
  FramesDocument* const document = manager_.GetCurrentDocument();
  if (!document) return;
  const InputContext* const view = &device.GetViews().GetInputContext();
  if (old_context != view && !view->IsParentOf(old_context)) document->OnFocus();
  // Only the innermost view on the path of the focus becomes the active frame.
  for (const InputContext* inner = new_context; inner && inner != view; inner = inner->GetParentInputContext()) {
    if (inner->GetType() == InputContextType::PaintDevice) return;
  }
  device.GetViews().GetInputContext().CheckHover();
  FramesDocument* const top = manager_.GetTab()->GetCurrentDocument();
  // The active frame is kept by the tab's top document. A document without a frame element has
  // nothing to mark there.
  if (FrameElement* frame = document->GetFrameElement(); frame && top)
    top->GetActiveFrames().SetActiveFrame(frame, FrameFocus::Mark);
  InputManager::Get().MarkInputStateChanged();
}

void DocumentViewActions::OnFocusLost(PaintDevice& device, InputContext* new_context) {
  FramesDocument* const document = manager_.GetCurrentDocument();
  const InputContext* const view = &device.GetViews().GetInputContext();
  // Moving the focus to something inside this view is no blur, mirroring the test in
  // OnFocusGained.
  if (document && new_context != view && !view->IsParentOf(new_context)) document->OnBlur();
}

}  // namespace torvi
