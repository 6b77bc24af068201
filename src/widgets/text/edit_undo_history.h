#pragma once

#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// One change of a text: at `offset`, `removed` gave way to `inserted`.
struct EditUndoRecord {
  int offset = 0;
  WideString removed;
  WideString inserted;
  bool typed = false;  ///< Further typing right behind it joins the record.
};

/// The changes that can be undone and redone, as far back as a small budget reaches.
class EditUndoHistory {
 public:
  void Add(EditUndoRecord record);
  void Clear() { *this = {}; }
  /// The next typing starts a record of its own.
  void StopMerging() {
    if (!undo_.empty()) undo_.back().typed = false;
  }
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // These move a record to the other list and return it.
  const EditUndoRecord& Undo();
  const EditUndoRecord& Redo();

 private:
  std::vector<EditUndoRecord> undo_;
  std::vector<EditUndoRecord> redo_;
};

}  // namespace torvi
