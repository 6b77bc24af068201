/*
 * Reading goes through a descriptor made on demand, while writing goes directly to the URL and
 * needs none.
 */
#pragma once

#include <memory>

#include "foundation/streams/data_stream.h"
#include "url/url_data_descriptor.h"

namespace torvi {

/// A URL as a data stream: reading gives its loaded data, writing generates them.
class UrlDataStream final : public DataStream {
 public:
  explicit UrlDataStream(const Url& url, ReadAs read_as = ReadAs::Bytes) : url_(url), read_as_(read_as) {}

  size_t ReadData(std::span<uint8_t> buffer, ReadMode mode = ReadMode::Consume) override;
  void WriteData(ByteView bytes) override { url_->WriteDocumentDataNarrow(AsText(bytes)); }
  bool DataAvailable() override;
  // False until a ReadData or DataAvailable has obtained the descriptor. Afterwards, bytes
  // retrieved but not consumed count as well as those still to come.
  bool MoreComing() override {
    return descriptor_ && (descriptor_->MoreDataPending() || !descriptor_->Bytes().empty());
  }
  void Finish() override { url_->WriteDocumentDataFinished(); }

 private:
  bool EnsureDescriptor();

  UrlInUse url_;
  ReadAs read_as_;
  std::unique_ptr<UrlDataDescriptor> descriptor_;
};

}  // namespace torvi
