/*
 * Adapts the descriptor's retrieve-and-consume buffer to plain stream reads, creating the
 * descriptor on first need and trying again on later calls while the URL gives none.
 */
#include "url/url_data_stream.h"

#include <algorithm>

namespace torvi {

bool UrlDataStream::EnsureDescriptor() {
  if (!descriptor_) descriptor_ = url_->GetDescriptor({.read_as = read_as_});
  return descriptor_ != nullptr;
}

bool UrlDataStream::DataAvailable() {
  return EnsureDescriptor() && (!descriptor_->Bytes().empty() || descriptor_->HasStoredData());
}

size_t UrlDataStream::ReadData(std::span<uint8_t> buffer, ReadMode mode) {
  if (buffer.empty() || !EnsureDescriptor()) return 0;
  // Retrieves without consuming, so the descriptor's buffer can grow to the requested size. A
  // retrieval that gives 0 ends the loop, or a failure would repeat forever.
  for (bool more; descriptor_->Bytes().size() < buffer.size() && descriptor_->HasStoredData();)
    if (UrlDataRetrieveStatus(*descriptor_, more) == 0) break;
  const size_t size = std::min(buffer.size(), descriptor_->Bytes().size());
  std::copy_n(descriptor_->Bytes().begin(), size, buffer.begin());
  if (mode == ReadMode::Consume || (mode == ReadMode::ConsumeIfWhole && size == buffer.size()))
    descriptor_->ConsumeData(size);
  return size;
}

}  // namespace torvi
