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

}  // namespace torvi::platform
