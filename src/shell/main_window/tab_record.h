#pragma once

#include <deque>
#include <optional>

#include "embedding/api/windows.h"

namespace torvi {

/// The empty page that a new tab shows.
inline constexpr WideView kBlankPageAddress = u"torvi:blank";

enum class TabKind {
  Ordinary,
  // The two special tabs lie outside the tab limit and have OK and Cancel in place of the usual bars.
  Settings,
  PageInfo,
};

/// One tab: it owns the engine's window, and knows what the shell shows of its page.
class TabRecord {
 public:
  enum class LoadState { Loading, Idle, Failed };

  TabRecord(ZupoWindow window, TabKind kind) : window_(window), kind_(kind) {}
  TabRecord(const TabRecord&) = delete;
  TabRecord& operator=(const TabRecord&) = delete;
  /// Cancels the questions that still wait.
  ~TabRecord();

  ZupoWindow GetWindow() const { return window_; }
  TabKind GetKind() const { return kind_; }
  bool IsSpecial() const { return kind_ != TabKind::Ordinary; }
  /// Empty until it has one, like the title.
  const WideString& GetAddress() const { return address_; }
  const WideString& GetTitle() const { return title_; }
  LoadState GetLoadState() const { return load_state_; }
  bool IsLoading() const { return load_state_ == LoadState::Loading; }
  bool IsSecure() const;
  /// Whether it shows nothing, or the empty page.
  bool IsBlank() const;
  /// Whether the page is held at full size, as the browser's own pages and the narrow display modes are.
  bool HasOwnZoom() const { return own_zoom_; }
  /// Whether the password manager has a login for the page.
  bool HasStoredLogin() const { return has_stored_login_; }

  void UpdateFromEvent(const ZupoEvent& event);
  /// Lays the page out anew, with the zoom limits that suit the mode.
  void SetLayoutMode(ZupoLayoutMode mode);

  /// The page's questions wait here, in order of arrival, until the tab is shown.
  void QueueDialog(ZupoDialog dialog) { dialogs_.push_back(std::move(dialog)); }
  std::optional<ZupoDialog> TakeDialog();

 private:
  void OnAddressChanged(WideView address);
  void OnLoadingFinished(ZupoLoadResult result);
  void ApplyZoomLimits(ZupoLayoutMode mode);

  const ZupoWindow window_;
  const TabKind kind_;
  WideString address_;
  WideString title_;
  ZupoSecurity security_;
  LoadState load_state_ = LoadState::Idle;
  bool own_zoom_ = false;
  bool has_stored_login_ = false;
  std::deque<ZupoDialog> dialogs_;
};

}  // namespace torvi
