// A paint device as the input context of its document.

#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "browsing/tabs/tab_manager.h"
#include "display/display_host.h"
#include "display/paint_device.h"
#include "display/views/content_view.h"
#include "forms/form_elements.h"
#include "forms/vasp/vasp_manager.h"
#include "foundation/strings/ascii.h"
#include "layout/interaction/html_document.h"
#include "layout/interaction/spatial_navigation_handler.h"
#include "prefs/input/input_manager.h"
#include "style/style_manager.h"

namespace torvi {
namespace {

// Returns whether the mode changed, which the caller passes on as handled. Disabling handheld mode
// does nothing in a tab whose mode is not SingleColumn, so that mode is kept.
bool ChangeLayoutMode(Tab& window, bool handheld) {
  if ((window.GetLayoutMode() == LayoutMode::SingleColumn) == handheld) return false;
  window.SetLayoutMode(handheld ? LayoutMode::SingleColumn : LayoutMode::Normal);
  return true;
}

}  // namespace

// The first taker wins: the host, then the document, then the view's own actions. Keyboard actions
// skip the host, and a device without a manager handles nothing.
bool PaintDevice::OnInputAction(InputAction& action) {
  if (!manager_) return false;
  DisplayHost* const host = DisplayHost::TryGet();
  if (host && action.source != InputSource::Keyboard && host->OnInputAction(action, *this)) return true;
  FramesDocument* const document = GetDocument();
  return (document && document->HandleInputAction(action)) || HandleViewAction(action);
}

bool PaintDevice::HandleViewAction(InputAction& action) {
  Tab& window = *GetTab();
  switch (action.id) {
    case Action::ReloadStylesheets:
      StyleManager::Get().ReloadStyleSheets();
      TabManager::Get().ReformatAll();
      return true;
    case Action::OpenLink:
    case Action::OpenLinkInNewPage:
    case Action::OpenLinkInNewWindow:
    case Action::OpenLinkInBackgroundPage:
    case Action::OpenLinkInBackgroundWindow: return OpenLink(action);
    case Action::ZoomTo: window.SetScale(action.data); return true;
    case Action::ZoomIn:
    case Action::ZoomOut:
      // With the scale at 120 and `data` at 10, zooming in gives 130 and zooming out 110.
      window.SetScale(GetScale() + (action.id == Action::ZoomIn ? action.data : -action.data));
      return true;
    case Action::ZoomPoint: ZoomAroundPoint(action.position, GetScale() + action.data); return true;
    case Action::DownloadUrl:
      // Fills in the link under the context menu if the action names none; the false below leaves
      // the action, now with its text, open for another handler.
      if (action.text.empty()) action.text = TabManager::Get().GetContextMenuTarget().link.UniName();
      return false;
    case Action::EnableHandheldMode:
    case Action::DisableHandheldMode: return ChangeLayoutMode(window, action.id == Action::EnableHandheldMode);
    case Action::NavigateRight:
    case Action::NavigateLeft:
    case Action::NavigateUp:
    case Action::NavigateDown: return window.GetSpatialNavigationHandler()->OnInputAction(action);
    case Action::FocusForm:
      return window.FindSpatialNavigationHandler() && window.FindSpatialNavigationHandler()->EnterFormControl();
    case Action::UnfocusForm:
      return window.FindSpatialNavigationHandler() && window.FindSpatialNavigationHandler()->LeaveFormControl();
    case Action::GetState: return action.referred && AnswerStateQuery(*action.referred);
    default:
      // What is left is tried as a scroll. Scroll passes its amount unchanged, so that may be zero
      // or negative; for the others, a `data` of 0 counts as one unit.
      return GetDocument() && GetDocument()->ScrollByUnit(
                                  action.id, action.id == Action::Scroll ? action.data : std::max(action.data, 1));
  }
}

bool PaintDevice::OpenLink(const InputAction& action) {
  FramesDocument* const document = GetDocument();
  if (!document || (!action.text.empty() && !StartsWithIgnoreCase(WideView(action.text), u"urlinfo"))) return false;
  // Pages and windows are not told apart here: OpenLinkInBackgroundPage and
  // OpenLinkInBackgroundWindow both set both flags, and OpenLink sets neither.
  const LinkDisposition disposition{.new_window = action.id != Action::OpenLink,
                                    .in_background = action.id == Action::OpenLinkInBackgroundPage ||
                                                     action.id == Action::OpenLinkInBackgroundWindow};

  const bool by_key = action.source == InputSource::Keyboard;
  // The context menu's target says nothing about a key press, so the empty address sends a
  // keyboard action on to the focused form control and then to the current link.
  const Url link = by_key ? Url() : TabManager::Get().GetContextMenuTarget().link;
  if (!link.IsEmpty()) {
    const int frame_id = disposition.new_window ? kNewWindowFrameId : kTopFrameId;
    TabManager::Get().OpenUrlInWindow(
        link, GetTab(), document,
        {.frame_id = frame_id, .report_errors = true, .disposition = disposition, .user_gesture = true});
    return true;
  }
  HtmlElement* const focused = document->GetHtmlDocument() ? document->GetHtmlDocument()->GetCurrentElement() : nullptr;
  if (by_key && focused && SubmitFocusedFormControl(*document, *focused, disposition)) return true;
  if (document->GetCurrentLink().url.IsEmpty()) return false;
  GetTab()->OpenLinkUnderHighlight(false, disposition);
  return true;
}

// The answer is written into `queried`; the result only says whether the action is one known here,
// so a disabled action still gives true.
bool PaintDevice::AnswerStateQuery(InputAction& queried) {
  if (queried.id == Action::Vasp) {
    queried.SetEnabledState(GetDocument() && VaspManager::TryGet() && VaspManager::Get().HasData(*GetDocument()));
  } else if (queried.id == Action::ZoomTo) {
    queried.SetSelectedState(GetTab()->GetScale() == queried.data);
  } else {
    return false;
  }
  return true;
}

bool PaintDevice::IsInputContextAvailable(FocusReason reason) {
  if (!view_) return false;
  if (!manager_) return true;
  // A tab with neither a document nor a load in progress refuses the focus from a click or a key
  // but takes it for another reason. The tab's Focus capability is needed either way.
  const bool by_user = reason == FocusReason::Mouse || reason == FocusReason::Keyboard;
  return GetTab()->TestFlags(WindowCapability::Focus) && (GetDocument() || GetTab()->IsLoading() || !by_user);
}

void PaintDevice::OnFocusGained(InputContext* new_context, InputContext* old_context, FocusReason) {
  if (!GetDocument()) return;
  // Focus that comes from a context inside this one never left the document, so the document is
  // not told. OnFocusLost makes the same test in the other direction.
  if (old_context != this && !IsParentOf(old_context)) GetDocument()->OnFocus();
  // Only the innermost view on the path of the focus becomes the active frame.
  for (const InputContext* inner = new_context; inner && inner != this; inner = inner->GetParentInputContext()) {
    if (inner->GetType() == InputContextType::PaintDevice) return;
  }
  CheckHover();
  FramesDocument* const top = GetTab()->GetCurrentDocument();
  // The active frame is kept by the tab's top document; a device without a frame element leaves it
  // unchanged.
  if (FrameElement* frame = manager_->GetFrameElement(); frame && top) top->SetActiveFrame(frame, false);
  InputManager::Get().MarkInputStateChanged();
}

void PaintDevice::OnFocusLost(InputContext* new_context, InputContext*, FocusReason) {
  if (GetDocument() && new_context != this && !IsParentOf(new_context)) GetDocument()->OnBlur();
}

}  // namespace torvi
