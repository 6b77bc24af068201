/*
 * Joins the engine's many callback interfaces in one object that holds a reference to the
 * ZupoInstance owning it. Questions reach it in two shapes: some bring a `reply` function that
 * carries the answer, others want the answer as the return value of the call itself. ZupoInstance
 * declares its host after the engine and before the windows, so the host is built once the engine
 * runs, outlives the tabs, and is gone before the engine stops.
 */
#pragma once

#include "browsing/tabs/window_commander_manager.h"
#include "display/display_host.h"
#include "display/views/input_method_bridge.h"
#include "embedding/api/events.h"
#include "foundation/core/engine_globals.h"
#include "foundation/services/clipboard.h"
#include "images/platform_overlay_hook.h"
#include "prefs/language/message_dialog.h"
#include "widgets/widget_host.h"

namespace torvi {

class ZupoInstance;

ZupoCertificateTexts ToApi(const CertificateSummary& summary);

/// Asks the user for the credentials of a waiting load; `window` may be none.
bool AskForCredentials(ZupoWindow window, const DialogRequest& request);

/// Everything that the engine expects of its embedder apart from a tab's own listeners. It turns each report into an
/// event, and is registered with the engine for as long as it lives.
class EngineHost final : public DisplayHost,
                         public InputMethodBridge,
                         public WidgetHost,
                         public MessageDialogPresenter,
                         public CertificateListener,
                         private EngineListener,
                         private UiRequestRunner,
                         private ClipboardProvider,
                         private UiWindowListener,
                         private HandOffListener,
                         private PlatformOverlayListener {
 public:
  // Runs while `instance` is still being constructed: its services and window table come later in
  // member order, so nothing may look a window up from here.
  explicit EngineHost(ZupoInstance& instance);
  ~EngineHost() override;

 private:
  // The privately inherited interfaces convert from EngineHost only inside the class, so handing
  // them to the engine has to be done by a member.
  void Register(EngineHost* host);

  bool OnInputAction(InputAction& action, PaintDevice& device) override;
  void OnScrolled(PaintDevice& device) override;
  std::unique_ptr<PluginWindow> CreatePluginWindow(const Rect&, bool, int, ContentViewWindow&) override;

  bool OpenInputWindow(DisplayWindow& window, const InputMethodSession& session) override;
  void MoveInputWindow(DisplayWindow& window, const Rect& field) override;
  void CloseInputWindow(DisplayWindow& window, bool commit) override;

  void ShowEditMenu(DocumentTab* window, const EditMenuRequest& request) override;
  void OpenFileDialog(DocumentTab* window, FileDialogRequest request) override;
  void OnDropdownOpened(const Rect& screen_rect) override;
  void OnDropdownClosed() override;

  bool Present(DocumentTab* window, const Request& request) override;
  int RunUiRequest(Tab* window, const UiRequest& request) override;
  MessageHandler* GetReplyHandler(Tab& window) override;

  void OnCertificateQuestion(WindowCommander* commander, const CertificateQuestion& question,
                             std::function<void(CertificateAnswer)> reply) override;
  // An empty optional differs from an empty string: the first gives no password, the second gives
  // a password of no characters.
  void OnPasswordRequired(WindowCommander* commander, const PasswordQuestion& question,
                          std::function<void(std::optional<WideString>)> reply) override;
  std::optional<WideString> AskPasswordNow(WindowCommander* commander, const PasswordQuestion& question) override;
  // The answer is an optional index because 0 is itself a valid choice and so can't stand for
  // none.
  void OnClientCertificateChoice(WindowCommander* commander, const ClientCertificateQuestion& question,
                                 std::function<void(std::optional<size_t>)> reply) override;
  bool OnAuthenticationRequired(const DialogRequest& request) override { return AskForCredentials({}, request); }

  void ReportStatusToUi(Status status) override;
  void OnLowMemory() override;

  bool HasText() override;
  Status SetText(WideView text) override;
  std::optional<WideString> GetText() override;

  Status CreateUiWindow(WindowCommander& commander, const UiWindowRequest& request) override;
  void CloseUiWindow(WindowCommander& commander) override;

  void OnOverlayPosition(const Rect& rect) override;
  void OnOverlayShown(bool shown) override;

  ZupoInstance& instance_;
};

}  // namespace torvi
