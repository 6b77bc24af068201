/*
 * Wraps the system's page mappings and keeps a count of the bytes in committed buffers. Reserved
 * pages take up addresses only; committing makes them accessible, and decommitting returns them to
 * the reserved state. CommittedBuffer owns memory of its own and adjusts the shared count when it
 * is made and destroyed.
 */
#include "platform/kernel/virtual_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace torvi::platform {
namespace {

// The sanitizers have to see each buffer, so with them it comes from malloc.
#ifdef TORVI_SANITIZE
constexpr bool kFromMalloc = true;
#else
constexpr bool kFromMalloc = false;
#endif

void* Map(void* address, size_t size, int protection, int flags) {
  void* pages = mmap(address, size, protection, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
  // mmap reports failure with MAP_FAILED, which is not null.
  return pages == MAP_FAILED ? nullptr : pages;
}

}  // namespace

size_t PageSize() { return getpagesize(); }

void* ReservePages(size_t size) { return Map(nullptr, size, PROT_NONE, MAP_NORESERVE); }

bool CommitPages(void* address, size_t size) { return mprotect(address, size, PROT_READ | PROT_WRITE) == 0; }

// MAP_FIXED puts fresh inaccessible pages over the old ones: their memory is given back while the
// addresses stay taken, and a later commit finds zeros.
void DecommitPages(void* address, size_t size) { Map(address, size, PROT_NONE, MAP_NORESERVE | MAP_FIXED); }

void* MapPages(size_t size) { return Map(nullptr, size, PROT_READ | PROT_WRITE, 0); }

void ReleasePages(void* address, size_t size) { munmap(address, size); }

void* RemapPages(void* address, size_t old_size, size_t new_size) {
  void* pages = mremap(address, old_size, new_size, MREMAP_MAYMOVE);
  return pages == MAP_FAILED ? nullptr : pages;
}

namespace {
// Only a running total; no other data is ordered by it, so relaxed access is enough.
std::atomic<size_t> committed_buffer_bytes;
}  // namespace

size_t CommittedBufferBytes() { return committed_buffer_bytes.load(std::memory_order_relaxed); }

CommittedBuffer::CommittedBuffer(size_t size) {
  if (size == 0) return;
  void* pages = kFromMalloc ? std::calloc(size, 1) : Map(nullptr, size, PROT_READ | PROT_WRITE, MAP_POPULATE);
  if (!pages) return;
  data_ = static_cast<uint8_t*>(pages);
  size_ = size;
  // Counts the size asked for, not whole pages. Moving a buffer changes its holder and leaves the
  // total alone.
  committed_buffer_bytes.fetch_add(size, std::memory_order_relaxed);
}

CommittedBuffer::~CommittedBuffer() {
  if (!data_) return;
  committed_buffer_bytes.fetch_sub(size_, std::memory_order_relaxed);
  // Must follow the same choice as the constructor, since neither call can free the other's
  // memory.
  if (kFromMalloc) {
    std::free(data_);
  } else {
    munmap(data_, size_);
  }
}

}  // namespace torvi::platform
