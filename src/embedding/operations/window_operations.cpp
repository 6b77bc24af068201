// A tab's life, its navigation and how it shows its page.
#include "browsing/document_manager.h"
#include "browsing/documents/document_memory_manager.h"
#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "display/views/display_window.h"
#include "dom/dom_environment.h"
#include "embedding/api/windows.h"
#include "embedding/core/platform_state.h"
#include "embedding/tabs/window_entry.h"
#include "plugins/activex/activex_module.h"
#include "plugins/activex/embedded_control_host.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// None for a number that names no mode.
std::optional<CommanderLayoutMode> ToEngine(ZupoLayoutMode mode) {
  if (mode == ZupoLayoutMode::Desktop) return CommanderLayoutMode::Normal;
  if (mode < ZupoLayoutMode::SmallScreen || mode > ZupoLayoutMode::Automatic) return std::nullopt;
  // Modes in the accepted range are one higher in the engine: a mode numbered 2 in that range
  // becomes 3, and FromEngine takes 3 back to 2. Both enumerations must keep the same order for
  // this to hold.
  return static_cast<CommanderLayoutMode>(static_cast<int>(mode) + 1);
}

/// The low two bits choose: 1 no images, 2 those already loaded, anything else all.
ImageMode ToEngine(ZupoImageMode mode) {
  // Higher bits are ignored: 6 is binary 110, so its low bits give 2 and choose the cached images,
  // while 3 and 4 both end in the default.
  switch (static_cast<int>(mode) & 3) {
    case 1: return ImageMode::None;
    case 2: return ImageMode::Cached;
    default: return ImageMode::All;
  }
}

// The reverse of the layout mode's ToEngine, without its range check, so it expects a mode the
// engine itself reported.
ZupoLayoutMode FromEngine(CommanderLayoutMode mode) {
  if (mode == CommanderLayoutMode::Normal) return ZupoLayoutMode::Desktop;
  return static_cast<ZupoLayoutMode>(static_cast<int>(mode) - 1);
}

// Opens the address in the top frame as a POST with the given body. A unique URL is asked for
// because the method, data and content type are written onto the URL itself before it is opened.
void PostForm(Tab& window, WideView address, const NarrowString& body, std::string_view content_type) {
  const Url url = UrlApi::GetUrl(address, /*unique=*/true);
  if (url.IsEmpty()) return;
  url.SetHttpMethod(HttpMethod::Post);
  url.SetHttpData(body);
  url.SetRequestContentType(content_type);
  window.OpenResolvedUrl(url, {}, kTopFrameId, {.report_errors = true, .entered_by_user = true});
}

// Moves as far as the history allows: with 2 entries before and 1 after, -5 becomes -2 and 3
// becomes 1. Limiting the steps before adding them also keeps a huge number from overflowing the
// sum.
void GoInHistory(ZupoWindowEntry& tab, int steps) {
  const ZupoHistoryInfo history = tab.GetHistoryInfo();
  steps = std::clamp(steps, -history.before, history.after);
  if (steps != 0) tab.GetTab().SetCurrentHistoryNumber(tab.GetTab().GetCurrentHistoryNumber() + steps, true);
}

// Reformats the page only when the flag really changes, so repeated calls cost no new layout. The
// flag is set first so that the reformat sees it.
void SetLayoutFlag(ZupoWindowEntry& tab, bool on) {
  if (tab.GetTab().GetLayoutFlag() == on) return;
  tab.Commander().SetLayoutFlag(on);
  tab.GetTab().ReformatCurrentDocument();
}

}  // namespace

// Waits for the engine, since the handle exists only once the entry is created. An unknown screen
// gives None.
ZupoWindow ZupoWindowCreate(ZupoScreen screen) {
  return CallEngine(Awaited::WindowCreate, [&] {
    ScreenEntry* const entry = PlatformState::Get().screens.Find(screen);
    return entry ? ZupoInstance::Get().CreateWindowEntry(*entry).Handle() : ZupoWindow::None;
  });
}

void ZupoWindowDestroy(ZupoWindow window) {
  PostToEngine(Posted::WindowDestroy, [window] { ZupoInstance::Get().DestroyWindowEntry(window); });
}

// Sends the event to the page in the active frame of the current window, not to a window the
// caller picks. Nothing happens, and nothing is reported, without a current window, a document or
// a script environment.
void ZupoPageScriptCall(WideView event_name, WideView data) {
  // The views may point to text that is gone by the time the task runs, so both strings are
  // copied.
  PostToEngine(Posted::PageScriptCall, [name = WideString(event_name), data = WideString(data)] {
    const ZupoWindowEntry* const tab = ZupoInstance::Get().CurrentWindow();
    FramesDocument* const document = tab ? tab->GetTab().GetActiveFrameDocument() : nullptr;
    if (!document || IsError(document->GetScripts().ConstructScriptEnvironment())) return;
    if (DomEnvironment* scripts = DomEnvironment::Of(document->GetScripts())) scripts->SendPlatformEvent(name, data);
  });
}

// Gives 0 once the host has been handed the window, or -2 when there is no embedded control host.
int ZupoSetHostWindow(ZupoElement node, platform::WindowHandle window, const Rect& rect, uintptr_t extra) {
  return CoreThread::Get().Call(Awaited::SetHostWindow, [&] {
    EmbeddedControlHost* const host = EmbeddedControlHost::TryGet();
    if (!host) return -2;
    host->SetHostWindow(reinterpret_cast<const void*>(node), static_cast<uintptr_t>(window), rect, extra);
    return 0;
  });
}

// Gives -2 without the ActiveX module. A window that is not found gives 0, the same as success, so
// 0 does not prove that the clip was set.
int ZupoSetPluginParentWindow(ZupoWindow window, std::optional<Rect> clip, std::vector<Rect> excluded) {
  return CoreThread::Get().Call(Awaited::SetPluginParentWindow, [&] {
    ActiveXModule* const module = ActiveXModule::TryGet();
    if (!module) return -2;
    ZupoWindowEntry* const entry = ZupoInstance::Get().Windows().Find(window);
    if (!entry) return 0;
    DisplayWindow* const view = entry->GetTab().GetPlatformView();
    // Moving the caller's list is possible because the call waits and the list is not used again.
    // The areas are stored before the positions are reported, so the report goes out with the new
    // ones in place.
    module->ViewWindows().Set(view, clip, std::move(excluded));
    view->ReportPluginPositions();
    return 0;
  });
}

// Works only while no window is current: with one already set it gives false, even if it is the
// same window.
bool ZupoWindowSetCurrent(ZupoWindow window) {
  return CallWindow(Awaited::WindowSetCurrent, window, [](ZupoWindowEntry& tab) {
    if (ZupoInstance::Get().CurrentWindow()) return false;
    ZupoInstance::Get().SetCurrentWindow(tab.Handle());
    tab.GetTab().SetType(WindowType::Embedded);
    return true;
  });
}

// The engine's window type is passed on by number; a window that is not found reads as Missing,
// the last argument to CallWindow.
ZupoWindowState ZupoWindowGetState(ZupoWindow window) {
  return CallWindow(
      Awaited::WindowGetState, window,
      [](ZupoWindowEntry& tab) { return static_cast<ZupoWindowState>(tab.GetTab().GetType()); },
      ZupoWindowState::Missing);
}

// False means that the window or the screen was not found; the tab then stays where it was.
bool ZupoWindowSetScreen(ZupoWindow window, ZupoScreen screen) {
  return CallWindow(Awaited::WindowSetScreen, window, [&](ZupoWindowEntry& tab) {
    ScreenEntry* const entry = PlatformState::Get().screens.Find(screen);
    if (entry) tab.MoveToScreen(*entry);
    return entry != nullptr;
  });
}

void ZupoWindowSetPaintTarget(ZupoWindow window, ZupoPaintTarget target) {
  PostToWindow(Posted::WindowSetPaintTarget, window, [target](ZupoWindowEntry& tab) {
    tab.PlatformWindow().View().SetPaintRoot(target != ZupoPaintTarget::None);
    tab.GetTab().SetPaintTarget(static_cast<uintptr_t>(target));
  });
}

Rect ZupoWindowGetRect(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetRect, window, [](ZupoWindowEntry& tab) { return tab.GetRect(); });
}

bool ZupoWindowSetRect(ZupoWindow window, const Rect& rect) {
  return CallWindow(Awaited::WindowSetRect, window, [&](ZupoWindowEntry& tab) { return tab.SetRect(rect); });
}

bool ZupoWindowShow(ZupoWindow window) {
  return CallWindow(Awaited::WindowShow, window, [](ZupoWindowEntry& tab) {
    tab.PlatformWindow().Activate(true);
    return true;
  });
}

// Lowers the window and deactivates it, but does not touch whether it is shown; ZupoViewRedrawOff
// does that.
bool ZupoWindowHide(ZupoWindow window) {
  return CallWindow(Awaited::WindowHide, window, [](ZupoWindowEntry& tab) {
    tab.PlatformWindow().Lower();
    tab.PlatformWindow().Activate(false);
    return true;
  });
}

// Makes the window visible, raises it and gives its view the focus, in that order; no repaint is
// asked for here.
bool ZupoViewRedraw(ZupoWindow window) {
  return CallWindow(Awaited::ViewRedraw, window, [](ZupoWindowEntry& tab) {
    tab.PlatformWindow().Show(true);
    tab.PlatformWindow().Raise();
    tab.Commander().FocusView();
    return true;
  });
}

bool ZupoViewRedrawOff(ZupoWindow window) {
  return CallWindow(Awaited::ViewRedrawOff, window, [](ZupoWindowEntry& tab) {
    tab.PlatformWindow().Show(false);
    return true;
  });
}

void ZupoWindowFocus(ZupoWindow window) {
  PostToWindow(Posted::WindowFocus, window, [](ZupoWindowEntry& tab) { tab.Commander().FocusView(); });
}

void ZupoWindowDeactivate(ZupoWindow window) {
  PostToWindow(Posted::WindowDeactivate, window, [](ZupoWindowEntry& tab) { tab.PlatformWindow().Activate(false); });
}

void ZupoWindowOpenUrl(ZupoWindow window, WideView address) {
  PostToWindow(Posted::WindowOpenUrl, window, [address = WideString(address)](ZupoWindowEntry& tab) {
    // A tab with no document yet has nothing to make room for and no scrollbars left from an
    // earlier page.
    if (tab.GetTab().GetCurrentDocument()) {
      DocumentMemoryManager::Get().MakeRoomForNewDocument();
      // Bars kept for the page being left must not hold over a page that fits the view.
      ViewScroller& scroller = tab.Device().GetScroller();
      // The release has to come before the update, which then works out the scrollbars without the
      // kept ones.
      scroller.ReleaseStickyScrollbars();
      scroller.UpdateScrollbars();
    }
    tab.Commander().OpenURL(address);
  });
}

// Asks for the current entry to be replaced, and goes without the memory and scrollbar steps of
// ZupoWindowOpenUrl.
void ZupoWindowOpenUrlAlt(ZupoWindow window, WideView address) {
  PostToWindow(Posted::WindowOpenUrlAlt, window, [address = WideString(address)](ZupoWindowEntry& tab) {
    tab.Commander().OpenURL(address, {.replace_current = true});
  });
}

void ZupoWindowOpenUrlWithData(ZupoWindow window, WideView address, std::string_view body,
                               std::string_view content_type) {
  PostToWindow(Posted::WindowOpenUrlWithData, window,
               [address = WideString(address), body = NarrowString(body), type = NarrowString(content_type)](
                   ZupoWindowEntry& tab) { PostForm(tab.GetTab(), address, body, type); });
}

void ZupoWindowForward(ZupoWindow window) {
  PostToWindow(Posted::WindowForward, window, [](ZupoWindowEntry& tab) { tab.Commander().Next(); });
}

void ZupoWindowBack(ZupoWindow window) {
  PostToWindow(Posted::WindowBack, window, [](ZupoWindowEntry& tab) { tab.Commander().Previous(); });
}

// The steps are limited when the task runs, against the history of that moment rather than that of
// the call.
void ZupoWindowHistoryGo(ZupoWindow window, int steps) {
  PostToWindow(Posted::WindowHistoryGo, window, [=](ZupoWindowEntry& tab) { GoInHistory(tab, steps); });
}

void ZupoWindowStop(ZupoWindow window) {
  PostToWindow(Posted::WindowStop, window, [](ZupoWindowEntry& tab) { tab.Commander().Stop(); });
}

// Goes straight to the document manager and forces the load to end, where ZupoWindowStop leaves
// the stopping to the Commander.
void ZupoWindowStopLoading(ZupoWindow window) {
  PostToWindow(Posted::WindowStopLoading, window,
               [](ZupoWindowEntry& tab) { tab.GetTab().GetDocManager()->StopLoading({.force_end = true}); });
}

void ZupoWindowReload(ZupoWindow window) {
  PostToWindow(Posted::WindowReload, window, [](ZupoWindowEntry& tab) { tab.Commander().Reload(); });
}

// Either formats the whole document again or, with reflow_only, just posts a reflow request.
// Without a current document the reflow does nothing.
void ZupoWindowReformat(ZupoWindow window, bool reflow_only) {
  PostToWindow(Posted::WindowReformat, window, [=](ZupoWindowEntry& tab) {
    if (!reflow_only) return tab.GetTab().ReformatCurrentDocument();
    if (FramesDocument* document = tab.GetTab().GetCurrentDocument())
      document->GetReflowRequests().PostReflowMessage({.check_mode = true});
  });
}

// The optional separates a window that is not found from one whose history is empty.
std::optional<ZupoHistoryInfo> ZupoWindowGetHistoryInfo(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetHistoryInfo, window,
                    [](ZupoWindowEntry& tab) { return std::optional(tab.GetHistoryInfo()); });
}

// The offset counts from the current entry: 0 is that entry, and with entry 4 current, -1 asks for
// entry 3. Unlike the steps in GoInHistory it is not limited first; an offset with no entry gives
// none.
std::optional<ZupoLinkText> ZupoWindowGetHistoryItem(ZupoWindow window, int offset) {
  return CallWindow(Awaited::WindowGetHistoryItem, window, [&](ZupoWindowEntry& tab) {
    const auto item = tab.Commander().GetHistoryItem(tab.Commander().GetCurrentHistoryNumber() + offset);
    return item ? std::optional(ZupoLinkText{item->address, item->title}) : std::nullopt;
  });
}

// Tells the host at once with an empty history info, rather than leaving it with counts of entries
// that are gone.
void ZupoWindowClearHistory(ZupoWindow window) {
  PostToWindow(Posted::WindowClearHistory, window, [](ZupoWindowEntry& tab) {
    tab.Commander().ClearHistory();
    tab.Raise(ZUPO_EVENT_HISTORY_STATE, ZupoHistoryInfo{});
  });
}

bool ZupoWindowIsLoading(ZupoWindow window) {
  return CallWindow(Awaited::WindowIsLoading, window, [](ZupoWindowEntry& tab) { return tab.Commander().IsLoading(); });
}

ZupoLoadingState ZupoWindowGetLoadingState(ZupoWindow window) {
  return CallWindow(
      Awaited::WindowGetLoadingState, window,
      [](ZupoWindowEntry& tab) { return static_cast<ZupoLoadingState>(tab.GetTab().GetLoadingState()); },
      ZupoLoadingState::Idle);
}

// The mode is checked before posting, so an unknown number changes nothing and posts no task.
void ZupoWindowSetLayoutMode(ZupoWindow window, ZupoLayoutMode mode) {
  const std::optional<CommanderLayoutMode> engine_mode = ToEngine(mode);
  if (!engine_mode) return;
  PostToWindow(Posted::WindowSetLayoutMode, window, [=](ZupoWindowEntry& tab) {
    tab.Commander().SetLayoutMode(*engine_mode);
    // The new mode has to be set before the view size is followed, so that the tab follows it
    // under that mode.
    tab.FollowViewSize();
  });
}

ZupoLayoutMode ZupoWindowGetLayoutMode(ZupoWindow window) {
  return CallWindow(
      Awaited::WindowGetLayoutMode, window,
      [](ZupoWindowEntry& tab) { return FromEngine(tab.Commander().GetLayoutMode()); }, ZupoLayoutMode::Desktop);
}

void ZupoWindowSetImageMode(ZupoWindow window, ZupoImageMode mode) {
  PostToWindow(Posted::WindowSetImageMode, window,
               [=](ZupoWindowEntry& tab) { tab.Commander().SetImageMode(ToEngine(mode)); });
}

ZupoImageMode ZupoWindowGetImageMode(ZupoWindow window) {
  return CallWindow(
      Awaited::WindowGetImageMode, window,
      [](ZupoWindowEntry& tab) { return static_cast<ZupoImageMode>(tab.Commander().GetImageMode()); },
      ZupoImageMode::All);
}

int ZupoWindowGetScale(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetScale, window, [](ZupoWindowEntry& tab) { return tab.Commander().GetScale(); });
}

void ZupoWindowSetScale(ZupoWindow window, int percent) {
  PostToWindow(Posted::WindowSetScale, window, [=](ZupoWindowEntry& tab) {
    tab.Commander().SetScale(percent);
    tab.FollowViewSize();
  });
}

int ZupoWindowGetTextScale(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetTextScale, window,
                    [](ZupoWindowEntry& tab) { return tab.GetTab().GetTextScale(); });
}

void ZupoWindowSetTextScale(ZupoWindow window, int percent) {
  PostToWindow(Posted::WindowSetTextScale, window, [=](ZupoWindowEntry& tab) { tab.GetTab().SetTextScale(percent); });
}

Point ZupoWindowGetScrollPos(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetScrollPos, window,
                    [](ZupoWindowEntry& tab) { return tab.Device().GetScroller().GetScrollPosition(); });
}

void ZupoWindowScrollTo(ZupoWindow window, Point position) {
  PostToWindow(Posted::WindowScrollTo, window,
               [=](ZupoWindowEntry& tab) { tab.Device().GetScroller().ScrollToChecked(position); });
}

void ZupoWindowScrollToDirect(ZupoWindow window, Point position) {
  PostToWindow(Posted::WindowScrollToDirect, window,
               [=](ZupoWindowEntry& tab) { tab.Device().GetScroller().ScrollTo(position); });
}

void ZupoWindowSetShowScrollbars(ZupoWindow window, bool show) {
  PostToWindow(Posted::WindowSetShowScrollbars, window,
               [=](ZupoWindowEntry& tab) { tab.Commander().SetShowScrollbars(show); });
}

// Waits until the tab has the setting, unlike the posted setters, so the caller goes on with it in
// place. The true only gives CallWindow a result and is dropped.
void ZupoWindowSetLimitParagraphWidth(ZupoWindow window, bool limit) {
  CallWindow(Awaited::WindowSetLimitParagraphWidth, window, [=](ZupoWindowEntry& tab) {
    tab.GetTab().SetLimitParagraphWidth(limit);
    return true;
  });
}

void ZupoWindowLayoutFlagOn(ZupoWindow window) {
  PostToWindow(Posted::WindowLayoutFlagOn, window, [](ZupoWindowEntry& tab) { SetLayoutFlag(tab, true); });
}

void ZupoWindowLayoutFlagOff(ZupoWindow window) {
  PostToWindow(Posted::WindowLayoutFlagOff, window, [](ZupoWindowEntry& tab) { SetLayoutFlag(tab, false); });
}

void ZupoWindowSetEncoding(ZupoWindow window, int index) {
  PostToWindow(Posted::WindowSetEncoding, window, [=](ZupoWindowEntry& tab) { tab.Commander().SetEncoding(index); });
}

int ZupoWindowGetEncoding(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetEncoding, window,
                    [](ZupoWindowEntry& tab) { return tab.Commander().GetEncoding(); });
}

void ZupoWindowSetScriptingDisabled(ZupoWindow window, bool disabled) {
  CallWindow(Awaited::WindowSetScriptingDisabled, window, [=](ZupoWindowEntry& tab) {
    tab.Commander().SetScriptingDisabled(disabled);
    return true;
  });
}

// A window that is not found reads as having scripting disabled, hence the true.
bool ZupoWindowGetScriptingDisabled(ZupoWindow window) {
  return CallWindow(
      Awaited::WindowGetScriptingDisabled, window,
      [](ZupoWindowEntry& tab) { return tab.Commander().IsScriptingDisabled(); }, true);
}

void ZupoWindowSetScriptHold(ZupoWindow window, bool hold) {
  PostToWindow(Posted::WindowSetScriptHold, window,
               [=](ZupoWindowEntry& tab) { tab.Commander().SetScriptsSuspended(hold); });
}

bool ZupoWindowGetScriptHold(ZupoWindow window) {
  return CallWindow(Awaited::WindowGetScriptHold, window,
                    [](ZupoWindowEntry& tab) { return tab.Commander().AreScriptsSuspended(); });
}

}  // namespace torvi
