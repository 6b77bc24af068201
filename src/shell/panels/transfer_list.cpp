#include "shell/panels/transfer_list.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <span>
#include <string>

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
#include "shell/framework/format_string.h"
#include "shell/framework/localized_string.h"
#include "shell/panels/download_dialog.h"
#include "shell/panels/transfers_window.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextNoRoomForDownload = 0x6089344F;
constexpr uint32_t kTextDownloadDone = 0x45E0CFA5;
constexpr uint32_t kTextNoProgramForFile = 0x6C0B000A;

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

constexpr std::string_view kRecordsHeader = "Torvi9 downloads 1";
constexpr char kFieldSeparator = '\t';
/// State, loaded bytes, total bytes, content type, address, target path, display path.
constexpr size_t kRecordFields = 7;

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t end = line.find(kFieldSeparator);
    fields.push_back(line.substr(0, end));
    if (end == line.npos) return fields;
    line.remove_prefix(end + 1);
  }
}

std::optional<int64_t> ParseCount(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

/// What a run that has ended leaves of a download: one that was still going has stopped.
std::optional<TransferState> KeptState(std::string_view text) {
  const std::optional<int64_t> code = ParseCount(text);
  if (!code || *code > static_cast<int64_t>(TransferState::Stopped)) return std::nullopt;
  const auto state = static_cast<TransferState>(*code);
  return state == TransferState::Done || state == TransferState::Failed ? state : TransferState::Stopped;
}

/// A download as the records file keeps it.
struct KeptRecord {
  TransferState state;
  int64_t loaded_bytes;
  TransferRecord::Target target;
};

/// Nothing for a line that is damaged or names no file of the device.
std::optional<KeptRecord> ParseRecord(std::string_view line) {
  const std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() != kRecordFields) return std::nullopt;
  const std::optional<TransferState> state = KeptState(fields[0]);
  const std::optional<int64_t> loaded = ParseCount(fields[1]);
  const std::optional<int64_t> total = ParseCount(fields[2]);
  TransferRecord::Target target{.address = FromUtf8(fields[4]),
                                .target_path = FromUtf8(fields[5]),
                                .content_type = FromUtf8(fields[3]),
                                .display_path = FromUtf8(fields[6])};
  if (!state || !loaded || !total || target.address.empty() || !target.target_path.starts_with(u'\\'))
    return std::nullopt;
  target.total_bytes = *total;
  return KeptRecord{*state, *loaded, std::move(target)};
}

/// Takes the text up to the next line break off the front of `rest`.
std::string_view TakeLine(std::string_view& rest) {
  const size_t end = std::min(rest.find('\n'), rest.size());
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(std::min(end + 1, rest.size()));
  return line;
}

std::string ReadHostText(const std::string& path) {
  constexpr uint64_t kLongestRecords = 4 << 20;
  platform::File file;
  if (IsError(file.Open(path, {.read = true})) || file.Length() > kLongestRecords) return {};
  std::string text(file.Length(), '\0');
  size_t count = 0;
  if (IsError(file.Read(std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()), count))) return {};
  text.resize(count);
  return text;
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

TransferList::TransferList(WideView records_file) : records_file_(records_file) { LoadRecords(); }

void TransferList::LoadRecords() {
  if (records_file_.empty()) return;
  const std::string text = ReadHostText(platform::ToHostPath(ToUtf8(records_file_)));
  std::string_view rest = text;
  if (TakeLine(rest) != kRecordsHeader) return;
  while (!rest.empty()) {
    std::optional<KeptRecord> kept = ParseRecord(TakeLine(rest));
    if (!kept) continue;
    auto& record = *records_.emplace_back(
        std::make_unique<TransferRecord>(++last_id_, std::move(kept->target), ZupoTransfer::None));
    // What was fetched of an unfinished file is what the file holds now.
    const auto on_disk = platform::StatHostPath(platform::ToHostPath(ToUtf8(record.GetTarget().target_path)));
    const bool use_kept = kept->state == TransferState::Done || !on_disk;
    record.OnUpdate(use_kept ? kept->loaded_bytes : static_cast<int64_t>(on_disk->length), kept->state);
  }
}

void TransferList::SaveRecords() const {
  if (records_file_.empty()) return;
  std::string text = std::string(kRecordsHeader) + "\n";
  for (const auto& record : records_) {
    const TransferRecord::Target& target = record->GetTarget();
    const std::string fields[] = {ToUtf8(target.content_type), ToUtf8(target.address), ToUtf8(target.target_path),
                                  ToUtf8(target.display_path)};
    // A field that would part the line is kept from the file rather than corrupting it.
    if (std::ranges::any_of(fields, [](const std::string& field) { return field.find_first_of("\t\n") != field.npos; }))
      continue;
    text += std::to_string(static_cast<int>(record->State())) + kFieldSeparator +
            std::to_string(record->LoadedBytes()) + kFieldSeparator + std::to_string(target.total_bytes);
    for (const std::string& field : fields) text += kFieldSeparator + field;
    text += '\n';
  }
  const std::string path = platform::ToHostPath(ToUtf8(records_file_));
  const std::string fresh = path + ".new";
  platform::File file;
  if (IsError(file.Open(fresh, {.write = true, .create = true, .truncate = true}))) return;
  const bool written = IsOk(file.Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
  IgnoreStatus(file.Close());
  if (written) IgnoreStatus(platform::ReplaceHostFile(fresh, path));
}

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
  if (handle == ZupoTransfer::None) return nullptr;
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
    // Content that the DRM agent holds already goes on into the agent's file: fetching it anywhere else would take
    // the rest of the data away from the agent.
    target.target_path = request.folder.empty() ? TemporaryPath() : request.folder;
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
  SaveRecords();
  ShowWindow();
  return &record;
}

void TransferList::OnUpdate(const ZupoTransferUpdate& update) {
  TransferRecord* const record = FindByHandle(update.transfer);
  if (!record) return;
  const int id = record->Id();
  const auto state = static_cast<TransferState>(update.state);
  const bool ends = state != record->State() && state != TransferState::Progress;
  if (record->OnUpdate(update.bytes, state)) OnCompleted(*record);
  // The record may be gone: opening the file can run a dialog.
  if (ends && FindById(id)) SaveRecords();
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
  SaveRecords();
  if (window_) window_->RefreshRow(record.Id());
}

void TransferList::Resume(TransferRecord& record) {
  if (record.Handle() == ZupoTransfer::None) {
    // Kept from an earlier run: the engine starts the file afresh.
    record.SetHandle(ZupoTransferCreate(record.GetTarget().address, record.GetTarget().target_path));
    if (record.Handle() == ZupoTransfer::None) return;
    record.OnUpdate(0, TransferState::Progress);
  } else {
    ZupoTransferResume(record.Handle());
    record.OnUpdate(record.LoadedBytes(), TransferState::Progress);
  }
  if (window_) window_->RefreshRow(record.Id());
}

void TransferList::Remove(TransferRecord& record) {
  if (record.Handle() != ZupoTransfer::None) ZupoTransferRemove(record.Handle());
  const int id = record.Id();
  if (window_) window_->RemoveRow(id);
  std::erase_if(records_, [&](const auto& each) { return each->Id() == id; });
  SaveRecords();
}

bool HasEnoughSpace(WideView path, int64_t size) {
  const uint64_t free_bytes = platform::FreeDiskSpace(HostFolderOf(path));
  if (static_cast<uint64_t>(std::max<int64_t>(size, 0)) < free_bytes) return true;
  MessageDialog::Run(GetLocalizedString(kTextProductName), GetLocalizedString(kTextNoRoomForDownload));
  return false;
}

void OpenTransferFile(const TransferRecord& record) {
  // The file that the engine wrote: a protected download's display path is a bare name for the device's store, which
  // names no file here.
  const WideView path = record.GetTarget().target_path;
  if (IsOk(platform::OpenDocument(ToUtf8(path)))) return;
  // Opening was the user's own request, so it is not left to fail unseen; the file stays where it is.
  const WideView name = FileNameOf(path);
  WideView folder = path.substr(0, path.size() - name.size());
  if (folder.size() > 1) folder.remove_suffix(1);  // its separator
  MessageDialog::Run(GetLocalizedString(kTextProductName),
                     FormatLocalizedString(kTextNoProgramForFile, {name, folder}));
}

}  // namespace torvi
