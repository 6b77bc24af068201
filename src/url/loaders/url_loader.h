#pragma once

#include "network/protocol_comm.h"
#include "url/storage/url_data_storage.h"

namespace torvi {

/// Fetches the data of one scheme's URLs and delivers them to the storage; the top of a communication chain.
/// Load starts it, and may end the load before it returns.
class UrlLoader : public ProtocolComm {
 public:
  explicit UrlLoader(UrlDataStorage& storage) : storage_(&storage), url_(storage.GetUrl()) {}

  void Stop() override {
    storage_ = nullptr;
    ProtocolComm::Stop();
  }
  void SetProgressInformation(ProgressKind kind, uint64_t number = 0, WideView text = {}) override {
    if (storage_) storage_->SetProgress(kind, number, text);
  }
  MessageHandler* RequestingHandler() const override { return storage_ ? storage_->Handlers().First() : nullptr; }
  /// It has asked for nothing yet, since a response in parts that is on its way may bring the data.
  virtual bool IsWaitingForParts() const { return false; }

 protected:
  /// Null once the load has ended, which any delivery to the storage can bring about.
  UrlDataStorage* storage_;
  const Url url_;
};

}  // namespace torvi
