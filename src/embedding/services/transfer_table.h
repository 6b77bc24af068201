#pragma once

#include "embedding/api/types.h"
#include "embedding/core/handle_table.h"
#include "url/transfers/transfer_manager.h"

namespace torvi {

/// The downloads that the user interface has started, whose progress it turns into events.
class TransferTable final : private TransferListener {
 public:
  TransferTable() { TransferManager::Get().AddListener(*this); }
  ~TransferTable() override { TransferManager::Get().RemoveListener(*this); }

  /// None when the download does not start.
  ZupoTransfer Start(WideView address, WideView path, bool report_data);
  TransferItem* Find(ZupoTransfer transfer) const;
  /// The user interface knows of its own stop, so this one is not reported.
  void Stop(ZupoTransfer transfer);

 private:
  struct Entry {
    ZupoTransfer handle;
    TransferItem& item;
    bool report_data;
  };

  Entry* EntryOf(const TransferItem& item) const;
  void OnTransferProgress(TransferItem& item, TransferEvent event) override;
  void OnTransferRemoved(TransferItem& item) override;

  HandleTable<ZupoTransfer, Entry> entries_;
  TransferItem* last_started_ = nullptr;
  const TransferItem* being_stopped_ = nullptr;
};

}  // namespace torvi
