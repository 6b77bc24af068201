#pragma once

#include "shell/chrome/chrome_bar.h"

namespace torvi {

class MainWindow;

/// The bar under the page. The main window gives it the height that it prefers, and in full screen lays it over the
/// page's bottom right corner at the width that it prefers.
class BottomChrome : public ChromeBar {
 public:
  enum class Face {
    Normal,
    FullScreen,  ///< Only the button that brings the bars back.
    Settings,    ///< OK and Cancel.
    PageInfo,    ///< OK.
  };

  explicit BottomChrome(MainWindow& main_window);

  void SetFace(Face face);
  /// F1 and F2 are the left and right soft keys of the faces that show them. False when the face has no such key.
  bool PressSoftKey(platform::VirtualKey key);
  void SetBackEnabled(bool enabled) { back_.SetEnabled(enabled); }
  void SetTabCount(size_t count);

 protected:
  void OnPaint(const platform::DeviceContext& context) override;

 private:
  using MenuFunction = void (*)(MainWindow&, const Rect& anchor);

  CaptionedElement& AddCommandButton(WideView name, std::string_view image, std::function<void()> on_click);
  /// The button stays pressed for as long as its menu is open.
  void ShowMenu(CaptionedElement& button, MenuFunction show);
  void LeaveFullScreen();

  MainWindow& main_window_;
  CaptionedElement& back_;
  CaptionedElement& favorites_;
  CaptionedElement& tabs_;
  CaptionedElement& home_;
  CaptionedElement& submenu_;
  CaptionedElement& launch_;
  CaptionedElement& ok_;
  CaptionedElement& cancel_;
  Face face_ = Face::Normal;
};

}  // namespace torvi
