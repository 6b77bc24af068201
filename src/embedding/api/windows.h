// The operations on one tab.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "embedding/api/events.h"
#include "platform/kernel/message_window.h"

namespace torvi {

// Life and place.

/// On top of the screen's other tabs, with the focus. None on failure.
ZupoWindow ZupoWindowCreate(ZupoScreen screen);
void ZupoWindowDestroy(ZupoWindow window);

enum class ZupoWindowState { Normal = 0, Embedded = 16, Missing = 20 };
/// Makes this the Embedded tab, which shows the settings page and gets ZupoPageScriptCall. False when there is one.
bool ZupoWindowSetCurrent(ZupoWindow window);
ZupoWindowState ZupoWindowGetState(ZupoWindow window);
void ZupoPageScriptCall(WideView event_name, WideView data);

/// The native window that hosts the embedded control of `node`, with its rectangle and a word of the caller's. The
/// windows that show the control report their place to it again. -2 while no engine hosts embedded controls, else 0.
int ZupoSetHostWindow(ZupoElement node, platform::WindowHandle window, const Rect& rect, uintptr_t extra);
/// Where the controls of `window`'s pages may show, in pixels of its view: within `clip`, the whole view when none,
/// and never over `excluded`, which counts only with a clip. The controls are placed again. -2 without ActiveX.
int ZupoSetPluginParentWindow(ZupoWindow window, std::optional<Rect> clip, std::vector<Rect> excluded);

bool ZupoWindowSetScreen(ZupoWindow window, ZupoScreen screen);
/// While a tab has a target, it paints from its own view: what its transparent parts show is only its own.
void ZupoWindowSetPaintTarget(ZupoWindow window, ZupoPaintTarget target);
Rect ZupoWindowGetRect(ZupoWindow window);
/// An empty rectangle is ignored.
bool ZupoWindowSetRect(ZupoWindow window, const Rect& rect);
// Raising and activating, and the reverse.
bool ZupoWindowShow(ZupoWindow window);
bool ZupoWindowHide(ZupoWindow window);
// Making visible and invisible, which is how tabs are switched. A tab that becomes visible takes the keyboard.
bool ZupoViewRedraw(ZupoWindow window);
bool ZupoViewRedrawOff(ZupoWindow window);
void ZupoWindowFocus(ZupoWindow window);
void ZupoWindowDeactivate(ZupoWindow window);

// Navigation.

/// Takes an address or a search as the user types it.
void ZupoWindowOpenUrl(ZupoWindow window, WideView address);
/// Replaces the current step of the history.
void ZupoWindowOpenUrlAlt(ZupoWindow window, WideView address);
void ZupoWindowOpenUrlWithData(ZupoWindow window, WideView address, std::string_view body,
                               std::string_view content_type);
void ZupoWindowForward(ZupoWindow window);
void ZupoWindowBack(ZupoWindow window);
void ZupoWindowHistoryGo(ZupoWindow window, int steps);
void ZupoWindowStop(ZupoWindow window);
/// Stops only the load of the top document.
void ZupoWindowStopLoading(ZupoWindow window);
void ZupoWindowReload(ZupoWindow window);
/// Lays the page out anew; with `reflow_only`, keeping its styles.
void ZupoWindowReformat(ZupoWindow window, bool reflow_only = false);
/// None when the tab is unknown, the engine has stopped, or the question could not be answered.
std::optional<ZupoHistoryInfo> ZupoWindowGetHistoryInfo(ZupoWindow window);
/// `offset` counts from the current step.
std::optional<ZupoLinkText> ZupoWindowGetHistoryItem(ZupoWindow window, int offset);
void ZupoWindowClearHistory(ZupoWindow window);
bool ZupoWindowIsLoading(ZupoWindow window);

enum class ZupoLoadingState { Busy = 0, BusyWithDocument = 1, Idle = 2 };
ZupoLoadingState ZupoWindowGetLoadingState(ZupoWindow window);

// How the page is shown.

enum class ZupoLayoutMode {
  SmallScreen = 0,
  SingleColumn = 1,
  Compact = 2,
  FitToWidth = 3,
  Automatic = 4,
  Desktop = 6
};
/// A number that names no mode changes nothing.
void ZupoWindowSetLayoutMode(ZupoWindow window, ZupoLayoutMode mode);
ZupoLayoutMode ZupoWindowGetLayoutMode(ZupoWindow window);

enum class ZupoImageMode { None = 1, Cached = 2, All = 3 };
void ZupoWindowSetImageMode(ZupoWindow window, ZupoImageMode mode);
ZupoImageMode ZupoWindowGetImageMode(ZupoWindow window);

int ZupoWindowGetScale(ZupoWindow window);
void ZupoWindowSetScale(ZupoWindow window, int percent);
int ZupoWindowGetTextScale(ZupoWindow window);
void ZupoWindowSetTextScale(ZupoWindow window, int percent);
Point ZupoWindowGetScrollPos(ZupoWindow window);
/// A tab with a platform view moves that.
void ZupoWindowScrollTo(ZupoWindow window, Point position);
/// Moves what the buffer holds.
void ZupoWindowScrollToDirect(ZupoWindow window, Point position);
void ZupoWindowSetShowScrollbars(ZupoWindow window, bool show);
void ZupoWindowSetLimitParagraphWidth(ZupoWindow window, bool limit);
void ZupoWindowLayoutFlagOn(ZupoWindow window);
void ZupoWindowLayoutFlagOff(ZupoWindow window);
/// An index into the table of charsets; 0 is automatic.
void ZupoWindowSetEncoding(ZupoWindow window, int index);
int ZupoWindowGetEncoding(ZupoWindow window);
void ZupoWindowSetScriptingDisabled(ZupoWindow window, bool disabled);
bool ZupoWindowGetScriptingDisabled(ZupoWindow window);
void ZupoWindowSetScriptHold(ZupoWindow window, bool hold);
bool ZupoWindowGetScriptHold(ZupoWindow window);

// Finding and selecting.

struct ZupoFindOptions {
  bool forward = true;
  bool match_case = false;
  bool whole_words = false;
  bool wrap = true;
};

/// Selects the next occurrence, going on from the last one until ZupoWindowFindReset.
void ZupoWindowFindText(ZupoWindow window, WideView text, const ZupoFindOptions& options = {});
void ZupoWindowFindReset(ZupoWindow window);
/// Marks every occurrence and steps to the next. `done` runs on the core thread.
void ZupoWindowSubmitSearch(ZupoWindow window, WideView text, const ZupoFindOptions& options = {},
                            std::function<void(bool found)> done = {});
void ZupoWindowSelectAll(ZupoWindow window);
void ZupoWindowCopySelection(ZupoWindow window);
WideString ZupoWindowGetSelectedText(ZupoWindow window);

// The page.

/// Rows of 0xAARRGGBB.
struct ZupoPageIcon {
  Size size;
  std::vector<uint32_t> pixels;
};

std::optional<ZupoPageIcon> ZupoWindowGetPageIcon(ZupoWindow window);
WideString ZupoWindowGetPageIconUrl(ZupoWindow window);
WideString ZupoWindowGetTitle(ZupoWindow window);
Size ZupoWindowGetDocumentSize(ZupoWindow window);
/// What a page that paints no background of its own answers: all four bytes set.
constexpr ZupoColor kNoBackgroundColor = 0xFFFFFFFF;
/// The current page's background colour, its first byte 255; none when the tab has no page.
std::optional<ZupoColor> ZupoWindowGetBackgroundColor(ZupoWindow window);
bool ZupoWindowHasFeed(ZupoWindow window);
bool ZupoWindowHasWidgetLink(ZupoWindow window);
/// Whether the page only wraps the content of a plug-in.
bool ZupoWindowGetDocumentMark(ZupoWindow window);
/// Shows the page that tells about the document, in a new window.
void ZupoWindowViewSource(ZupoWindow window);
bool ZupoWindowViewSourceIn(ZupoWindow window, ZupoWindow target);
/// Empty when there is no page.
WideString ZupoWindowGetSaveFileName(ZupoWindow window);
bool ZupoWindowSavePage(ZupoWindow window, bool with_files, WideView path);

// What was under the last context menu.

/// Empty when there was no link.
WideString ZupoGetLinkUrl();
bool ZupoCopyLinkUrl();
/// Whether it is an image that has not been loaded in full.
bool ZupoWindowHighlightImagePending(ZupoWindow window);
/// A failure to write is also shown to the user.
bool ZupoSaveLinkedImage(WideView path);

// Moving through the page with keys.

void ZupoWindowEnableSpatialNavigation(ZupoWindow window);
void ZupoWindowDisableSpatialNavigation(ZupoWindow window);
/// From the highlight, or from a point of the view. Without `may_scroll`, a view that shows nothing to move to stays
/// where it is. `done` runs on the core thread and hears whether the highlight moved or a view scrolled.
void ZupoWindowNavigate(ZupoWindow window, ZupoDirection direction, std::optional<Point> from = {},
                        bool may_scroll = true, std::function<void(bool moved)> done = {});
void ZupoWindowActivateHighlight(ZupoWindow window);
void ZupoWindowClearHighlight(ZupoWindow window);
/// What the highlighted element is, as the bits of ElementKind; 0 without one.
uint32_t ZupoWindowGetElementFlags(ZupoWindow window);
void ZupoWindowSelectFrame(ZupoWindow window, WideView name);

/// A key that activates an element of the page, with what the page says the element is and where a link leads.
struct ZupoAccessKey {
  char16_t key = 0;  ///< Upper case.
  WideString description;
  WideString address;
};

/// The access keys of the page or frame in use, in the order the page gave them.
std::vector<ZupoAccessKey> ZupoWindowGetAccessKeys(ZupoWindow window);
/// In access-key mode the next key that is one of the page's access keys activates its element, and the mode ends.
void ZupoWindowSetAccessKeyMode(ZupoWindow window, bool on);
bool ZupoWindowIsInAccessKeyMode(ZupoWindow window);
// ZUPO_EVENT_ROTATION_ANCHOR comes only between these two.
void ZupoWindowEnableDialogs(ZupoWindow window);
void ZupoWindowDisableDialogs(ZupoWindow window);

}  // namespace torvi
