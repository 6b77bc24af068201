/*
 * Downloads URLs into files and tells listeners how each transfer goes. The manager owns the
 * items, and an item has a Receiver just while it is transferring. Load messages come to that
 * receiver, which moves the item to the end of its redirects and reports progress or the outcome.
 * A listener may release the item during a report, so nothing may touch the item after Report
 * returns.
 */
#include "url/transfers/transfer_manager.h"

#include <algorithm>

#include "foundation/files/folder_manager.h"
#include "foundation/messages/message_handler.h"
#include "network/http/http_response_reader.h"
#include "url/storage/url_data_storage.h"
#include "url/url_messages.h"
#include "url/url_rep.h"

namespace torvi {

/// Takes part in the load for as long as the item is transferring.
class TransferItem::Receiver final : public MessageObject {
 public:
  explicit Receiver(TransferItem& item) : item_(item) {
    handler_.SetCallBackList(this, 0, {MSG_URL_DATA_LOADED, MSG_URL_LOADING_FAILED});
  }
  // This is how a transfer leaves its load: Stop and the item's destructor merely destroy the
  // receiver.
  ~Receiver() override { item_.GetUrl().StopLoading(&handler_); }

  MessageHandler* Handler() { return &handler_; }

  void HandleCallback(MessageId, MessageParam, MessageParam) override {
    // Kept in a local because the reset below destroys this receiver, and `item_` with it.
    TransferItem& item = item_;
    const Url url = item.GetUrl().Final();
    item.url_.Set(url);
    if (url.IsLoading()) return item.Report(TransferEvent::Progress);
    // Loaded data alone do not make a success: a 404 page counts as a failure, as do data that lie
    // in another file than the item's. A URL not answered over HTTP has code 0 and passes.
    const bool complete =
        url.IsLoaded() && url.HttpResponseCode() < kHttpBadRequest && url.LocalFilePath() == item.path_;
    // Reset before the report, so that listeners find the item no longer transferring and may
    // resume it.
    item.receiver_.reset();
    item.Report(complete ? TransferEvent::Finished : TransferEvent::Failed);
  }

 private:
  TransferItem& item_;
  MessageHandler handler_;
};

TransferItem::TransferItem(const Url& url) : requested_(url), url_(url.Final()) {}

// The receiver asks the item for its URL while being destroyed, so it has to go before `url_`
// does.
TransferItem::~TransferItem() { receiver_.reset(); }

uint64_t TransferItem::BytesLoaded() const { return url_->GetContentSize(); }

Status TransferItem::Start(WideView path) {
  if (url_->IsEmpty() || path.empty()) return STATUS_BAD_ARGUMENT;
  if (IsTransferring()) return STATUS_ERROR;
  path_ = path.find_first_of(u"\\/") == path.npos ? ResolvePath(path, Folder::Download) : WideString(path);
  // Held in a local at first: if the copy to the file fails, the early return destroys it and the
  // item does not count as transferring.
  auto receiver = std::make_unique<Receiver>(*this);
  // What a generated page stands in for has yet to be fetched.
  if (url_->HasMark(UrlMark::Generated) && url_->GetServerName()) url_->Final().Unload();
  RETURN_IF_ERROR(MapPlatformErrorToStatus(url_->CopyDataToFile(path_)));
  // Messages are posted and not sent during the call, so `receiver_` is set before the first one
  // arrives. A refused load also ends in HandleCallback, which is why the result is not tested
  // here.
  url_->Load(receiver->Handler(), {}, {.policy = ReloadPolicy::UseStored});
  receiver_ = std::move(receiver);
  Report(TransferEvent::Started);
  return STATUS_OK;
}

void TransferItem::Stop() {
  if (!IsTransferring()) return;
  // Keeps the redirect target as the item's URL, from which a later Resume starts.
  url_.Set(url_->Final());
  receiver_.reset();
  Report(TransferEvent::Stopped);
}

void TransferItem::Resume() {
  if (IsTransferring() || path_.empty()) return;
  if (url_->LocalFilePath() == path_) url_->GetRep()->EnsureDataStorage().RequestResume();
  // Start takes a view and assigns `path_`, so it gets a copy and not a view of the string being
  // assigned.
  if (IsError(Start(WideString(path_)))) Report(TransferEvent::Failed);
}

void TransferItem::Report(TransferEvent event) {
  TransferManager& manager = TransferManager::Get();
  // Walks a copy of the list, since listeners may add or remove themselves or others while they
  // are called.
  for (TransferListener* listener : std::vector(manager.listeners_)) {
    // Only compares addresses, because an earlier listener may have released this item. Members
    // may be used again only after this test.
    const bool released = std::ranges::none_of(manager.items_, [this](const auto& item) { return item.get() == this; });
    if (released) return;
    if (std::ranges::count(manager.listeners_, listener)) listener->OnTransferProgress(*this, event);
  }
}

TransferManager::TransferManager() = default;

TransferManager::~TransferManager() = default;

TransferItem* TransferManager::FindTransferItem(const Url& url) const {
  for (const auto& item : items_)
    if (item->requested_ == url || item->GetUrl() == url) return item.get();
  return nullptr;
}

TransferItem& TransferManager::GetTransferItem(const Url& url) {
  if (TransferItem* existing = FindTransferItem(url)) return *existing;
  TransferItem& item = *items_.emplace_back(std::make_unique<TransferItem>(url));
  for (TransferListener* listener : std::vector(listeners_)) listener->OnTransferAdded(item);
  return item;
}

void TransferManager::ReleaseTransferItem(TransferItem& item) {
  const auto found = std::ranges::find(items_, &item, &std::unique_ptr<TransferItem>::get);
  if (found == items_.end()) return;
  // Out of the list before the listeners hear of it, so FindTransferItem no longer returns it, yet
  // alive until this function ends. Its destructor then stops a running load without a Stopped
  // report.
  const std::unique_ptr<TransferItem> released = std::move(*found);
  items_.erase(found);
  for (TransferListener* listener : std::vector(listeners_)) listener->OnTransferRemoved(*released);
}

void TransferManager::AddListener(TransferListener& listener) { listeners_.push_back(&listener); }

void TransferManager::RemoveListener(TransferListener& listener) { std::erase(listeners_, &listener); }

}  // namespace torvi
