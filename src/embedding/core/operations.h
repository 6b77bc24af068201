// The operations of the API by opcode. The enumeration that names one decides whether its caller waits.
#pragma once

#include <cstdint>

namespace torvi {

// clang-format off

/// Queued with their own arguments; the caller goes on at once.
enum class Posted : uint16_t {
  // An enumerator without a number is one more than its predecessor: ScreenSetOwner is 5, so
  // ViewPaint is 8, the value that ViewPaint also has in Awaited. Inserting a name between them
  // would break that match; the explicit 10 on ViewDestroy stops the shift there.
  ScreenDestroy = 2, ScreenSetOwner = 5, ScreenSetOpaque, ViewInvalidate, ViewPaint, ViewDestroy = 10, PointerInput,
  ScreenShowPointer, ScreenHidePointer, ScreenSetPointer, ScreenKeyInput, HandleKeyInput, AddFontFile,
  WindowDestroy = 22, ImeCommitText = 36, ImeSetComposition, WindowSetPaintTarget,
  WindowOpenUrlWithData = 46, WindowOpenUrl, WindowOpenUrlAlt, WindowForward = 50, WindowBack, WindowHistoryGo,
  WindowStop, WindowReload, WindowReformat, WindowFindText, WindowFindReset, WindowFocus, WindowDeactivate,
  WindowClearHistory = 61, WindowSetTextScale = 63, WindowSetScale = 65, WindowScrollTo = 68, WindowSetLayoutMode,
  WindowSetImageMode = 71, WindowSetEncoding = 75, WindowSelectFrame = 79,
  AuthenticationLogin, AuthenticationCancel, WindowEnableDialogs = 85, WindowDisableDialogs, WindowCopySelection,
  WindowEnableSpatialNavigation = 90, WindowDisableSpatialNavigation, WindowNavigate, WindowActivateHighlight,
  WindowClearHighlight = 95, WindowLayoutFlagOff, WindowLayoutFlagOn, InvokeAction, WindowScrollToDirect = 108,
  HandOffContent = 125, CertificateListClose = 127, CertificateSetFlags = 130, CertificateDelete, CertificateImport,
  CookieDelete = 135, CookiesDeleteAll, RecordOutOfMemory, CacheClear, CallColorCallback,
  // Setters and getters interleave across the two enumerations: SetSetting is 140,
  // Awaited::GetSetting 141, SetStringSetting 142 and Awaited::GetStringSetting 143. A gap in the
  // numbers here is therefore often filled over there, so look in both before taking a value.
  SetSetting = 140, SetStringSetting = 142, CommitSettings = 144, SetPreferenceByName,
  // These six run from 147 to 152 by counting on from the first, so their order is part of their
  // values.
  SetSelectionColors = 147, SetFocusColors, SetScrollbarSize, SetWindowColors, SetControlColors, SetButtonColors,
  StreamWrite = 154, StreamSetContentType, StreamFinish, StreamAbort, RegisterScheme,
  VaspPromptAnswer = 159, VaspSelectLogin, VaspPromptCancel, VaspDeleteListEntry, VaspFillPage,
  FeedOpen = 168, FeedOpenOther, FeedCancel, UrlCleanupNow = 175, WindowViewSource, ScreenSetPointerImage = 181,
  TransferStop = 191, TransferResume = 193, TransferRemove = 195, WindowStopLoading, VaspRemoveLogin = 201,
  WindowSelectAll = 210, WindowSetScriptHold = 272, SetUserAgentPart = 274, PageScriptCall = 279,
  // RunOnCoreThread is 283 and its waiting twin, Awaited::RunOnCoreThreadSync, is 284. Work posted
  // under the first may run after the caller has returned, so it must not refer to the caller's
  // locals.
  RunOnCoreThread = 283, WindowSubmitSearch = 291, UiRequestAnswer = 293,
  SetMemoryLimits, ScreenSetBackgroundColor, FocusedInputAction, EditFieldCommand, WindowSetShowScrollbars,
  WindowNotifyGesture, WindowSetAccessKeyMode = 301, ScreenWheelInput = 304,
};

/// The caller waits for the result, so the arguments stay its own.
enum class Awaited : uint16_t {
  // PostToEngine accepts only Posted and CallEngine only Awaited, so moving a name between the
  // enumerations forces its call to change too. Work under an Awaited name may capture by
  // reference, because the caller's frame stays until the call returns; under a Posted name it
  // must own what it uses.
  ScreenCreate = 1, ScreenResize = 3, ViewPaint = 8, ViewCreate, InstanceCreate = 18, WindowCreate = 21, WindowGetRect = 39,
  // The name alone doesn't tell how an operation is called: WindowSetRect, WindowShow and
  // WindowHide return no obvious value, yet their callers wait.
  WindowSetRect, WindowShow, WindowHide, ViewRedraw, ViewRedrawOff, WindowSetScreen, WindowGetHistoryInfo = 49,
  WindowGetHistoryItem = 60, WindowGetTextScale = 62, WindowGetScale = 64, WindowGetLoadingState = 66,
  WindowGetScrollPos, WindowGetLayoutMode = 70, WindowGetImageMode = 72, WindowSetScriptingDisabled, WindowGetScriptingDisabled,
  WindowGetEncoding = 76, WindowGetPageIcon, WindowGetPageIconUrl, WindowGetDocumentSize = 82, WindowGetSaveFileName,
  WindowSavePage, WindowGetBackgroundColor = 88, WindowGetTitle, WindowGetElementFlags = 99, TransferCreate = 123, CertificateListOpen = 126,
  CertificateListCount = 128, CertificateGetInfo, CookieListGet = 133, GetSetting = 141, GetStringSetting = 143,
  GetPreferenceByName = 146, VaspGetEntryCount = 164, VaspGetEntryName, VaspGetEntryUser, WindowHasFeed = 172, WindowHasWidgetLink, ConnectionGetCurrent = 188, ConnectionSelect,
  ConnectionGetNames, HistoryGetCompletions = 198, VaspGetLogins = 200, GetFolderPath = 202, GetLinkUrl, GetInputType,
  UrlGetFileName, WindowHighlightImagePending, SaveLinkedImage, UrlUnload, CopyLinkUrl, WindowGetSelectedText = 211,
  // SkinGetImage counts on to 213 and GetSkinColor to 214, from WindowGetSelectedText at 211.
  WindowIsLoading, SkinGetImage, GetSkinColor, HistorySearch = 216, XmlTreeCreate = 218, SearchHistoryMatch = 220, XmlTreeReload = 222,
  SearchHistoryAdd,
  HotlistGetRoot, HotlistWalk, HotlistFindByTitle = 227, HotlistFindByUrl, HotlistGetChildren = 230, HotlistGetNode,
  HotlistGetFolderPath = 235, HotlistUpdate = 239, BookmarksFileExists, HotlistDelete, HotlistMove, HotlistAdd,
  HotlistIsInFolder, HotlistSave, SavedPagesDeleteAll = 263, GetLocalizedString = 268, WindowSetCurrent,
  DibScreenCreate, DibScreenResize, WindowGetScriptHold = 273, WindowGetState = 278, HistoryGetCount = 280,
  HistoryClear, HistoryGetItem, RunOnCoreThreadSync = 284, WindowGetDocumentMark, WindowSetLimitParagraphWidth, WindowViewSourceIn,
  VaspFindLogin, VaspAddLogin, VaspForgetLogin, SkinGetInt = 292, ViewEnsure = 300,
  WindowGetAccessKeys = 302, WindowIsInAccessKeyMode, SetHostWindow, SetPluginParentWindow,
};

// clang-format on

}  // namespace torvi
