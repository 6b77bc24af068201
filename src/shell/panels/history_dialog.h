#pragma once

#include <cstdint>
#include <vector>

#include "embedding/api/stores.h"
#include "shell/framework/dialog_base.h"

namespace torvi {

namespace platform {
class Label;
class TreeView;
}  // namespace platform

/// One span of time in the history panel, and the visits in it.
struct HistoryGroup {
  enum class Span { Today, Yesterday, EarlierThisWeek, LastWeek, Older };

  Span span;
  WideString name;
  int64_t start = 0;  ///< Seconds since 1970; both ends belong to it.
  int64_t end = 0;
  std::vector<ZupoHistoryEntry> entries{};  ///< Newest first.
};

/// The visited pages, newest first under the days and weeks of their last visit. A tap opens one in the current tab.
class HistoryDialog : public DialogBase {
 public:
  static void Run();

  /// Today, yesterday, earlier this week, last week and before, by the local calendar at `now`. Each visit goes to
  /// the oldest group that holds its time; one after `now` to none.
  static std::vector<HistoryGroup> BuildGroups(int64_t now, const std::vector<ZupoHistoryEntry>& entries);

  /// The line under the tree for a visit: its address, cut to what a line of `width` pixels leaves beside the time of
  /// the visit, then that time.
  static WideString DetailsText(const ZupoHistoryEntry& entry, int width, int average_char_width);

  HistoryDialog();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int command) override;
  /// A page, which takes the whole room.
  std::optional<int> PlacedHeight(int /*width*/) const override { return 0; }
  void OnSize(const Rect& client) override;

 private:
  void FillTree();
  void ShowDetails(const ZupoHistoryEntry* entry);
  const ZupoHistoryEntry* EntryOfRow(intptr_t data) const;

  platform::TreeView& tree_;
  platform::Label& details_;
  std::vector<HistoryGroup> groups_;
};

}  // namespace torvi
