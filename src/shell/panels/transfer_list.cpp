#include "shell/panels/transfer_list.h"

#include <algorithm>
#include <filesystem>

#include "embedding/api/network.h"
#include "embedding/api/settings.h"
#include "embedding/api/windows.h"
#include "platform/controls/notification.h"
#include "platform/files/device.h"
#include "platform/files/file_system.h"
#include "platform/services/programs.h"
#include "platform/windows/window_manager.h"
#include "shell/dialogs/message_dialogs.h"
#include "shell/files/paths.h"
#include "shell/framework/localized_string.h"
#include "shell/panels/download_dialog.h"
#include "shell/panels/transfers_window.h"
#include "shell/string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextNoRoomForDownload = 0x6089344F;
constexpr uint32_t kTextDownloadDone = 0x45E0CFA5;

constexpr std::string_view kProtectedTypes[] = {"application/vnd.oma.drm.message", "application/vnd.oma.drm.content"};
constexpr WideView kTemporaryPrefix = u"NEW.tmp";

bool IsOmaDrmType(std::string_view content_type) { return std::ranges::count(kProtectedTypes, content_type) > 0; }

/// The nearest folder that is there of those that will hold `path`, as the host knows it.
std::string HostFolderOf(WideView path) {
  std::filesystem::path folder = platform::ToHostPath(ToUtf8(path));
  do {
    folder = folder.parent_path();
  } while (!platform::StatHostPath(folder) && folder.has_relative_path());
  return folder;
}

/// A fresh file name in the temporary folder.
WideString TemporaryPath() {
  const WideString folder = ZupoGetFolderPath(ZupoFolder::Temporary);
  if (folder.empty()) return {};
  return MakeUniqueFileName(CombinePath(folder, kTemporaryPrefix));
}

}  // namespace

TransferRecord::TransferRecord(int id, Target target, ZupoTransfer handle)
    : id_(id), target_(std::move(target)), handle_(handle) {}

WideString TransferRecord::DisplayName() const {
  return WideString(FileNameOf(IsDrm() ? target_.display_path : target_.target_path));
}

std::optional<float> TransferRecord::Progress() const {
  if (target_.total_bytes <= 0) return std::nullopt;
  return static_cast<float>(static_cast<double>(loaded_bytes_) / static_cast<double>(target_.total_bytes));
}

bool TransferRecord::OnUpdate(int64_t bytes, TransferState state) {
  const bool finishes = state_ == TransferState::Progress && state == TransferState::Done;
  loaded_bytes_ = bytes;
  state_ = state;
  return finishes;
}

TransferList::TransferList() = default;

// The window goes first, since its rows name the records.
TransferList::~TransferList() { window_.reset(); }

void TransferList::HandleEvent(const ZupoEvent& event) {
  switch (event.code) {
    case ZUPO_EVENT_DOWNLOAD_REQUEST: return OnDownloadRequest(event.Get<ZupoDownloadRequest>(), event.window);
    case ZUPO_EVENT_TRANSFER_STATE: return OnUpdate(event.Get<ZupoTransferUpdate>());
    default: return;
  }
}

void TransferList::ShowWindow() {
  if (!window_) window_ = std::make_unique<TransfersWindow>(*this);
  if (window_->IsOpen()) window_->ListRecords();
  window_->Open();
}

void TransferList::OnWindowClosed() {
  // Its close request is still running: the window goes once the loop has come back.
  std::shared_ptr<TransfersWindow> closed(std::move(window_));
  platform::WindowManager::Get().Post([closed] {});
}

TransferRecord* TransferList::FindByAddress(WideView address) const {
  const auto found =
      std::ranges::find_if(records_, [&](const auto& each) { return each->GetTarget().address == address; });
  return found != records_.end() ? found->get() : nullptr;
}

TransferRecord* TransferList::FindByHandle(ZupoTransfer handle) const {
  const auto found = std::ranges::find(records_, handle, &TransferRecord::Handle);
  return found != records_.end() ? found->get() : nullptr;
}

TransferRecord* TransferList::FindById(int id) const {
  const auto found = std::ranges::find(records_, id, &TransferRecord::Id);
  return found != records_.end() ? found->get() : nullptr;
}

void TransferList::OnDownloadRequest(const ZupoDownloadRequest& request, ZupoWindow source) {
  const WideString content_type = FromUtf8(request.content_type);
  // Without a name or a type there is nothing to offer, and the tab would wait for ever.
  if (request.suggested_name.empty() || content_type.empty()) {
    ZupoWindowStopLoading(source);
    return ZupoUrlUnload(request.address);
  }
  if (TransferRecord* earlier = FindByAddress(request.address)) {
    // The address is being fetched already, or can be resumed in the transfers window: the tab need not wait.
    if (earlier->State() != TransferState::Done) return ZupoWindowStopLoading(source);
    Remove(*earlier);
  }
  TransferRecord::Target target{
      .address = request.address, .content_type = content_type, .total_bytes = std::max(request.size, 0)};
  if (IsOmaDrmType(request.content_type)) {
    target.target_path = TemporaryPath();
    target.display_path = SafeFileName(request.suggested_name, u"download");
    if (target.target_path.empty()) return ZupoWindowStopLoading(source);
    Start(std::move(target), source);
    return;
  }
  const DownloadDialog::Choice choice = DownloadDialog::Run(request, source);
  if (choice.command == DownloadDialog::Command::Cancel) return;
  target.target_path = choice.path;
  target.open_when_done = choice.command == DownloadDialog::Command::Open;
  Start(std::move(target), source);
  ZupoWindowStopLoading(source);
}

TransferRecord* TransferList::Start(TransferRecord::Target target, ZupoWindow source) {
  ZupoTransfer handle = ZupoTransfer::None;
  if (HasEnoughSpace(target.target_path, target.total_bytes))
    handle = ZupoTransferCreate(target.address, target.target_path);
  if (handle == ZupoTransfer::None) {
    ZupoWindowStop(source);
    ZupoUrlUnload(target.address);
    return nullptr;
  }
  // The engine may hand back a transfer that the list knows already.
  if (TransferRecord* known = FindByHandle(handle)) return known;
  TransferRecord& record =
      *records_.emplace_back(std::make_unique<TransferRecord>(++last_id_, std::move(target), handle));
  ShowWindow();
  return &record;
}

void TransferList::OnUpdate(const ZupoTransferUpdate& update) {
  TransferRecord* const record = FindByHandle(update.transfer);
  if (!record) return;
  const int id = record->Id();
  if (record->OnUpdate(update.bytes, static_cast<TransferState>(update.state))) OnCompleted(*record);
  if (window_) window_->RefreshRow(id);
}

void TransferList::OnCompleted(const TransferRecord& record) {
  const TransferRecord::Target& target = record.GetTarget();
  if (record.IsDrm())
    return ZupoHandOffContent(target.target_path, target.display_path, ToUtf8(target.content_type),
                              target.open_when_done);
  if (target.open_when_done) return OpenTransferFile(record);
  if (!window_ && ZupoGetSetting(ZupoSetting::NotifyAboutDoneDownload))
    platform::WindowManager::Get().ShowNotification({GetLocalizedString(kTextDownloadDone), record.DisplayName(), {}});
}

void TransferList::Stop(TransferRecord& record) {
  ZupoTransferStop(record.Handle());
  record.OnUpdate(record.LoadedBytes(), TransferState::Stopped);
  if (window_) window_->RefreshRow(record.Id(), /*at_once=*/true);
}

void TransferList::Resume(TransferRecord& record) {
  ZupoTransferResume(record.Handle());
  record.OnUpdate(record.LoadedBytes(), TransferState::Progress);
  if (window_) window_->RefreshRow(record.Id(), /*at_once=*/true);
}

void TransferList::Remove(TransferRecord& record) {
  ZupoTransferRemove(record.Handle());
  const int id = record.Id();
  if (window_) window_->RemoveRow(id);
  std::erase_if(records_, [&](const auto& each) { return each->Id() == id; });
}

bool HasEnoughSpace(WideView path, int64_t size) {
  const uint64_t free_bytes = platform::FreeDiskSpace(HostFolderOf(path));
  if (static_cast<uint64_t>(std::max<int64_t>(size, 0)) < free_bytes) return true;
  MessageDialog::Run(GetLocalizedString(kTextProductName), GetLocalizedString(kTextNoRoomForDownload));
  return false;
}

void OpenTransferFile(const TransferRecord& record) {
  // A program that cannot be started leaves the file where it is, which the transfers window shows.
  IgnoreStatus(platform::OpenDocument(ToUtf8(record.GetTarget().target_path)));
}

}  // namespace torvi
