#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "embedding/api/events.h"

namespace torvi {

class TransfersWindow;

/// Where a download stands. The engine reports the first four; the user interface sets `Stopped` itself.
enum class TransferState { Started = 0, Progress = 1, Done = 2, Failed = 3, Stopped = 4 };

/// One download of this run.
class TransferRecord {
 public:
  struct Target {
    WideString address;
    WideString target_path;  ///< The device file that the engine writes.
    WideString content_type;
    int64_t total_bytes = 0;  ///< 0 when unknown.
    bool open_when_done = false;
    /// Protected content goes to a temporary file; this is its name for the user and for the device's store.
    WideString display_path{};
  };

  TransferRecord(int id, Target target, ZupoTransfer handle);

  /// Stays the same while the record lives, and is never reused: rows of a list name records by it.
  int Id() const { return id_; }
  const Target& GetTarget() const { return target_; }
  ZupoTransfer Handle() const { return handle_; }
  TransferState State() const { return state_; }
  int64_t LoadedBytes() const { return loaded_bytes_; }
  bool IsDrm() const { return !target_.display_path.empty(); }
  /// The file's name without its folder.
  WideString DisplayName() const;
  /// From 0 to 1; none while the size is unknown.
  std::optional<float> Progress() const;

  /// True when this update has finished the download.
  bool OnUpdate(int64_t bytes, TransferState state);
  /// A record kept from an earlier run has no engine transfer until it is resumed.
  void SetHandle(ZupoTransfer handle) { handle_ = handle; }

 private:
  int id_;
  Target target_;
  ZupoTransfer handle_;
  TransferState state_ = TransferState::Started;
  int64_t loaded_bytes_ = 0;
};

/// The downloads, and the window that shows them. The main window owns it. What has ended or stopped is listed again
/// after a restart, so that it can be opened, resumed or removed.
class TransferList {
 public:
  /// Lists the downloads kept in `records_file`, a device path; none when it is empty.
  explicit TransferList(WideView records_file = {});
  ~TransferList();

  /// A download request or a transfer's update.
  void HandleEvent(const ZupoEvent& event);
  /// Opens the transfers window, or brings it to the front.
  void ShowWindow();
  /// Null while it is closed.
  TransfersWindow* Window() const { return window_.get(); }

  /// In the order in which they were started.
  const std::vector<std::unique_ptr<TransferRecord>>& Records() const { return records_; }
  TransferRecord* FindByAddress(WideView address) const;
  TransferRecord* FindByHandle(ZupoTransfer handle) const;
  TransferRecord* FindById(int id) const;

  /// Starts the engine's download and records it; null when there is no room for the file or the engine refuses, in
  /// which case the load of the address is ended.
  TransferRecord* Start(TransferRecord::Target target, ZupoWindow source);
  void Stop(TransferRecord& record);
  void Resume(TransferRecord& record);
  /// The engine forgets the transfer, and the record goes. The file stays.
  void Remove(TransferRecord& record);

 private:
  friend class TransfersWindow;

  void OnDownloadRequest(const ZupoDownloadRequest& request, ZupoWindow source);
  void OnUpdate(const ZupoTransferUpdate& update);
  void OnCompleted(const TransferRecord& record);
  /// The window has closed; it is deleted once its own handling of that is over.
  void OnWindowClosed();
  void LoadRecords();
  /// Keeps the records for the next run; called whenever one is added, removed, or ends.
  void SaveRecords() const;

  std::vector<std::unique_ptr<TransferRecord>> records_;
  std::unique_ptr<TransfersWindow> window_;
  int last_id_ = 0;
  WideString records_file_;
};

/// Whether there is room for a file of that size where `path` would be. Warns the user when there is not.
bool HasEnoughSpace(WideView path, int64_t size);
/// Hands a downloaded file to the program that the device has for it.
void OpenTransferFile(const TransferRecord& record);

}  // namespace torvi
