// A commander's window and listeners, navigation, saving and display settings.
#include "browsing/tabs/window_commander.h"

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "browsing/navigation/document_tree_iterator.h"
#include "browsing/saving/mhtml_writer.h"
#include "browsing/tab.h"
#include "browsing/tabs/tab_manager.h"
#include "display/paint_device.h"
#include "document/document_profile.h"
#include "foundation/core/status_condition.h"
#include "foundation/strings/ascii.h"
#include "network/url_errors.h"
#include "url/transfers/transfer_manager.h"
#include "url/url_api.h"

namespace torvi {
namespace {

constexpr std::string_view kEncodings[] = {"",
                                           "utf-8",
                                           "utf-16",
                                           "us-ascii",
                                           "iso-8859-1",
                                           "iso-8859-2",
                                           "iso-8859-3",
                                           "iso-8859-4",
                                           "iso-8859-5",
                                           "iso-8859-6",
                                           "iso-8859-7",
                                           "iso-8859-8",
                                           "iso-8859-9",
                                           "iso-8859-10",
                                           "iso-8859-11",
                                           "iso-8859-13",
                                           "iso-8859-14",
                                           "iso-8859-15",
                                           "koi8-r",
                                           "koi8-u",
                                           "windows-1250",
                                           "windows-1251",
                                           "windows-1252",
                                           "windows-1253",
                                           "windows-1254",
                                           "windows-1255",
                                           "windows-1256",
                                           "windows-1257",
                                           "windows-1258",
                                           "shift_jis",
                                           "iso-2022-jp",
                                           "big5",
                                           "euc-jp",
                                           "gb2312",
                                           "viscii",
                                           "euc-kr",
                                           "hz-gb-2312",
                                           "x-gbk",
                                           "euc-tw",
                                           "ws2",
                                           "ibm866",
                                           "tcvn",
                                           "x-vps",
                                           "autodetect-jp",
                                           "autodetect-zh"};
static_assert(std::size(kEncodings) == WindowCommander::kEncodingCount);

bool Succeeded(Status status) {
  RecordStatusCondition(status);
  return IsOk(status);
}

}  // namespace

WindowCommander::~WindowCommander() { OnUiWindowDestroyed(); }

Status WindowCommander::OnUiWindowCreated(DisplayWindow& platform_window) {
  if (window_) return STATUS_ERROR;
  platform_window_ = &platform_window;
  window_ = TabManager::Get().CreateWindow(platform_window, *this);
  if (window_) return STATUS_OK;
  OnUiWindowDestroyed();
  return STATUS_ERROR;
}

void WindowCommander::OnUiWindowDestroyed() {
  listeners_ = {};
  if (window_) TabManager::Get().DeleteWindow(std::exchange(window_, nullptr));
  platform_window_ = nullptr;
}

LoadingListener& WindowCommander::GetLoadingListener() const { return ListenerOrDefault(listeners_.loading); }
WindowCommanderListener& WindowCommander::GetWindowListener() const { return ListenerOrDefault(listeners_.window); }
DocumentInfoListener& WindowCommander::GetDocumentInfoListener() const {
  return ListenerOrDefault(listeners_.document_info);
}
CertificateListener& WindowCommander::GetCertificateListener() const {
  return ListenerOrDefault(listeners_.certificate);
}
NavigationEdgeListener& WindowCommander::GetNavigationEdgeListener() const {
  return ListenerOrDefault(listeners_.navigation_edge);
}

// Navigation.

bool WindowCommander::OpenURL(WideView text, TypedUrlOptions options) {
  DocumentManager& manager = *window_->GetDocManager();
  manager.SetReplaceCurrent(options.replace_current);
  const Status status = window_->OpenURL(text, {.user_initiated = true, .entered_by_user = options.entered_by_user});
  // An address that loads nothing must not leave the wish to the next link.
  if (manager.GetLoadState() == LoadState::Idle) manager.SetReplaceCurrent(false);
  return Succeeded(status);
}

bool WindowCommander::OpenURLWithReferrer(WideView address, WideView referrer, bool entered_by_user) {
  return Succeeded(TrapFrame::Run([&] {
    window_->OpenResolvedUrl(UrlApi::GetUrl(address), UrlApi::GetUrl(referrer), kTopFrameId,
                             {.user_initiated = true, .entered_by_user = entered_by_user});
  }));
}

void WindowCommander::Reload() { window_->Reload({.entered_by_user = true, .reload_inlines = true}); }
void WindowCommander::Stop() { window_->Stop(); }
bool WindowCommander::HasNext() const { return GetCurrentHistoryNumber() < window_->GetLastHistoryNumber(); }
bool WindowCommander::HasPrevious() const { return GetCurrentHistoryNumber() > window_->GetFirstHistoryNumber(); }

bool WindowCommander::Next() {
  if (!HasNext()) return false;
  window_->Forward();
  return true;
}

bool WindowCommander::Previous() {
  if (!HasPrevious()) return false;
  window_->Back();
  return true;
}

bool WindowCommander::IsLoading() const { return window_->IsLoading(); }
int WindowCommander::GetCurrentHistoryNumber() const { return window_->GetCurrentHistoryNumber(); }

std::optional<HistoryItem> WindowCommander::GetHistoryItem(int number) const {
  // Only the steps of the top frame are items: a step taken inside a frame has none.
  for (const HistoryElement* step = window_->GetDocManager()->GetHistory().Last(); step; step = step->Previous()) {
    if (step->number == number) return HistoryItem{number, step->url.UniNameWithRelative(), step->title};
    if (step->number < number) break;
  }
  return std::nullopt;
}

void WindowCommander::ClearHistory() { window_->ClearHistory(); }

void WindowCommander::HandOffActivate(WideView user_name, WideView password, UrlId request_id) {
  WindowCommanderManager::Get().HandOffActivate(user_name, password, request_id);
}

void WindowCommander::HandOffCancel(UrlId request_id) { WindowCommanderManager::Get().HandOffCancel(request_id); }

// Saving.

WideString WindowCommander::GetSuggestedFileName(bool loading) const {
  return (loading ? window_->GetDocManager()->GetLoadingUrl() : window_->GetCurrentUrl()).SuggestedFileName();
}

Status WindowCommander::SaveDocument(WideView path, SaveFormat format, bool active_frame) {
  const FramesDocument* document = active_frame ? window_->GetActiveFrameDocument() : window_->GetCurrentDocument();
  if (!document) return STATUS_ERROR;
  const Url url = document->GetUrl();
  return TrapFrame::Run([&] {
    if (format == SaveFormat::AsItIs) return MapPlatformErrorToStatus(url.SaveCachedDataAs(path));
    if (format == SaveFormat::Archive) return SaveAsMhtml(url, path, *window_);
    return window_->SaveDocument(url, true, path);
  });
}

Status WindowCommander::StartTransfer(WideView address, WideView path) {
  // The load that raised the request may be a frame's, and may not be what its address names now, as with a form.
  Url url = UrlApi::GetUrl(address);
  DocumentManager* loading = nullptr;
  for (DocumentTreeIterator each = DocumentTreeIterator(*window_).IncludeStart().IncludeEmptyFrames(); each.Next();) {
    DocumentManager& manager = *each.GetManager();
    if (manager.GetLoadState() == LoadState::GivenToUi && manager.GetLoadingUrl().UniName() == url.UniName())
      loading = &manager;
  }
  if (loading) url = loading->GetLoadingUrl();
  if (url.IsEmpty()) return STATUS_BAD_ARGUMENT;

  TransferManager& transfers = TransferManager::Get();
  const bool is_new = !transfers.FindTransferItem(url);
  TransferItem& item = transfers.GetTransferItem(url);
  const Status status = item.Start(path);
  if (IsError(status) && is_new) transfers.ReleaseTransferItem(item);
  if (loading) loading->GiveUpLoad();
  return status;
}

// Display settings.

CommanderLayoutMode WindowCommander::GetLayoutMode() const {
  if (window_->IsAutomaticLayoutMode()) return CommanderLayoutMode::Automatic;
  return static_cast<CommanderLayoutMode>(window_->GetOwnLayoutMode());
}

void WindowCommander::SetLayoutMode(CommanderLayoutMode mode) {
  window_->SetAutomaticLayoutMode(mode == CommanderLayoutMode::Automatic);
  if (mode == CommanderLayoutMode::Automatic) return;
  const bool known = mode > CommanderLayoutMode::Normal && mode < CommanderLayoutMode::Automatic;
  window_->SetLayoutMode(known ? static_cast<LayoutMode>(mode) : LayoutMode::Normal);
}

void WindowCommander::SetSmallScreenMode(bool on) {
  SetLayoutMode(on ? CommanderLayoutMode::SmallScreen : CommanderLayoutMode::Normal);
}

int WindowCommander::GetScale() const { return window_->GetScale(); }
void WindowCommander::SetScale(int percent) { window_->SetScale(percent); }
bool WindowCommander::GetScreenScaleLayout() const { return window_->GetScreenScaleLayout(); }
void WindowCommander::SetScreenScaleLayout(bool on) { window_->SetScreenScaleLayout(on); }
ImageMode WindowCommander::GetImageMode() const { return window_->GetImageMode(); }
void WindowCommander::SetImageMode(ImageMode mode) { window_->SetShowImages(mode); }
bool WindowCommander::GetUserMode() const { return window_->GetDocumentMode() == DocumentViewMode::User; }

void WindowCommander::SetUserMode(bool on) {
  window_->SetDocumentMode(on ? DocumentViewMode::User : DocumentViewMode::Author, true);
}

void WindowCommander::SetShowScrollbars(bool show, ViewReformat reformat) {
  window_->SetShowScrollbars(show, reformat == ViewReformat::Now);
}

int WindowCommander::GetEncoding() const {
  for (int index = 0; index < kEncodingCount; ++index) {
    if (EqualsIgnoreCase(kEncodings[index], window_->GetForcedEncoding())) return index;
  }
  return 0;
}

void WindowCommander::SetEncoding(int index) {
  // A number that names no charset forces none from now on, and leaves the pages shown as they were read.
  const bool known = index >= 0 && index < kEncodingCount;
  window_->SetForcedEncoding(kEncodings[known ? index : 0], /*keep_document=*/!known);
}

void WindowCommander::FocusView() {
  window_->GetVisualDevice()->GetViews().GetInputContext().SetFocus(FocusReason::Other);
}
bool WindowCommander::IsScriptingDisabled() const { return window_->IsScriptingDisabled(); }
void WindowCommander::SetScriptingDisabled(bool disabled) { window_->SetScriptingDisabled(disabled); }
bool WindowCommander::AreScriptsSuspended() const { return window_->AreScriptsSuspended(); }
void WindowCommander::SetScriptsSuspended(bool suspended) { window_->SetScriptsSuspended(suspended); }
void WindowCommander::SetSpatialNavigationEnabled(bool enabled) { window_->SetSpatialNavigationEnabled(enabled); }
void WindowCommander::SetLayoutFlag(bool on) { window_->SetLayoutFlag(on); }

}  // namespace torvi
