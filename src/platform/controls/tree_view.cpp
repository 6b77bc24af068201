/*
 * Flattens a tree into one list: the nodes that show are walked depth first, and each gives a list
 * item and, at the same index in `rows_`, a pointer to itself. The list reports taps as row
 * numbers, which `rows_` turns back into nodes. Those pointers lead into `nodes_`, so the rows
 * must be listed again whenever the tree is replaced or an `expanded` flag changes.
 */
#include "platform/controls/tree_view.h"

#include <algorithm>

namespace torvi::platform {
namespace {

bool IsGroup(const TreeNode& node) { return node.is_group || !node.children.empty(); }

/// Passes a copy, since the owner may replace the tree in answer.
void Notify(const std::function<void(const TreeNode&)>& callback, const TreeNode& node) {
  if (callback) callback(TreeNode(node));
}

}  // namespace

TreeView::TreeView() {
  AddChild(list_);
  list_.SetActivatesOnTap(true);
  list_.on_select = [this](size_t row) { Notify(on_select, *rows_[row]); };
  list_.on_activate = [this](size_t row) { Activate(row); };
}

void TreeView::SetGroupsToggleOnSecondTap(bool second) {
  list_.tap_activates = second ? [this](size_t row) { return row < rows_.size() && !IsGroup(*rows_[row]); }
                               : std::function<bool(size_t)>();
}

void TreeView::SetNodes(std::vector<TreeNode> nodes) {
  nodes_ = std::move(nodes);
  ListRows();
}

void TreeView::Activate(size_t row) {
  TreeNode& node = *rows_[row];
  if (!IsGroup(node)) return Notify(on_activate, node);
  // Taken before the loop below, which clears this node's own flag too.
  const bool expand = !node.expanded;
  if (single_expand_ && list_.Items()[row].indent == 0) {
    for (TreeNode& other : nodes_) other.expanded = false;
  }
  node.expanded = expand;
  ListRows();
  // Closing another group moves this one, so it is found again by address: with three leaves open
  // under row 0, the group at row 4 becomes row 1.
  list_.Select(std::ranges::find(rows_, &node) - rows_.begin());
}

void TreeView::ListRows() {
  std::vector<ListItem> items;
  rows_.clear();
  AppendRows(nodes_, 0, items);
  list_.SetItems(std::move(items));
}

void TreeView::AppendRows(std::vector<TreeNode>& nodes, int depth, std::vector<ListItem>& items) {
  for (TreeNode& node : nodes) {
    rows_.push_back(&node);
    ListItem& item = items.emplace_back(node.item);
    item.indent = depth;
    if (!IsGroup(node)) continue;
    item.bold = true;
    if (node.open_icon) {
      if (node.expanded) item.icon = node.open_icon;
    } else {
      item.mark = node.expanded ? ListItem::Mark::Expanded : ListItem::Mark::Collapsed;
    }
    if (node.expanded) AppendRows(node.children, depth + 1, items);
  }
}

}  // namespace torvi::platform
