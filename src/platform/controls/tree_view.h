#pragma once

#include <functional>
#include <vector>

#include "platform/controls/list_view.h"

namespace torvi::platform {

/// A row of a tree, with those under it.
struct TreeNode {
  ListItem item;
  std::vector<TreeNode> children;
  bool is_group = false;  ///< Makes a group of a node even when it has no children.
  bool expanded = false;
  /// A group with one shows it while open and its item's icon while closed, and those two icons then stand for the
  /// open and closed mark at the row's edge.
  Picture open_icon{};
};

/// Groups that open and close with a tap, and the leaves in them.
class TreeView : public Window {
 public:
  TreeView();

  void SetNodes(std::vector<TreeNode> nodes);
  /// Opening a group then closes the others.
  void SetSingleExpand(bool single) { single_expand_ = single; }
  /// A tap on a group then only selects it, and a tap on the selected group opens or closes it; a leaf still opens
  /// at the first tap.
  void SetGroupsToggleOnSecondTap(bool second);
  /// The rows that show: for the focus, the empty text and how taps activate.
  ListView& List() { return list_; }

  int PreferredHeight(int width) const override { return list_.PreferredHeight(width); }

  std::function<void(const TreeNode&)> on_select;
  /// For leaves only.
  std::function<void(const TreeNode&)> on_activate;

 protected:
  void OnLayout() override { list_.SetBounds(ClientRect()); }

 private:
  void Activate(size_t row);
  void ListRows();
  void AppendRows(std::vector<TreeNode>& nodes, int depth, std::vector<ListItem>& items);

  ListView list_;
  std::vector<TreeNode> nodes_;
  std::vector<TreeNode*> rows_;
  bool single_expand_ = false;
};

}  // namespace torvi::platform
