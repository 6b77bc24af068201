#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "url/url.h"

namespace torvi {

class TransferItem;

enum class TransferEvent : uint8_t { Started, Finished, Progress, Failed, Stopped };

/// Hears of every transfer. It may release an item from within a report.
class TransferListener {
 public:
  virtual ~TransferListener() = default;
  virtual void OnTransferAdded(TransferItem&) {}
  virtual void OnTransferProgress(TransferItem& item, TransferEvent event) = 0;
  virtual void OnTransferRemoved(TransferItem&) {}
};

/// One download of a URL into a file.
class TransferItem {
 public:
  explicit TransferItem(const Url& url);
  ~TransferItem();

  const Url& GetUrl() const { return url_.Get(); }
  const WideString& FilePath() const { return path_; }
  bool IsTransferring() const { return receiver_ != nullptr; }
  uint64_t BytesLoaded() const;

  /// Takes over what is loaded or loading already, else starts a load. A bare file name lies in the download folder.
  Status Start(WideView path);
  void Stop();
  /// Goes on where the transfer ended when the server allows it, else from the start.
  void Resume();

 private:
  friend class TransferManager;
  class Receiver;

  void Report(TransferEvent event);

  const Url requested_;
  /// Where its redirects have led.
  UrlInUse url_;
  WideString path_;
  std::unique_ptr<Receiver> receiver_;
};

/// The downloads of this session.
class TransferManager : public Singleton<TransferManager> {
 public:
  TransferManager();
  ~TransferManager();

  const std::vector<std::unique_ptr<TransferItem>>& Items() const { return items_; }
  TransferItem* FindTransferItem(const Url& url) const;
  /// The item of the URL, made when there is none.
  TransferItem& GetTransferItem(const Url& url);
  /// Stops and deletes the item; its file stays.
  void ReleaseTransferItem(TransferItem& item);

  void AddListener(TransferListener& listener);
  void RemoveListener(TransferListener& listener);

 private:
  friend class TransferItem;

  std::vector<std::unique_ptr<TransferItem>> items_;
  std::vector<TransferListener*> listeners_;
};

}  // namespace torvi
