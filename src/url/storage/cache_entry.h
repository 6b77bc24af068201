#pragma once

#include "foundation/containers/list.h"

namespace torvi {

class UrlRep;

/// A place in the cache's list, which runs from the least recently used: a URL with a storage, or what the cache
/// keeps of one that went idle.
class CacheEntry : public ListElement<CacheEntry> {
 public:
  /// Null for an idle entry.
  virtual UrlRep* AsUrlRep() { return nullptr; }

 protected:
  CacheEntry() = default;
  ~CacheEntry() = default;
};

}  // namespace torvi
