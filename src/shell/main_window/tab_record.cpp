#include "shell/main_window/tab_record.h"

#include "embedding/api/views.h"
#include "foundation/strings/ascii.h"
#include "shell/main_window/main_window.h"
#include "shell/page/page_view.h"

namespace torvi {
namespace {

constexpr WideView kInternalScheme = u"torvi:";
constexpr WideView kHelpFolderAddress = u"file://localhost/Application%20Data/Torvi9/help/";
/// What a page that shows another page's source is called in place of its address.
constexpr WideView kSourcePageAddress = u"Page Info";
/// As a least zoom, this stands for the greatest that the screen allows.
constexpr int kFullSizeZoom = 1000;
constexpr WideView kSettingsFolder = u"/Torvi9/Settings";
/// The width that the settings page is laid out for, in document pixels.
constexpr int kSettingsPageWidth = 233;

WideView WithoutFragment(WideView address) { return address.substr(0, address.find(u'#')); }

/// The engine numbers the pages that show another page's source.
bool IsSourcePage(WideView address) {
  return address.starts_with(kInternalScheme) && address.size() > kInternalScheme.size() &&
         IsAsciiDigit(address[kInternalScheme.size()]);
}

}  // namespace

TabRecord::~TabRecord() {
  for (const ZupoDialog& dialog : dialogs_) ZupoUiRequestAnswer(dialog.request, ZupoAnswer::Cancel);
  ZupoWindowDestroy(window_);
}

bool TabRecord::IsSecure() const {
  return security_.level != ZupoSecurityLevel::None && security_.level != ZupoSecurityLevel::Unknown;
}

bool TabRecord::IsBlank() const {
  return address_.empty() || address_.starts_with(kBlankPageAddress) || address_.starts_with(u"about:blank");
}

void TabRecord::UpdateFromEvent(const ZupoEvent& event) {
  switch (event.code) {
    case ZUPO_EVENT_URL_CHANGED: return OnAddressChanged(event.Get<WideString>());
    case ZUPO_EVENT_LOADING_STARTED:
      load_state_ = LoadState::Loading;
      has_stored_login_ = false;
      return;
    case ZUPO_EVENT_LOADING_FINISHED: return OnLoadingFinished(event.Get<ZupoLoading>().result);
    case ZUPO_EVENT_TITLE_CHANGED: title_ = event.Get<WideString>(); return;
    case ZUPO_EVENT_SECURITY_LEVEL: security_ = event.Get<ZupoSecurity>(); return;
    case ZUPO_EVENT_VASP_PAGE_LOADED: has_stored_login_ = true; return;
    default: return;
  }
}

void TabRecord::OnLoadingFinished(ZupoLoadResult result) {
  if (result == ZupoLoadResult::Loaded || result == ZupoLoadResult::HandedOn) load_state_ = LoadState::Idle;
  if (result == ZupoLoadResult::Failed || result == ZupoLoadResult::Unknown) load_state_ = LoadState::Failed;
}

void TabRecord::OnAddressChanged(WideView address) {
  const bool is_same_page = WithoutFragment(address) == WithoutFragment(address_);
  address_ = IsSourcePage(address) ? kSourcePageAddress : address;
  if (!is_same_page) ApplyZoomLimits(ZupoWindowGetLayoutMode(window_));
}

void TabRecord::SetLayoutMode(ZupoLayoutMode mode) {
  ZupoWindowSetLayoutMode(window_, mode);
  ApplyZoomLimits(mode);
}

void TabRecord::ApplyZoomLimits(ZupoLayoutMode mode) {
  // The settings page is drawn at the zoom that fits its own width to the page area, and the user cannot change it.
  // Its tab has those limits before the page's address comes back from the engine, which may have laid the page out by
  // then: laid out for another zoom first, it would be drawn too wide and then moved under the user's taps.
  const bool is_settings_page =
      address_.find(kSettingsFolder) != address_.npos || (kind_ == TabKind::Settings && address_.empty());
  own_zoom_ =
      !is_settings_page && (IsSpecial() || mode != ZupoLayoutMode::Desktop || address_.starts_with(kInternalScheme) ||
                            address_.starts_with(kSourcePageAddress) || address_.starts_with(kHelpFolderAddress) ||
                            address_.find(u"http://wap") != address_.npos || ZupoWindowGetDocumentMark(window_));
  if (is_settings_page) {
    ZupoViewSetMinZoom(window_, MainWindow::Get().GetPageView().Width() * 100 / kSettingsPageWidth);
  } else {
    ZupoViewSetMinZoom(window_, own_zoom_ ? kFullSizeZoom : 0);
  }
  ZupoViewSetMaxZoom(window_, 0);
  if (is_settings_page || kind_ == TabKind::Settings) ZupoViewSetZoomable(window_, false);
  ZupoPlatformWindowCall(window_);
}

std::optional<ZupoDialog> TabRecord::TakeDialog() {
  if (dialogs_.empty()) return std::nullopt;
  ZupoDialog dialog = std::move(dialogs_.front());
  dialogs_.pop_front();
  return dialog;
}

}  // namespace torvi
