#pragma once

#include "platform/controls/list_view.h"
#include "shell/framework/dialog_base.h"

namespace torvi {

class TransferList;
class TransferRecord;

/// The downloads of this run, newest last, each a row with its progress. The user stops, resumes and opens them, and
/// removes those that are done. It stays open beside the page.
class TransfersWindow : public DialogBase {
 public:
  // The commands of its menu.
  static constexpr int kCommandStop = 1025;
  static constexpr int kCommandResume = 1026;
  static constexpr int kCommandRemoveFinished = 1027;

  explicit TransfersWindow(TransferList& list);

  /// Lists every record, and selects the newest unless told to keep the selection.
  void ListRecords(bool keep_selection = false);
  /// Progress is drawn at most twice a second over all rows, any other state at once.
  void RefreshRow(int record_id);
  void RemoveRow(int record_id);
  void RemoveFinished();
  /// The one at the selected row, if any.
  TransferRecord* SelectedRecord() const;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int command) override;
  std::vector<platform::MenuEntry> GetMenuItems() override;
  void OnClosed(int result) override;

 private:
  /// Each row is a bar of the skin's two progress pictures, with the state icon at its left and the name over it.
  class Rows : public platform::ListView {
   public:
    Rows();
    /// Without the skin's pictures a row is the list's plain one, with the room that its own content needs.
    bool IsSkinned() const { return full_ && loaded_; }

   protected:
    void PaintRow(const platform::DeviceContext& context, const Rect& row, const platform::ListItem& item) override;

   private:
    platform::Picture full_;
    platform::Picture loaded_;
  };

  std::optional<size_t> RowOf(int record_id) const;
  platform::ListItem RowFor(const TransferRecord& record) const;
  void ActivateRow(size_t row);

  TransferList& list_;
  Rows& rows_;
};

}  // namespace torvi
