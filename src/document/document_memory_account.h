#pragma once

#include <cstddef>

namespace torvi {

/// The running total of the memory that documents hold. Trees, styles, boxes and controls report here what they
/// allocate and free; the keeper of the documents that history holds frees some of them when the total passes its
/// limit. The engine has one account, open while its keeper lives.
class DocumentMemoryAccount {
 public:
  DocumentMemoryAccount(const DocumentMemoryAccount&) = delete;
  DocumentMemoryAccount& operator=(const DocumentMemoryAccount&) = delete;

  /// Both do nothing while no account is open.
  static void AddSize(size_t bytes, bool apply_limit = false);
  static void SubtractSize(size_t bytes);

  size_t GetTotal() const { return total_; }

  /// Frees cached documents while the total is over the limit.
  virtual void ApplyLimit() = 0;

 protected:
  DocumentMemoryAccount();
  ~DocumentMemoryAccount();

 private:
  static inline DocumentMemoryAccount* open_ = nullptr;
  size_t total_ = 0;
};

}  // namespace torvi
