#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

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

/// The bytes that CommittedBuffers hold in the whole process.
size_t CommittedBufferBytes();

/// Zeroed memory for a buffer that is written whole soon after it is made, such as a screen's pixels: the pages are
/// all committed at once, which costs a fraction of committing them one touch at a time. Empty when there was no
/// memory, or when the size is 0.
class CommittedBuffer {
 public:
  CommittedBuffer() = default;
  explicit CommittedBuffer(size_t size);
  CommittedBuffer(CommittedBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  CommittedBuffer& operator=(CommittedBuffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
  }
  ~CommittedBuffer();

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace torvi::platform
