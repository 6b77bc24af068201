#pragma once

#include <optional>

#include "platform/windows/window.h"

namespace torvi::platform {

/// A window that lies on the screen itself. It starts hidden. The frontmost one that is not an overlay is active:
/// it alone, with the overlays, takes input.
class TopLevelWindow : public Window {
 public:
  enum class Kind {
    Page,     ///< Opaque and as large as the work area. Its text is shown in the title bar.
    Popup,    ///< As large as the work area, which shows through where it does not paint.
    Menu,     ///< A popup that borrows the keys, unnoticed by the window that has the focus.
    Overlay,  ///< Places itself, stays in front and never takes the focus.
  };

  explicit TopLevelWindow(Kind kind = Kind::Page);
  ~TopLevelWindow() override;

  Kind GetKind() const { return kind_; }
  TopLevelWindow* TopLevel() override { return this; }
  void SetText(std::u16string_view text) override;

  /// Shows it in front of the others of its layer.
  void Show();
  void Hide();
  bool IsActive() const;
  /// Shows it and handles messages until `EndModal`, whose result it returns, or until the program is told to quit.
  std::optional<int> ShowModal();
  void EndModal(int result);

  /// While a full-screen page is the frontmost page, there is no title bar.
  void SetFullScreen(bool full_screen);
  bool IsFullScreen() const { return full_screen_; }

 protected:
  /// The screen has turned, or the title bar or the input panel has come or gone. Fills the work area by default.
  virtual void OnScreenChanged();
  /// It has become or ceased to be the active window.
  virtual void OnActivate(bool /*active*/) {}
  /// The program as a whole has come to the front of the host's desktop, or left it.
  virtual void OnForegroundChanged(bool /*in_front*/) {}
  /// The host wants the program to end. Only the rearmost window is asked, and quits by default.
  virtual void OnCloseRequest();

 private:
  friend class WindowManager;

  Kind kind_;
  WindowRef focus_;
  std::optional<int> modal_result_;
  bool modal_ = false;
  bool full_screen_ = false;
};

}  // namespace torvi::platform
