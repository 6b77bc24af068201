// The blocks that plug-ins get from the browser, so that a plug-in can give back only what it was given.
#pragma once

#include <cstddef>
#include <vector>

namespace torvi {

/// Every block that PluginMemAlloc handed out and PluginMemFree has not taken back, in a hash set over the blocks'
/// addresses that grows by a fifth whenever it is three quarters full.
class PluginMemorySet {
 public:
  /// The process's set, made on first use.
  static PluginMemorySet& Shared();
  /// Frees every block still recorded, and the set.
  static void DestroyShared();

  PluginMemorySet() = default;
  PluginMemorySet(const PluginMemorySet&) = delete;
  PluginMemorySet& operator=(const PluginMemorySet&) = delete;
  ~PluginMemorySet();

  /// Null when memory runs out.
  void* Allocate(size_t size);
  /// A block that the set does not hold is left alone.
  void Free(void* block);
  bool Holds(const void* block) const;
  size_t Count() const { return count_; }
  size_t BucketCount() const { return buckets_.size(); }

 private:
  static constexpr size_t kFirstBuckets = 170;

  size_t BucketOf(const void* block) const { return reinterpret_cast<size_t>(block) % buckets_.size(); }
  bool Grow();

  std::vector<std::vector<void*>> buckets_;
  size_t count_ = 0;
};

void* PluginMemAlloc(size_t size);
void PluginMemFree(void* block);

}  // namespace torvi
