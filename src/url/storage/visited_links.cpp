/*
 * Keeps a table of visit times sorted by name, with the text of the names in one shared block, and
 * loads and saves them through a state file. Lookups and insertions use the same binary search, so
 * the sort order must hold after every change. Removing a visit only counts its text as unused,
 * and the block is rebuilt once more than half of it is. New visits reach the file when
 * SaveIfChanged runs.
 */
#include "url/storage/visited_links.h"

#include <algorithm>

#include "foundation/time/clock.h"
#include "prefs/collections/network_prefs.h"
#include "url/storage/state_file.h"

namespace torvi {
namespace {

constexpr size_t kMaxLinks = 5000;
constexpr size_t kMaxNameLength = 2048;

enum Tag : uint32_t { kLinkRecord = 2, kName = 3, kVisited = 4 };

constexpr uint32_t kFileVersion = 0x00020000;

StateFile File() { return {u"vlink4.dat", Folder::Home, kFileVersion}; }

// The limit itself counts as expired: with an expiry of 100 seconds, a visit 99 seconds old still
// holds and one 100 seconds old does not.
bool HasExpired(int64_t visit) { return CurrentTimeSeconds() - visit >= NetworkPrefs::Get().GetVisitedLinkExpiry(); }

}  // namespace

VisitedLinks::VisitedLinks() {
  // Goes through Record and not Add, so the stored times are kept and loading does not set
  // `changed_`.
  for (const auto& record : File().Read())
    if (record->Tag() == kLinkRecord) Record(record->GetStringField(kName), record->GetIntField(kVisited));
}

VisitedLinks::Visits::const_iterator VisitedLinks::Find(std::string_view name) const {
  // The result may be the end or a greater name, so callers must compare the name before using it
  // as a match.
  return std::ranges::lower_bound(visits_, name, {}, [this](const Visit& visit) { return NameOf(visit); });
}

void VisitedLinks::Record(std::string_view name, int64_t seconds) {
  const auto found = Find(name);
  if (found != visits_.end() && NameOf(*found) == name) {
    visits_[static_cast<size_t>(found - visits_.begin())].seconds = seconds;
    return;
  }
  const size_t index = static_cast<size_t>(found - visits_.begin());
  // Taken before the append: with 10 bytes in the block, a name of 4 bytes gets start 10 and
  // length 4.
  const auto start = static_cast<uint32_t>(names_.size());
  names_.append(name);
  // The name is unused until its visit is in the table, which may fail to grow.
  unused_bytes_ += name.size();
  visits_.insert(visits_.begin() + static_cast<ptrdiff_t>(index),
                 {.start = start, .length = static_cast<uint32_t>(name.size()), .seconds = seconds});
  unused_bytes_ -= name.size();
}

void VisitedLinks::Add(std::string_view name) {
  if (name.size() > kMaxNameLength) return;
  if (visits_.size() >= kMaxLinks) DropOldest();
  Record(name, CurrentTimeSeconds());
  changed_ = true;
}

void VisitedLinks::DropOldest() {
  // The table is sorted by name, so finding the oldest visit takes a full scan. It must not be
  // empty, which the limit check in Add ensures.
  const auto oldest = std::ranges::min_element(visits_, {}, &Visit::seconds);
  Erase(oldest, oldest + 1);
}

void VisitedLinks::Erase(Visits::const_iterator first, Visits::const_iterator last) {
  for (auto visit = first; visit != last; ++visit) unused_bytes_ += visit->length;
  visits_.erase(first, last);
  // Of 100 bytes, 50 unused ones are left alone and 51 cause a rebuild.
  if (unused_bytes_ > names_.size() / 2) CompactNames();
}

void VisitedLinks::CompactNames() {
  NarrowString names;
  names.reserve(names_.size() - unused_bytes_);
  for (Visit& visit : visits_) {
    // This view points into the old block through the old start, so it must be taken before
    // `start` changes, and `names_` may be replaced only after the loop.
    const std::string_view name = NameOf(visit);
    visit.start = static_cast<uint32_t>(names.size());
    names.append(name);
  }
  names_ = std::move(names);
  unused_bytes_ = 0;
}

bool VisitedLinks::Contains(std::string_view name) const {
  const auto visit = Find(name);
  return visit != visits_.end() && NameOf(*visit) == name && !HasExpired(visit->seconds);
}

Status VisitedLinks::Clear() {
  visits_ = {};
  names_ = {};
  unused_bytes_ = 0;
  changed_ = true;
  const Status status = SaveIfChanged();
  File().DeleteBackup();
  return status;
}

Status VisitedLinks::SaveIfChanged() {
  if (!changed_) return STATUS_OK;
  std::erase_if(visits_, [this](const Visit& visit) {
    const bool expired = HasExpired(visit.seconds);
    // Does the accounting that Erase does for other removals. The predicate runs once per visit,
    // so each length is added once.
    if (expired) unused_bytes_ += visit.length;
    return expired;
  });
  if (unused_bytes_ > names_.size() / 2) CompactNames();
  RETURN_IF_ERROR(File().Write([this](const StateFile::RecordWriter& write) {
    for (const Visit& visit : visits_) {
      write(kLinkRecord, [&](DataFileRecord& record) {
        record.WriteStringField(kName, NameOf(visit));
        record.WriteIntField(kVisited, static_cast<uint32_t>(visit.seconds));
      });
    }
  }));
  // Not reached when the write fails, so the next call tries again.
  changed_ = false;
  return STATUS_OK;
}

}  // namespace torvi
