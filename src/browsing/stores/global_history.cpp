/*
 * Keeps the list of visited addresses, files each page under its prefix row and the rest of its
 * address, and stores the list as text. Visits, records read from the file and internal pages all
 * enter through FileAddress, which splits the address, finds or makes the entry, and for a visit
 * puts it under a site folder and at the front of the list. Entries leave through ReleaseEntry,
 * which takes them out of the list and the tree before `owned_` deletes them. Recorded visits can
 * start a timer, so that several share one write of the file.
 */
#include "browsing/stores/global_history.h"

#include <algorithm>
#include <ranges>

#include "browsing/stores/history_prefix_table.h"
#include "browsing/stores/stores_string_ids.h"
#include "foundation/files/file_object.h"
#include "foundation/files/safe_write_file.h"
#include "foundation/messages/message_handler.h"
#include "foundation/strings/string_utilities.h"
#include "foundation/time/clock.h"
#include "prefs/language/language_manager.h"

namespace torvi {
namespace {

struct InternalPage {
  StringId title;
  WideView address;
};

constexpr InternalPage kInternalPages[] = {
    {kStringHistoryPageTitle, u"torvi:history"}, {kStringConfigPageName, u"torvi:config"},
    {kStringAboutPageName, u"torvi:about"},      {kStringPluginsPageName, u"torvi:plugins"},
    {kStringCachePageName, u"torvi:cache"},
};

/// A decimal number that fits in 32 bits, with an optional minus sign.
std::optional<int64_t> ReadDecimal(WideView text) {
  text = StripSpace(text);
  const bool negative = text.starts_with(u'-');
  if (negative) text.remove_prefix(1);
  // Ten digits cannot overflow the 64-bit sum, so the range is tested once after the loop:
  // 4294967295 passes and 4294967296 does not. A lone minus sign is empty by now and fails here.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return negative ? -value : value;
}

/// The user learns that a part of the history could not be read, and so is missing, once the engine's loop runs.
void TellFileMalformed() {
  if (MessageHandler* handler = MainMessageHandler())
    handler->PostUiRequest(
        {.kind = UiRequestKind::MessageBox, .second_text = GetLanguageString(kStringHistoryFileMalformed)});
}

}  // namespace

GlobalHistory::GlobalHistory(int maximum, WideView file_path) : maximum_(std::max(maximum, 0)), file_path_(file_path) {
  // Full prefixes become values of the prefix tree and short forms become slots, so a search for
  // the longest value only ever meets full prefixes. The markers belong to the row's folder.
  for (size_t row = 0; row < kPrefixRows; ++row) {
    const HistoryPrefix& prefix = kHistoryPrefixTable[row];
    prefix_folders_[row] = std::make_unique<HistoryPrefixFolder>(static_cast<int>(row), prefix.full);
    // Row 0 has no prefix to find it by.
    if (!prefix.full.empty()) prefixes_.ValueFor(prefix.full) = &prefix_folders_[row]->FullMarker();
    if (!prefix.short_form.empty())
      prefixes_.SlotFor(prefix.short_form, prefix.group) = &prefix_folders_[row]->ShortMarker();
  }
}

GlobalHistory::~GlobalHistory() {
  IgnoreStatus(Save());
  // The entries go in the order of their addresses, so no page may still count itself in a folder that went first.
  for (auto& [key, entry] : owned_) entry->SetParent(nullptr);
}

void GlobalHistory::Add(WideView address, WideView title, int64_t time) {
  IgnoreStatus(AddVisit(address, title, time, true));
}

Status GlobalHistory::AddVisit(WideView address, WideView title, int64_t time, bool schedule_save, int64_t interval) {
  return FileAddress(EntryKind::Visited, address, title, time, schedule_save, interval);
}

// The key is a view into `address` and lasts no longer than its text.
GlobalHistory::SplitResult GlobalHistory::SplitAddress(WideView address) const {
  const auto* marker = static_cast<const HistoryPrefixMarker*>(prefixes_.LongestPrefixValue(address));
  if (!marker) return {0, address};
  return {static_cast<size_t>(marker->GetRow()), address.substr(kHistoryPrefixTable[marker->GetRow()].full.size())};
}

std::optional<WideString> GlobalHistory::SiteKey(WideView address, bool with_slash) const {
  const SplitResult split = SplitAddress(address);
  if (split.row == 0 || split.key.empty()) return std::nullopt;
  // A local file's key begins with its own "/".
  const size_t slash = split.key.find(u'/', split.key.starts_with(u'/') ? 1 : 0);
  // The key "example.com/a/b" gives "example.com", and "/home/x" gives "/home". Without a further
  // slash the whole key is the site.
  WideString site(split.key.substr(0, slash));
  if (with_slash) site += u'/';
  return site;
}

Status GlobalHistory::FileAddress(EntryKind kind, WideView address, WideView title, int64_t time, bool schedule_save,
                                  int64_t interval, std::optional<StringId> title_text) {
  if (address.empty() || address.size() > kLongestText || title.size() > kLongestText) return STATUS_ERROR;
  // This return also guards the eviction loop below, which with a maximum of 0 would ask an empty
  // list for its last entry.
  if (maximum_ == 0) return STATUS_OK;
  const SplitResult split = SplitAddress(address);
  if (split.row == 0) return STATUS_ERROR;

  HistoryObject*& slot = items_.SlotFor(split.key, split.row);
  auto* entry = static_cast<HistoryPageEntry*>(slot);
  const bool existed = entry != nullptr;
  // A page visited again leaves the list before room is made. With a maximum of 3 and three pages
  // listed, the list drops to two, so nothing is evicted and the page is not listed twice.
  if (existed && kind == EntryKind::Visited) {
    entry->SetTitle(title);
    if (entry->in_visited_list) std::erase(visited_, entry);
  }
  if (!existed) {
    auto made = std::make_unique<HistoryPageEntry>(time, interval, title, split.key);
    if (title_text) made->SetTitleText(*title_text);
    entry = made.get();
    owned_.emplace(entry, std::move(made));
    slot = entry;
  }
  entry->SetPrefixFolder(prefix_folders_[split.row].get());

  if (kind == EntryKind::Internal) {
    if (!entry->in_internal_list) internal_.push_back(entry);
    entry->in_internal_list = true;
    return STATUS_OK;
  }
  HistorySiteFolder& site = SiteFolderFor(address);
  // An entry that was already there works out its own interval from `time`; the `interval` passed
  // in counts only for a new one.
  if (existed) entry->UpdateVisit(time);
  entry->in_visited_list = true;
  // The page joins its folder before older pages are evicted. Otherwise, evicting the only other
  // page of the same site would empty the folder and delete it while `site` still refers to it.
  entry->SetParent(&site);
  while (static_cast<int>(visited_.size()) >= maximum_) ReleaseEntry(*visited_.back(), true);
  visited_.insert(visited_.begin(), entry);
  if (schedule_save) ScheduleSave();
  return STATUS_OK;
}

// The folder's key has no prefix, so pages of one site under different prefixes share a folder. An
// address that is nothing but a prefix has no site and goes under "/".
HistorySiteFolder& GlobalHistory::SiteFolderFor(WideView address) {
  const WideString site = SiteKey(address, false).value_or(WideString());
  const WideString key = Concat(site, u"/");
  HistoryObject*& value = items_.ValueFor(key);
  if (!value) {
    auto folder = std::make_unique<HistorySiteFolder>(site, key);
    value = folder.get();
    // std::move is only a cast here, so folder.get() still yields the pointer whichever argument
    // is evaluated first.
    owned_.emplace(folder.get(), std::move(folder));
  }
  return *static_cast<HistorySiteFolder*>(value);
}

void GlobalHistory::ReleaseEntry(HistoryPageEntry& entry, bool cascade) {
  std::erase(visited_, &entry);
  entry.in_visited_list = false;
  // The parent is read before it is reset, because the folder can be checked only once this page
  // no longer counts in it, and by then the entry may be deleted.
  auto* site = static_cast<HistorySiteFolder*>(entry.GetParent());
  entry.SetParent(nullptr);
  // An internal page stays for completion.
  if (!entry.in_internal_list) {
    // The tree is cleared first, since the key and row come from the entry that the next line
    // deletes.
    items_.ClearSlot(entry.GetKey(), static_cast<size_t>(entry.GetPrefixFolder()->GetRow()));
    owned_.erase(&entry);
  }
  if (cascade && site) DeleteIfUnused(*site);
}

void GlobalHistory::DeleteIfUnused(HistorySiteFolder& folder) {
  if (!folder.IsEmpty()) return;
  items_.ClearValue(folder.GetKey());
  owned_.erase(&folder);
}

void GlobalHistory::Clear() {
  while (!visited_.empty()) ReleaseEntry(*visited_.front(), true);
  visited_.shrink_to_fit();
}

void GlobalHistory::SetMaximum(int maximum) {
  // A negative maximum becomes 0, which empties the list. The loop stops at exactly the maximum,
  // whereas FileAddress goes one lower to make room for the page it adds.
  maximum_ = std::max(maximum, 0);
  while (static_cast<int>(visited_.size()) > maximum_) ReleaseEntry(*visited_.back(), true);
}

const HistoryPageEntry* GlobalHistory::FindEntry(WideView address) const {
  // An internal page is found as well, even if it was never visited.
  const SplitResult split = SplitAddress(address);
  if (split.row == 0) return nullptr;
  return static_cast<const HistoryPageEntry*>(items_.GetSlot(split.key, split.row));
}

VisitedPage GlobalHistory::ToVisitedPage(const HistoryPageEntry& entry) const {
  return {entry.GetAddress(), entry.GetTitle(), entry.GetLastVisit(), entry.GetVisitInterval(CurrentTimeSeconds())};
}

std::optional<VisitedPage> GlobalHistory::GetVisitedEntry(int index) const {
  if (index < 0 || index >= GetVisitedCount()) return std::nullopt;
  return ToVisitedPage(*visited_[index]);
}

// The file.

void GlobalHistory::ScheduleSave() {
  // A pending save keeps its timer, so further visits do not put it off: with visits at 0 and 4
  // seconds, both are due to be written at 5.
  if (save_pending_) return;
  save_pending_ = true;
  save_timer_.Start(kSaveDelayMs);
}

void GlobalHistory::OnSaveTimer() {
  if (!save_pending_) return;
  IgnoreStatus(Save());
  save_pending_ = false;
}

Status GlobalHistory::Save() {
  save_timer_.Stop();
  save_pending_ = false;
  NarrowString text;
  const Status made = TrapFrame::Run([&] {
    // The oldest goes first because Read puts each record at the front of the list, which brings
    // the newest back to the top.
    for (const HistoryPageEntry* entry : visited_ | std::views::reverse) {
      // One field to a line: a line break in a title or an address would start a record of its own.
      text += ToUtf8(LineBreaksToSpaces(entry->GetTitle()));
      text += '\n';
      text += ToUtf8(LineBreaksToSpaces(entry->GetAddress()));
      text += '\n';
      text += std::to_string(entry->GetLastVisit());
      text += '\n';
      // The stored estimate is written, not the one as of now that ToVisitedPage gives, so saving
      // does not alter it.
      text += std::to_string(entry->GetStoredInterval());
      text += '\n';
    }
  });
  RETURN_IF_ERROR(made);
  // An unchanged history is not written again.
  if (FileHolds(FileObject(file_path_), AsBytes(text))) return STATUS_OK;
  SafeWriteFile file(file_path_);
  RETURN_IF_ERROR(file.Open(FILE_WRITE));
  RETURN_IF_ERROR(file.WriteText(text));
  return file.CommitAndClose();
}

Status GlobalHistory::Read(FileBase& file) {
  NarrowString content;
  RETURN_IF_ERROR(file.ReadAll(content));
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < content.size();) {
    // A last line without a line break ends at the end of the content, and a final line break adds
    // no empty line.
    const size_t end = std::min(content.find('\n', start), content.size());
    lines.push_back(StripSpace(std::string_view(content).substr(start, end - start), TextEnds::Trailing));
    start = end + 1;
  }
  // A record that the end of the file cuts short is not added.
  bool malformed = false;
  for (size_t record = 0; record + 4 <= lines.size(); record += 4) {
    const WideString title = FromUtf8(lines[record]);
    const WideString address = FromUtf8(lines[record + 1]);
    const std::optional<int64_t> time = ReadDecimal(FromUtf8(lines[record + 2]));
    const std::optional<int64_t> interval = ReadDecimal(FromUtf8(lines[record + 3]));
    // A record that cannot be used is passed over; the others are the user's history still.
    if (!time || *time < 0) {
      malformed = true;
      continue;
    }
    // Reading schedules no save. An interval that cannot be read counts as a single visit and does
    // not mark the file as malformed.
    const Status status = FileAddress(EntryKind::Visited, StripSpace(address), StripSpace(title), *time, false,
                                      interval.value_or(HistoryPageEntry::kVisitedOnce));
    // Other failures, such as an address without a known prefix, skip just this record and raise
    // no message.
    if (RanOutOfMemory(status)) return status;
  }
  // One message covers all the bad records.
  if (malformed) TellFileMalformed();
  return STATUS_OK;
}

// With a maximum of 0 nothing is filed, yet the result is STATUS_OK. A page that is already there,
// say from the history file, keeps its title and is only marked as internal.
Status GlobalHistory::AddInternalPages() {
  // Their titles are read when first shown, so that a start need not read the language file for them.
  for (const auto& [title, address] : kInternalPages)
    RETURN_IF_ERROR(FileAddress(EntryKind::Internal, address, {}, 0, false, HistoryPageEntry::kVisitedOnce, title));
  return STATUS_OK;
}

}  // namespace torvi
