/*
 * Shows the downloads of a `TransferList` as rows and turns menu commands and row activation into
 * calls on that list. Rows hold no pointer to a record, just its id in `data`, and look the record
 * up again when needed. Changes flow back the other way: the list alters a record first, then
 * calls `RefreshRow` to rebuild its row, or calls `RemoveRow` shortly before it erases the record.
 */
#include "shell/panels/transfers_window.h"

#include <algorithm>
#include <optional>

#include "embedding/api/settings.h"
#include "platform/services/device_clock.h"
#include "platform/windows/theme.h"
#include "shell/framework/format_string.h"
#include "shell/framework/skin_image_set.h"
#include "shell/panels/transfer_list.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextResume = 0x2F207674;
constexpr uint32_t kTextRemoveFinished = 0xE99BFF57;
constexpr uint32_t kTextPartOfSize = 0x6C0B0009;
// Shortest gap between two drawings of running progress, shared by all rows rather than counted
// for each.
constexpr int64_t kProgressRefreshMs = 500;
// A skinned row's measures, in the screen's pixels.
constexpr int kRowHeight = 48;
constexpr int kIconLeft = 5;
constexpr int kFrameWidth = 2;

// `Started` has no picture of its own and falls to the default, the same as `Progress`.
std::string_view StateIconName(TransferState state) {
  switch (state) {
    case TransferState::Done: return "Transfer State Complete";
    case TransferState::Failed: return "Transfer State Fail";
    case TransferState::Stopped: return "Transfer State Pause";
    default: return "Transfer State Progress";
  }
}

bool IsRunning(TransferState state) { return state == TransferState::Started || state == TransferState::Progress; }

/// When a row of any transfers window was last drawn for a report; the first report starts the count.
std::optional<int64_t> last_refresh_ms;

}  // namespace

TransfersWindow::Rows::Rows()
    : full_(LoadSkinBitmap("Progress Full Skin")), loaded_(LoadSkinBitmap("Progress Empty Skin")) {}

void TransfersWindow::Rows::PaintRow(const platform::DeviceContext& context, const Rect& row,
                                     const platform::ListItem& item) {
  // A skin without the pictures gets the plain row with its bar.
  if (!full_ || !loaded_) return ListView::PaintRow(context, row, item);
  // The full picture is the background, and the loaded one covers its left part: at progress 0.25
  // a row 240 wide gets 60 pixels. An unknown size counts as 0, and the clamp keeps a transfer
  // that outgrew its announced size inside the row.
  context.DrawPicture(full_, row);
  const int loaded = static_cast<int>(std::clamp(item.progress.value_or(0.0f), 0.0f, 1.0f) * row.width);
  context.DrawPicture(loaded_, {row.x, row.y + 1, loaded, row.height - 1});
  const Size icon = item.icon.GetSize();
  context.DrawPicture(item.icon,
                      Rect{row.x + kIconLeft, row.y + row.height / 2 - icon.height / 2, icon.width, icon.height});
  // Compares addresses, so `item` has to be the list's own element; a copy would never get the
  // frame.
  if (&item == SelectedItem()) {
    constexpr platform::Color kFrame = platform::Color::Rgb(0xC00000);
    const int side = kFrameWidth;
    context.Fill({row.x, row.y, row.width, side}, kFrame);
    context.Fill({row.x, row.y, side, row.height}, kFrame);
    context.Fill({row.Right() - side, row.y, side, row.height}, kFrame);
    context.Fill({row.x, row.Bottom() - side, row.width, side}, kFrame);
  }
  context.DrawText(item.text, row,
                   {platform::theme::BodyFont(), platform::theme::kChromeText, platform::TextAlign::Center});
}

TransfersWindow::TransfersWindow(TransferList& list)
    : DialogBase(Style::Page, kTextDownloads), list_(list), rows_(AddFilling<Rows>()) {
  AddSoftKeys({kCommandMenu, kCommandClose});
  rows_.on_activate = [this](size_t row) { ActivateRow(row); };
}

bool TransfersWindow::OnInitDialog() {
  ListRecords();
  return true;
}

// Rebuilds every row from the records. The selection is read first because the rows are then
// replaced, and it is restored by position, not by record. Without `keep_selection` the last row
// is selected, which is the download added most recently.
void TransfersWindow::ListRecords(bool keep_selection) {
  const std::optional<size_t> selection = rows_.Selection();
  std::vector<platform::ListItem> items;
  for (const auto& record : list_.Records()) items.push_back(RowFor(*record));
  rows_.SetItems(std::move(items));
  if (keep_selection) return rows_.Select(selection);
  if (!rows_.Items().empty()) rows_.Select(rows_.Items().size() - 1);
}

platform::ListItem TransfersWindow::RowFor(const TransferRecord& record) const {
  const bool done = record.State() == TransferState::Done;
  const int64_t total = record.GetTarget().total_bytes;
  // A finished download shows the larger figure: with a total of 5000 and a last report of 4000 it
  // reads 5000, and with an unknown total (0) it reads the bytes loaded.
  const int64_t loaded = done ? std::max(total, record.LoadedBytes()) : record.LoadedBytes();
  return {.text = record.DisplayName(),
          .detail = total > 0 && !done
                        ? FormatLocalizedString(kTextPartOfSize, {FormatByteSize(loaded), FormatByteSize(total)})
                        : FormatByteSize(loaded),
          .icon = LoadSkinBitmap(StateIconName(record.State())),
          .data = record.Id(),
          .progress = done ? std::optional(1.0f) : record.Progress(),
          .height = rows_.IsSkinned() ? kRowHeight : 0};
}

// The index holds until rows are next added or removed, so look it up afresh each time.
std::optional<size_t> TransfersWindow::RowOf(int record_id) const {
  const auto& items = rows_.Items();
  const auto found = std::ranges::find(items, record_id, &platform::ListItem::data);
  if (found == items.end()) return std::nullopt;
  return found - items.begin();
}

void TransfersWindow::RefreshRow(int record_id) {
  const TransferRecord* record = list_.FindById(record_id);
  const std::optional<size_t> row = RowOf(record_id);
  if (!record || !row) return;
  const int64_t now = platform::GetClock().TickMs();
  // The first report is measured against itself, a gap of 0, so if it is a progress report it is
  // held back too.
  if (!last_refresh_ms) last_refresh_ms = now;
  // Progress held back is not drawn later: the next report that comes through draws the row as it then stands.
  if (record->State() == TransferState::Progress && now - *last_refresh_ms < kProgressRefreshMs) return;
  // With a last drawing at 1000, progress at 1300 is skipped and progress at 1500 is drawn. Other
  // states pass at once, and they also restart the wait for every row.
  last_refresh_ms = now;
  rows_.SetItem(*row, RowFor(*record));
}

void TransfersWindow::RemoveRow(int record_id) {
  if (const std::optional<size_t> row = RowOf(record_id)) rows_.RemoveItem(*row);
}

// Null when nothing is selected or the record has gone. The pointer is good until the list removes
// that record.
TransferRecord* TransfersWindow::SelectedRecord() const {
  const platform::ListItem* item = rows_.SelectedItem();
  return item ? list_.FindById(static_cast<int>(item->data)) : nullptr;
}

void TransfersWindow::RemoveFinished() {
  // Collected first, because `Remove` erases from the very vector this loop walks. The pointers
  // stay good meanwhile, since the vector holds each record through its own `unique_ptr`.
  std::vector<TransferRecord*> finished;
  for (const auto& record : list_.Records()) {
    if (record->State() == TransferState::Done) finished.push_back(record.get());
  }
  for (TransferRecord* record : finished) list_.Remove(*record);
}

// `row` must be a valid index into the items. Activating a download that is not done does nothing.
void TransfersWindow::ActivateRow(size_t row) {
  const TransferRecord* record = list_.FindById(static_cast<int>(rows_.Items()[row].data));
  if (record && record->State() == TransferState::Done) OpenTransferFile(*record);
}

std::vector<platform::MenuEntry> TransfersWindow::GetMenuItems() {
  const TransferRecord* record = SelectedRecord();
  if (!record) return {};
  std::vector<platform::MenuEntry> items;
  if (IsRunning(record->State()))
    items.push_back({kCommandStop, GetLocalizedString(kTextStop), LoadSkinBitmap("Stop Transfer Enable")});
  const bool can_resume = record->State() == TransferState::Failed || record->State() == TransferState::Stopped;
  if (can_resume && !ZupoGetSetting(ZupoSetting::NoResumeDownload))
    items.push_back({kCommandResume, GetLocalizedString(kTextResume), LoadSkinBitmap("Resume Enable")});
  // Offered for a selected record in whatever state, since it acts on the whole list and not on
  // the selection.
  items.push_back(
      {kCommandRemoveFinished, GetLocalizedString(kTextRemoveFinished), LoadSkinBitmap("DeleteSub Enable")});
  return items;
}

bool TransfersWindow::OnCommand(int command) {
  // Looked up anew, and its state tested again below, because a transfer can end between the
  // building of the menu and the choice made from it.
  TransferRecord* const record = SelectedRecord();
  switch (command) {
    case kCommandOk:
    case kCommandCancel:
    case kCommandClose: return true;
    case kCommandStop:
      if (record && IsRunning(record->State())) list_.Stop(*record);
      return false;
    case kCommandResume:
      if (record && !IsRunning(record->State()) && record->State() != TransferState::Done) list_.Resume(*record);
      return false;
    case kCommandRemoveFinished: RemoveFinished(); return false;
    default: return false;
  }
}

// The list gives up its pointer here but defers the deletion to a posted task, so this object
// outlives the call.
void TransfersWindow::OnClosed(int) { list_.OnWindowClosed(); }

}  // namespace torvi
