#pragma once

#include "foundation/strings/wide_string.h"
#include "shell/framework/table_layout.h"

namespace torvi {

class MainWindow;

/// The bar over the page, with the address field and, while that has the focus, the search bar. The main window gives
/// it the height that it prefers.
class Toolbar : public TableLayout {
 public:
  explicit Toolbar(MainWindow& main_window);
  ~Toolbar() override;

  /// That of the current tab. What the user is typing is left alone.
  void SetAddress(WideView address);
  /// The icon file of that address has been written.
  void UpdatePageIcon();
  /// Stop in place of Reload.
  void SetLoading(bool loading);
  void ShowSecurityItem(bool shown);
  void SetCloseTabEnabled(bool enabled);
  /// Entering gives the field the focus.
  void SetFindMode(bool on);
  void FocusAddressField();
};

}  // namespace torvi
