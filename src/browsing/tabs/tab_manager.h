#pragma once

#include <deque>

#include "browsing/documents/document.h"
#include "browsing/tab.h"
#include "browsing/tabs/tab_load_progress.h"
#include "browsing/tabs/window_commander_manager.h"
#include "document/link_target.h"
#include "foundation/core/engine_module.h"
#include "foundation/messages/timer.h"
#include "foundation/singleton.h"
#include "prefs/prefs_listener.h"

namespace torvi {

class EsThread;

/// Where and how TabManager::OpenUrlInWindow opens an address.
struct OpenUrlSettings {
  int frame_id = kTopFrameId;  ///< Or kNewWindowFrameId, or a frame of the source window.
  WideString target_name{};
  bool report_errors = false;
  LinkDisposition disposition{};
  bool asynchronous = false;  ///< Open from the message loop, not under the caller.
  EsThread* script_context = nullptr;
  bool user_gesture = false;
};

/// The link and element that the context menu, or the status line, is about.
struct ContextMenuTarget {
  Url link;
  Weak<Document> document;
  HtmlElement* element = nullptr;
  HtmlElement* image_element = nullptr;
};

/// The engine's list of windows. It routes every request to open an address in a named target.
class TabManager final : public Singleton<TabManager>, public MessageObject, private PrefsListener {
 public:
  TabManager();
  ~TabManager() override;

  const OwningList<Tab>& GetWindows() const { return windows_; }
  Tab* CreateWindow(DisplayWindow& platform_view, WindowCommander& commander);
  void DeleteWindow(Tab* window);
  Tab* FindWindowById(int id) const;
  void CloseAllWindows();

  /// Asks the embedder for an empty window.
  Tab* OpenUrlInNewWindow(Tab* opener, bool in_background = false, Size size = {}, Point position = {-1, -1});
  Tab* OpenUrlInNamedWindow(Tab* opener, WideView name, int& frame_id, bool create);
  void OpenUrlInWindow(const Url& url, Tab* source_window, FramesDocument* source_document,
                       const OpenUrlSettings& settings);
  void SetNextWindowAddress(std::string_view text);
  static bool IsSameOrigin(const Url& a, const Url& b);

  void SetStatusAddress(WideView text);
  ContextMenuTarget& GetContextMenuTarget() { return context_menu_target_; }
  void BroadcastUrlVisited(const Url& url, const Tab* except);
  void ReformatAll();
  void ResumePendingLoads();

  /// The one-second timer runs while any document has blinking text.
  void RegisterToggleUser();
  void UnregisterToggleUser();

  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;

 private:
  /// An address on its way to a new window.
  struct OpenRequest {
    Url url;
    Url referrer;
    WideString target_name;
    bool in_background = false;
    bool report_errors = false;
    Weak<Tab> opener;
    int opener_frame_id = kTopFrameId;
  };

  class DeferredOpenRequest;

  void IntegerPrefChanged(PrefId pref, int value) override;
  void RequestNewWindow(OpenRequest request, const OpenUrlSettings& settings);
  void PostOpenRequest(OpenRequest request);
  void OpenInNewWindow(const OpenRequest& request);
  void OnToggleTimer();

  OwningList<Tab> windows_;
  int last_window_id_ = 0;
  std::deque<OpenRequest> open_requests_;
  WideString next_window_address_;
  WideString status_address_;
  Timer toggle_timer_{[this] { OnToggleTimer(); }};
  int toggle_users_ = 0;
  ContextMenuTarget context_menu_target_;
  bool toggle_phase_ = false;
};

/// Owns the tabs. It starts after everything that documents use, as they go with it.
class TabsModule final : public EngineModule {
  TabLoadProgress load_progress_;
  TabManager windows_;
  WindowCommanderManager commanders_;
};

}  // namespace torvi
