#pragma once

#include "foundation/streams/data_stream.h"

namespace torvi {

/// Passes reads and writes on to another stream, which it borrows.
class DataStreamPipe : public DataStream {
 public:
  explicit DataStreamPipe(DataStream* source = nullptr) : source_(source) {}
  void SetSource(DataStream* source) { source_ = source; }

  size_t ReadData(std::span<uint8_t> buffer, ReadMode mode = ReadMode::Consume) override;
  void WriteData(ByteView bytes) override;
  bool DataAvailable() override { return source_ && source_->DataAvailable(); }
  bool MoreComing() override { return source_ && source_->MoreComing(); }
  void Finish() override;

 private:
  DataStream* source_;
};

/// A pipe that ends after a given number of bytes.
class DataStreamLimitedPipe : public DataStreamPipe {
 public:
  using DataStreamPipe::DataStreamPipe;
  void SetLimit(size_t limit) { remaining_ = limit; }
  size_t Remaining() const { return remaining_; }

  size_t ReadData(std::span<uint8_t> buffer, ReadMode mode = ReadMode::Consume) override;
  bool DataAvailable() override { return remaining_ > 0 && DataStreamPipe::DataAvailable(); }
  bool MoreComing() override;

 private:
  size_t remaining_ = SIZE_MAX;
};

}  // namespace torvi
