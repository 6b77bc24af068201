#pragma once

#include <memory>
#include <vector>

#include "browsing/tabs/window_listeners.h"
#include "foundation/singleton.h"
#include "foundation/status.h"
#include "url/url_hand_off_list.h"

namespace torvi {

/// A window that the engine wants the embedder to make.
struct UiWindowRequest {
  WindowCommander* opener = nullptr;
  WideString address;  ///< What it is going to show; empty when that is not known.
  Size size;           ///< Empty for the embedder's choice.
  Point position{-1, -1};
  bool in_background = false;
};

/// Makes and closes the embedder's windows. The base class is the default listener.
class UiWindowListener {
 public:
  virtual ~UiWindowListener() = default;
  /// On success the embedder has called OnUiWindowCreated and will release the commander in the end; on failure the
  /// engine releases it.
  virtual Status CreateUiWindow(WindowCommander&, const UiWindowRequest&) { return STATUS_ERROR; }
  virtual void CloseUiWindow(WindowCommander&) {}
};

/// Asks for the credentials of loads that belong to no window. The base class is the default listener.
class HandOffListener {
 public:
  virtual ~HandOffListener() = default;
  /// False when nobody can be asked.
  virtual bool OnAuthenticationRequired(const DialogRequest&) { return false; }
  virtual void OnHandOffChanged(UrlId /*request_id*/, HandOffState) {}
};

/// The base class is the default listener.
class OutOfMemoryListener {
 public:
  virtual ~OutOfMemoryListener() = default;
  virtual void OnOutOfMemory() {}
  virtual void OnSoftOutOfMemory() {}
};

/// Hands out the commanders of tabs, and keeps the listeners that belong to no tab.
class WindowCommanderManager final : public Singleton<WindowCommanderManager>, private UrlHandOffListener {
 public:
  WindowCommanderManager();
  ~WindowCommanderManager() override;

  /// It lives until it is released, or the engine stops.
  WindowCommander& CreateWindowCommander();
  /// Also deletes the commander's Tab, if it still has one.
  void ReleaseWindowCommander(WindowCommander* commander);

  // Listeners are borrowed. Null selects the default.
  void SetUiWindowListener(UiWindowListener* listener) { ui_window_listener_ = listener; }
  /// The secure layer keeps the certificate listener, so that it asks the user without knowing the tabs.
  void SetCertificateListener(CertificateListener* listener) { torvi::SetCertificateListener(listener); }
  void SetHandOffListener(HandOffListener* listener) { hand_off_listener_ = listener; }
  void SetOutOfMemoryListener(OutOfMemoryListener* listener) { out_of_memory_listener_ = listener; }
  UiWindowListener& GetUiWindowListener() const;
  CertificateListener& GetCertificateListener() const { return torvi::GetCertificateListener(); }
  HandOffListener& GetHandOffListener() const;
  OutOfMemoryListener& GetOutOfMemoryListener() const;

  // The answers to HandOffListener::OnAuthenticationRequired.
  void HandOffActivate(WideView user_name, WideView password, UrlId request_id);
  void HandOffCancel(UrlId request_id);

 private:
  bool OnAuthenticationRequired(const DialogRequest& request) override;
  void OnHandOffChanged(UrlId request_id, HandOffState state) override;

  std::vector<std::unique_ptr<WindowCommander>> commanders_;
  UiWindowListener* ui_window_listener_ = nullptr;
  HandOffListener* hand_off_listener_ = nullptr;
  OutOfMemoryListener* out_of_memory_listener_ = nullptr;
};

}  // namespace torvi
