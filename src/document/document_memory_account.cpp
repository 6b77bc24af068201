/*
 * Keeps one running byte total behind a static pointer, which the constructor sets and the
 * destructor clears.
 */
#include "document/document_memory_account.h"

#include <algorithm>
#include <cassert>

namespace torvi {

DocumentMemoryAccount::DocumentMemoryAccount() {
  assert(!open_);
  open_ = this;
}

DocumentMemoryAccount::~DocumentMemoryAccount() { open_ = nullptr; }

void DocumentMemoryAccount::AddSize(size_t bytes, bool apply_limit) {
  if (!open_) return;
  open_->total_ += bytes;
  if (apply_limit) open_->ApplyLimit();
}

void DocumentMemoryAccount::SubtractSize(size_t bytes) {
  // Clamped because size_t would wrap: taking 50 from 30 leaves 0.
  if (open_) open_->total_ -= std::min(bytes, open_->total_);
}

}  // namespace torvi
