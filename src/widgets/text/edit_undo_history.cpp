#include "widgets/text/edit_undo_history.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace torvi {
namespace {

// What the history may keep, counted as its records were once laid out in memory.
constexpr int kBudgetBytes = 2048;
constexpr int kEmptyRecordBytes = 36;
constexpr int kRecordOverheadCharacters = 18;

int64_t CostOf(const EditUndoRecord& record) {
  const size_t characters = record.removed.size() + record.inserted.size();
  if (characters == 0) return kEmptyRecordBytes;
  return static_cast<int64_t>((characters + kRecordOverheadCharacters) * sizeof(char16_t));
}

/// Whether `next` continues the typing that made `last`.
bool ContinuesTyping(const EditUndoRecord& last, const EditUndoRecord& next) {
  return last.typed && next.typed && last.removed.empty() && next.removed.empty() && next.inserted.size() == 1 &&
         next.offset == last.offset + static_cast<int>(last.inserted.size());
}

}  // namespace

void EditUndoHistory::Add(EditUndoRecord record) {
  redo_.clear();
  if (!undo_.empty() && ContinuesTyping(undo_.back(), record)) {
    undo_.back().inserted += record.inserted;
  } else {
    undo_.push_back(std::move(record));
  }
  int64_t used = 0;
  for (const EditUndoRecord& kept : undo_) used += CostOf(kept);
  // The newest change can always be undone, however large it is.
  size_t dropped = 0;
  while (used > kBudgetBytes && dropped + 1 < undo_.size()) used -= CostOf(undo_[dropped++]);
  undo_.erase(undo_.begin(), undo_.begin() + static_cast<std::ptrdiff_t>(dropped));
}

const EditUndoRecord& EditUndoHistory::Undo() {
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  return redo_.back();
}

const EditUndoRecord& EditUndoHistory::Redo() {
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  return undo_.back();
}

}  // namespace torvi
