/*
 * Keeps a feed's entries in one list, newest first, in step with the total and unread counts in
 * its record. A new entry is tested for age and room, then compared with the entries already held,
 * then dated if it has no date, and last put in its place once older entries have been trimmed.
 * Removal takes an entry out of the list and the counts, but whoever holds a reference can still
 * read it. Intervals and limits of 0 fall back to those of the feed manager, if there is one.
 */
#include "browsing/feeds/feed.h"

#include <algorithm>

#include "browsing/feeds/feed_manager.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "foundation/time/calendar.h"
#include "foundation/time/clock.h"

namespace torvi {

// Contents.

void FeedContent::SetText(WideView text) {
  text_ = text;
  bytes_.clear();
}

void FeedContent::SetBytes(std::vector<uint8_t> bytes) {
  bytes_ = std::move(bytes);
  text_.clear();
}

bool FeedContent::IsPlainText() const { return type_.empty() || EqualsIgnoreCase(type_, "text/plain"); }

bool FeedContent::IsMarkup() const {
  // Takes in application/xml and application/rss+xml but not text/xml, which IsBinary therefore
  // counts as binary.
  return EqualsIgnoreCase(type_, "text/html") ||
         (StartsWithIgnoreCase(type_, "application/") && EndsWithIgnoreCase(type_, "xml"));
}

// Records.

int FeedRecord::GetUpdateInterval() const {
  if (update_interval != 0) return update_interval;
  const FeedManager* feeds = FeedManager::TryGet();
  return feeds ? feeds->GetUpdateInterval() : FeedManager::kDefaultUpdateInterval;
}

void FeedRecord::SetUpdateInterval(int minutes) {
  // Zero is stored as it is and stands for the store's interval. With a minimum of 60, a wish for
  // 15 becomes 60.
  update_interval = minutes == 0 ? 0 : std::max(minutes, minimum_interval);
}

WideString FeedRecord::GetFeedIdUrl() const { return FromLatin1(Format("torvi:feed-id/%08x", id)); }

// Entries.

void FeedEntry::SetStatus(ReadStatus status) {
  if (status == status_) return;
  // An entry counts only while it is in the list. A new one is counted by InsertByDate, with the
  // status that it has by then.
  if (feed_ && in_feed_) {
    if (status_ == ReadStatus::Unread) --feed_->record_.unread;
    if (status == ReadStatus::Unread) ++feed_->record_.unread;
  }
  status_ = status;
}

FeedLink& FeedEntry::AddLink(FeedLinkKind kind) {
  // The returned reference holds only until the next link is added, since the vector may then move
  // its elements.
  links_.push_back({.kind = kind});
  return links_.back();
}

Url FeedEntry::GetUri() const { return links_.empty() ? Url() : links_.front().address; }

FeedEntry* FeedEntry::GetPrevious(bool skip_unread) const {
  if (!feed_ || removed_) return nullptr;
  auto place = feed_->Find(*this);
  while (place != feed_->entries_.begin()) {
    --place;
    if (!skip_unread || (*place)->status_ != ReadStatus::Unread) return place->get();
  }
  return nullptr;
}

FeedEntry* FeedEntry::GetNext(bool skip_unread) const {
  if (!feed_ || removed_) return nullptr;
  for (auto place = std::next(feed_->Find(*this)); place != feed_->entries_.end(); ++place)
    if (!skip_unread || (*place)->status_ != ReadStatus::Unread) return place->get();
  return nullptr;
}

// Feeds.

Feed::Feed() = default;

Feed::~Feed() {
  // Entries may be held by others for longer than the feed lives, so their pointers back to it are
  // cleared.
  for (const Ref<FeedEntry>& entry : entries_) entry->feed_ = nullptr;
}

WideString Feed::GetAddress() const { return record_.address.UniName(); }

WideString Feed::GetTitle() const { return title_.GetText(); }

WideString Feed::GetUserDefinedTitle() const { return record_.title.empty() ? GetTitle() : record_.title; }

Status Feed::Update(FeedListener* listener) {
  if (!FeedManager::TryGet()) return STATUS_ERROR;
  return FeedManager::Get().StartLoad(this, record_.address, listener, true, 0, {});
}

void Feed::SetUpdateInterval(int minutes) { record_.SetUpdateInterval(minutes == 0 ? 1 : minutes); }

int Feed::MaxAge() const {
  // Only 0 defers to the store. Without a store it stays 0, and the code that applies the limit
  // takes 0 or less as no limit.
  if (max_age_ != 0 || !FeedManager::TryGet()) return max_age_;
  return FeedManager::Get().GetMaxAge();
}

int Feed::MaxEntries() const {
  if (max_entries_ != 0 || !FeedManager::TryGet()) return max_entries_;
  return FeedManager::Get().GetMaxEntries();
}

Feed::Entries::const_iterator Feed::Find(const FeedEntry& entry) const {
  return std::ranges::find_if(entries_, [&](const Ref<FeedEntry>& held) { return held.get() == &entry; });
}

FeedEntry* Feed::GetFirstEntry() const { return entries_.empty() ? nullptr : entries_.front().get(); }

FeedEntry* Feed::GetLastEntry() const { return entries_.empty() ? nullptr : entries_.back().get(); }

FeedEntry* Feed::GetEntryById(uint32_t id) const {
  const auto found = std::ranges::find_if(entries_, [&](const Ref<FeedEntry>& entry) { return entry->id_ == id; });
  return found == entries_.end() ? nullptr : found->get();
}

void Feed::Remove(FeedEntry& entry) {
  if (!entry.in_feed_) return;
  entry.in_feed_ = false;
  entry.removed_ = true;
  --record_.total;
  if (entry.status_ == FeedEntry::ReadStatus::Unread) --record_.unread;
  // The list's reference may be the last.
  const Ref<FeedEntry> keep_alive(&entry);
  entries_.erase(Find(entry));
}

bool Feed::AddEntry(FeedEntry& entry, uint32_t id) {
  const double now = CurrentTimeMs();
  entry.id_ = id != 0 ? id : next_entry_id_++;
  if (!HasRoomFor(entry, now)) return false;
  // Copies are found before an undated entry is dated, so that the next update finds the same entry again.
  if (!SettleCopies(entry)) return false;
  if (entry.date_ == 0) {
    entry.date_ = now;
    entry.undated_ = true;
  }
  InsertByDate(entry);
  return true;
}

bool Feed::HasRoomFor(const FeedEntry& entry, double now) const {
  // An undated entry gets the time of its arrival as its date later on, so it cannot be too old.
  if (entry.date_ == 0) return true;
  const int max_age = MaxAge();
  if (max_age > 0 && entry.date_ < now - max_age * kMsPerMinute) return false;
  return !(max_entries_ > 0 && record_.total == max_entries_ && !entries_.empty() &&
           entry.date_ <= entries_.back()->date_);
}

bool Feed::SettleCopies(FeedEntry& entry) {
  const bool dated = entry.date_ != 0;
  if (!entry.guid_.empty()) {
    for (const Ref<FeedEntry>& existing : entries_) {
      if (existing->guid_ != entry.guid_) continue;
      if (!dated || entry.date_ <= existing->date_) return false;
      // The status is read before the old copy goes and is handed over before the new entry is in
      // the list. SetStatus thus leaves the counts alone, and InsertByDate counts the entry once.
      const FeedEntry::ReadStatus status = existing->status_;
      Remove(*existing);
      entry.SetStatus(status);
      return true;
    }
    return true;
  }
  // Without a guid, an entry is known by its date, address and title.
  const WideString link = entry.GetUri().UniName();
  return std::ranges::none_of(entries_, [&](const Ref<FeedEntry>& existing) {
    // An entry that came undated holds its time of arrival as its date, which says nothing about a
    // copy. Undated entries are therefore compared only with each other.
    const bool same_date = dated ? !existing->undated_ && existing->date_ == entry.date_ : existing->undated_;
    return same_date && existing->GetUri().UniName() == link && !entry.title_.GetText().empty() &&
           existing->title_.GetText() == entry.title_.GetText();
  });
}

void Feed::InsertByDate(FeedEntry& entry) {
  TrimEntries(1);
  // The walk starts at the oldest entry and passes only entries that are strictly older, so an
  // entry with the same date as another goes behind it.
  auto place = entries_.end();
  while (place != entries_.begin() && std::prev(place)->get()->date_ < entry.date_) --place;
  entries_.insert(place, Ref<FeedEntry>(&entry));
  entry.in_feed_ = true;
  ++record_.total;
  if (entry.status_ == FeedEntry::ReadStatus::Unread) ++record_.unread;
}

void Feed::TrimEntries(int extra) {
  const int limit = MaxEntries();
  if (limit <= 0) return;
  // With 50 entries, a limit of 50 and one more to come, the excess is 1. Kept entries are passed
  // over, so a feed full of them can outgrow its limit.
  int excess = record_.total + extra - limit;
  for (auto place = entries_.end(); excess > 0 && place != entries_.begin();) {
    FeedEntry& entry = **--place;
    if (entry.keep_) continue;
    // Steps off the entry before it is erased, which would invalidate an iterator to it. The
    // list's other iterators stay valid.
    place = std::next(place);
    Remove(entry);
    --excess;
  }
}

void Feed::ExpireEntries() {
  const int max_age = MaxAge();
  if (max_age <= 0) return;
  const double cutoff = CurrentTimeMs() - max_age * kMsPerMinute;
  for (auto place = entries_.end(); place != entries_.begin();) {
    FeedEntry& entry = **--place;
    // The list is ordered by date, so nothing before the first entry that is young enough needs a
    // look.
    if (entry.date_ >= cutoff) return;
    if (entry.keep_) continue;
    place = std::next(place);
    Remove(entry);
  }
}

}  // namespace torvi
