/*
 * Starts downloads and links the engine's transfer items to the handles that the user interface
 * knows. The manager calls back about every item, and only those with an entry are reported.
 * Start() learns which item it got from the Started callback, through last_started_, so that
 * callback must come before StartItem() returns.
 */
#include "embedding/services/transfer_table.h"

#include "browsing/document_manager.h"
#include "browsing/navigation/document_tree_iterator.h"
#include "embedding/tabs/window_entry.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// Whether a frame of the tab holds a load of the address that it has offered to the user.
bool HasOfferedLoad(ZupoWindowEntry& tab, const Url& url) {
  // Frames without a document are visited too, as the load may be one that never became a
  // document.
  for (auto each = DocumentTreeIterator(tab.GetTab()).IncludeStart().IncludeEmptyFrames(); each.Next();) {
    const DocumentManager& frame = *each.GetManager();
    if (frame.GetLoadState() == LoadState::GivenToUi && frame.GetLoadingUrl().UniName() == url.UniName()) return true;
  }
  return false;
}

Status StartItem(WideView address, WideView path) {
  const Url url = UrlApi::GetUrl(address);
  if (url.IsEmpty()) return STATUS_BAD_ARGUMENT;
  const auto& tabs = ZupoInstance::Get().Windows();
  // A load already offered in a tab is taken over through that tab's commander instead of being
  // requested a second time.
  if (ZupoWindowEntry* tab = tabs.FindIf([&](ZupoWindowEntry& each) { return HasOfferedLoad(each, url); }))
    return tab->Commander().StartTransfer(address, path);
  TransferManager& manager = TransferManager::Get();
  // Asked before GetTransferItem(), so that a failed start releases only an item that was made
  // here and not one that was there before.
  const bool is_new = !manager.FindTransferItem(url);
  TransferItem& item = manager.GetTransferItem(url);
  const Status status = item.Start(path);
  if (IsError(status) && is_new) manager.ReleaseTransferItem(item);
  return status;
}

}  // namespace

ZupoTransfer TransferTable::Start(WideView address, WideView path, bool report_data) {
  last_started_ = nullptr;
  // Cleared above, so an item seen here was started by this very call.
  if (IsError(StartItem(address, path)) || !last_started_) return ZupoTransfer::None;
  // One item has one entry: starting it again gives the old handle and keeps the old report_data.
  if (const Entry* known = EntryOf(*last_started_)) return known->handle;
  const auto handle = NewHandle<ZupoTransfer>();
  entries_.Add(handle, std::make_unique<Entry>(handle, *last_started_, report_data));
  // The first Started callback found no entry and reported nothing, so it is repeated now that the
  // handle exists.
  OnTransferProgress(*last_started_, TransferEvent::Started);
  return handle;
}

TransferItem* TransferTable::Find(ZupoTransfer transfer) const {
  Entry* const entry = entries_.Find(transfer);
  return entry ? &entry->item : nullptr;
}

void TransferTable::Stop(ZupoTransfer transfer) {
  TransferItem* const item = Find(transfer);
  if (!item) return;
  // OnTransferProgress() leaves this item out while Stop() runs.
  being_stopped_ = item;
  item->Stop();
  being_stopped_ = nullptr;
}

TransferTable::Entry* TransferTable::EntryOf(const TransferItem& item) const {
  return entries_.FindIf([&](const Entry& entry) { return &entry.item == &item; });
}

void TransferTable::OnTransferProgress(TransferItem& item, TransferEvent event) {
  using enum ZupoTransferState;
  if (event == TransferEvent::Started) last_started_ = &item;
  const Entry* const entry = EntryOf(item);
  if (!entry || &item == being_stopped_) return;
  const int64_t bytes = event == TransferEvent::Started ? 0 : static_cast<int64_t>(item.BytesLoaded());
  const auto report = [&](ZupoEventCode code, ZupoTransferState state) {
    RaiseEvent(code, {}, ZupoTransferUpdate{entry->handle, bytes, state});
  };
  if (event != TransferEvent::Progress && event != TransferEvent::Finished)
    return report(ZUPO_EVENT_TRANSFER_STATE, event == TransferEvent::Started ? Started : Failed);
  // The last bytes are told before the end: a finished download of 1000 bytes with report_data
  // raises a Progress state, a data event and then Done.
  report(ZUPO_EVENT_TRANSFER_STATE, Progress);
  if (entry->report_data && bytes > 0) report(ZUPO_EVENT_TRANSFER_DATA, Progress);
  if (event == TransferEvent::Finished) report(ZUPO_EVENT_TRANSFER_STATE, Done);
}

void TransferTable::OnTransferRemoved(TransferItem& item) {
  // The entry holds a reference to the item, so it has to go when the item does.
  if (const Entry* entry = EntryOf(item)) entries_.Take(entry->handle);
}

}  // namespace torvi
