/*
 * Hands out malloc blocks and hashes each address into a bucket, so that Free can look a pointer
 * up before it touches the heap. Allocate makes room through Grow before it records a block, and
 * the count changes only once the block is in or out of its bucket. PluginMemAlloc and
 * PluginMemFree work on one shared set, which starts again empty if it is used after
 * DestroyShared. Nothing here takes a lock.
 */
#include "plugins/npapi/plugin_memory.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

namespace torvi {
namespace {

std::unique_ptr<PluginMemorySet>& SharedSet() {
  static std::unique_ptr<PluginMemorySet> set;
  return set;
}

}  // namespace

PluginMemorySet& PluginMemorySet::Shared() {
  if (!SharedSet()) SharedSet() = std::make_unique<PluginMemorySet>();
  return *SharedSet();
}

void PluginMemorySet::DestroyShared() { SharedSet().reset(); }

PluginMemorySet::~PluginMemorySet() {
  for (const std::vector<void*>& bucket : buckets_)
    for (void* block : bucket) std::free(block);
}

// The new table is filled apart and moved in last, so the old one stays whole when memory runs
// out. From 170 buckets the next sizes are 204 and 244, fractions being dropped.
bool PluginMemorySet::Grow() {
  const size_t grown =
      buckets_.empty() ? kFirstBuckets : static_cast<size_t>(static_cast<double>(buckets_.size()) * 1.2);
  try {
    std::vector<std::vector<void*>> moved(grown);
    for (const std::vector<void*>& bucket : buckets_)
      for (void* block : bucket) moved[reinterpret_cast<size_t>(block) % grown].push_back(block);
    buckets_ = std::move(moved);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void* PluginMemorySet::Allocate(size_t size) {
  // A request for 0 bytes gets 1, so that null means failure alone.
  void* block = std::malloc(std::max<size_t>(size, 1));
  if (!block) return nullptr;
  const size_t counted = count_ + 1;
  // With 170 buckets the limit is 127.5, so the 128th block makes the table grow.
  if (buckets_.empty() || static_cast<double>(counted) >= 0.75 * static_cast<double>(buckets_.size())) {
    if (!Grow()) {
      std::free(block);
      return nullptr;
    }
  }
  try {
    buckets_[BucketOf(block)].push_back(block);
  } catch (const std::bad_alloc&) {
    std::free(block);
    return nullptr;
  }
  count_ = counted;
  return block;
}

bool PluginMemorySet::Holds(const void* block) const {
  if (buckets_.empty()) return false;
  const std::vector<void*>& bucket = buckets_[BucketOf(block)];
  return std::find(bucket.begin(), bucket.end(), block) != bucket.end();
}

void PluginMemorySet::Free(void* block) {
  if (buckets_.empty() || !block) return;
  std::vector<void*>& bucket = buckets_[BucketOf(block)];
  const auto found = std::find(bucket.begin(), bucket.end(), block);
  if (found == bucket.end()) return;
  bucket.erase(found);
  std::free(block);
  --count_;
}

void* PluginMemAlloc(size_t size) { return PluginMemorySet::Shared().Allocate(size); }

void PluginMemFree(void* block) { PluginMemorySet::Shared().Free(block); }

}  // namespace torvi
