#pragma once

#include "shell/chrome/chrome_bar.h"

namespace torvi {

class MainWindow;

/// The bar that stands in for the bottom chrome while the input panel is up. Its one button opens the main window's
/// menu, which holds the window's commands: going to an address, home, back, forward and to the top, reloading,
/// finding, the page's access keys, bookmarking and saving the page, its information, a new window, the display
/// modes and full screen, bookmarks, transfers, passwords, help, About and Exit.
class MenuBar : public ChromeBar {
 public:
  explicit MenuBar(MainWindow& main_window);

  /// F2, the right-hand soft key, opens the menu. False for another key, or while the bar is hidden.
  bool PressSoftKey(platform::VirtualKey key);

 private:
  void ShowMenu();

  MainWindow& main_window_;
  CaptionedElement& menu_;
};

/// Offers the main window's menu, and carries out what is chosen. `anchor` is on the screen.
void ShowMainMenu(MainWindow& main_window, const Rect& anchor);

}  // namespace torvi
