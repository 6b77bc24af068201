#pragma once

#include <vector>

#include "platform/controls/scroll_view.h"

namespace torvi::platform {

/// The body of a dialog: a column of rows that lays itself out for any size, and scrolls when it must. Hidden controls
/// take no room.
class DialogForm : public ScrollView {
 public:
  /// All of these are children of the form.
  struct Row {
    Window* control = nullptr;
    Window* label = nullptr;   ///< Left of the control where there is room, otherwise over it.
    Window* beside = nullptr;  ///< Right of the control, at its preferred width.
    bool fills = false;        ///< Takes the height that the other rows leave.
  };

  void AddRow(const Row& row);
  void SetBesideLastRow(Window& beside) { rows_.back().beside = &beside; }
  /// Lets filling rows reach the edges.
  void SetEdgeToEdge(bool edge_to_edge) { edge_to_edge_ = edge_to_edge; }

  int PreferredHeight(int width) const override;

 protected:
  void OnLayout() override;
  void OnScrolled() override;
  void OnFocusWithin(Window& descendant) override;

 private:
  struct Arrangement;
  Arrangement Arrange(int width, int fill_height) const;
  void Place(const Arrangement& arrangement);
  int ArrangeRow(const Row& row, Rect area, int label_width, Arrangement& arrangement) const;
  int LabelColumnWidth(int width) const;
  void RevealFocus();

  std::vector<Row> rows_;
  bool edge_to_edge_ = false;
  int fill_height_ = 0;
  Size laid_out_size_;
};

}  // namespace torvi::platform
