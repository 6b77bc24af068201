#pragma once

#include <cstddef>

namespace torvi::platform {

// Addresses and sizes are whole pages. Nothing here allocates.

size_t PageSize();
/// Address space without memory behind it; null when there is none.
void* ReservePages(size_t size);
/// Makes reserved pages usable; they start as zeros.
bool CommitPages(void* address, size_t size);
void DecommitPages(void* address, size_t size);
/// Reserves and commits; null on failure.
void* MapPages(size_t size);
void ReleasePages(void* address, size_t size);
/// Gives pages from MapPages another size, moving them when they cannot grow where they are, without copying; null
/// on failure, when the old pages stay as they were.
void* RemapPages(void* address, size_t old_size, size_t new_size);

}  // namespace torvi::platform
