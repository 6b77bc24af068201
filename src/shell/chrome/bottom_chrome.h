#pragma once

#include <cstddef>

#include "shell/framework/table_layout.h"

namespace torvi {

class MainWindow;

/// The bar under the page. The main window gives it the height that it prefers, and in full screen lays it over the
/// page's bottom right corner at the width that it prefers.
class BottomChrome : public TableLayout {
 public:
  enum class Face {
    Normal,
    FullScreen,  ///< Only the button that brings the bars back.
    Settings,    ///< OK and Cancel.
    PageInfo,    ///< OK.
  };

  explicit BottomChrome(MainWindow& main_window);
  ~BottomChrome() override;

  void SetFace(Face face);
  void SetBackEnabled(bool enabled);
  void SetTabCount(size_t count);
};

}  // namespace torvi
