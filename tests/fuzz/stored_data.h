// What the fuzz targets of stored responses share: reading back what was stored, and the cache's housekeeping.
#pragma once

#include <array>
#include <span>

#include "foundation/core/message_loop.h"
#include "url/storage/cache_storage.h"
#include "url/url_manager.h"

namespace torvi::fuzz {

/// Reads everything a storage holds, so that what it wrote is touched.
inline void ReadAll(CacheStorage& storage) {
  std::array<uint8_t, 4096> block;
  for (uint64_t offset = 0; const size_t size = storage.Read(offset, block); offset += size) {
    for (volatile uint8_t byte : std::span(block).first(size)) (void)byte;
  }
}

/// The browser's housekeeping keeps the memory cache in bounds; the targets run it after every input.
inline void RunCacheHousekeeping() {
  RunDueMessages();
  UrlManager::Get().PeriodicCleanup();
}

}  // namespace torvi::fuzz
