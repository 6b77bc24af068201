#pragma once

#include <utility>

#include "url/transfers/transfer_manager.h"

namespace torvi {

/// Stops a transfer once, as soon as some of it has come, and keeps the last event it heard.
struct StopOnceListener : TransferListener {
  void OnTransferProgress(TransferItem& item, TransferEvent event) override {
    last = event;
    if (event == TransferEvent::Progress && item.BytesLoaded() > 0 && !std::exchange(stopped, true)) item.Stop();
  }
  TransferEvent last = TransferEvent::Started;
  bool stopped = false;
};

}  // namespace torvi
