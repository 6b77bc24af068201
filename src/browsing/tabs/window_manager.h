#pragma once

#include "browsing/documents/document.h"
#include "browsing/window.h"
#include "foundation/singleton.h"

namespace torvi {

class EsThread;

/// Where and how WindowManager::OpenUrlInWindow opens an address.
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
class WindowManager final : public Singleton<WindowManager>, public MessageObject {
 public:
  WindowManager();
  ~WindowManager() override;

  const OwningList<Window>& GetWindows() const { return windows_; }
  Window* CreateWindow(DisplayWindow& platform_view, WindowCommander& commander, Size size);
  void DeleteWindow(Window* window);
  Window* FindWindowById(int id) const;
  void CloseAllWindows();

  /// Asks the embedder for an empty window.
  Window* OpenUrlInNewWindow(Window* opener, bool in_background = false, Size size = {}, Point position = {-1, -1});
  Window* OpenUrlInNamedWindow(Window* opener, WideView name, int& frame_id, bool create);
  void OpenUrlInWindow(const Url& url, Window* source_window, FramesDocument* source_document,
                       const OpenUrlSettings& settings);
  void SetNextWindowAddress(std::string_view text);
  static bool IsSameOrigin(const Url& a, const Url& b);

  void SetStatusAddress(WideView text);
  ContextMenuTarget& GetContextMenuTarget() { return context_menu_target_; }
  void BroadcastUrlVisited(const Url& url, const Window* except);
  void ReformatAll();
  void ResumePendingLoads();

  /// The one-second timer runs while any document has blinking text.
  void RegisterToggleUser();
  void UnregisterToggleUser();
  bool GetTogglePhase() const { return toggle_phase_; }

  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;

 private:
  OwningList<Window> windows_;
  ContextMenuTarget context_menu_target_;
  bool toggle_phase_ = false;
};

}  // namespace torvi
