#include "browsing/stores/history_entries.h"

#include <cstdlib>
#include <utility>

#include "foundation/strings/string_utilities.h"
#include "prefs/language/language_manager.h"

namespace torvi {
namespace {

// Shared by entries, folders and markers; only its uniqueness matters.
int next_history_id = 0;

constexpr int64_t kSameVisitSeconds = 60;
constexpr int64_t kFirstIntervalSeconds = 28 * 86400;

}  // namespace

HistoryEntry::HistoryEntry(WideView title, WideView key)
    : id_(next_history_id++), title_(StripSpace(title)), key_(key) {}

HistoryEntry::~HistoryEntry() { SetParent(nullptr); }

const WideString& HistoryEntry::GetTitle() const {
  if (title_text_) title_ = StripSpace(GetLanguageString(*std::exchange(title_text_, std::nullopt)));
  return title_;
}

void HistoryEntry::SetTitle(WideView title) {
  title_text_.reset();
  title_ = StripSpace(title);
}

WideString HistoryEntry::GetAddress() const { return prefix_folder_ ? Concat(prefix_folder_->GetKey(), key_) : key_; }

void HistoryEntry::SetParent(HistoryFolder* folder) {
  if (parent_) --parent_->members_;
  parent_ = folder;
  if (parent_) ++parent_->members_;
}

// The estimate leans on what it was: a fifth of the new gap when visits come sooner, a tenth when they come later.
int64_t HistoryPageEntry::GetVisitInterval(int64_t now) const {
  // A clock set back since the last visit leaves less than the first interval, never a wrapped-around gap.
  if (interval_ == kVisitedOnce)
    return std::abs(static_cast<int64_t>(static_cast<int32_t>(now - last_visit_)) + kFirstIntervalSeconds);
  const uint64_t elapsed = static_cast<uint32_t>(now - last_visit_);
  const uint64_t interval = static_cast<uint32_t>(interval_);
  if (interval > elapsed) return static_cast<int32_t>(static_cast<uint32_t>((4 * interval + elapsed) / 5));
  return static_cast<int32_t>(static_cast<uint32_t>((9 * interval + elapsed) / 10));
}

void HistoryPageEntry::UpdateVisit(int64_t time) {
  if (time - last_visit_ > kSameVisitSeconds) interval_ = GetVisitInterval(time);
  last_visit_ = time;
}

}  // namespace torvi
