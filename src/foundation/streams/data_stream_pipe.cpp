/*
 * Forwards calls to a borrowed stream; without one, reads give 0 and writes are dropped. The
 * limited form counts down the bytes consumed.
 */
#include "foundation/streams/data_stream_pipe.h"

#include <algorithm>

namespace torvi {

size_t DataStreamPipe::ReadData(std::span<uint8_t> buffer, ReadMode mode) {
  return source_ ? source_->ReadData(buffer, mode) : 0;
}

void DataStreamPipe::WriteData(ByteView bytes) {
  if (source_) source_->WriteData(bytes);
}

void DataStreamPipe::Finish() {
  if (source_) source_->Finish();
}

size_t DataStreamLimitedPipe::ReadData(std::span<uint8_t> buffer, ReadMode mode) {
  // With 5 bytes remaining, a buffer of 8 cannot be filled. The source would see a buffer of 5,
  // call it whole and consume it, so the read becomes a peek.
  if (mode == ReadMode::ConsumeIfWhole && buffer.size() > remaining_) mode = ReadMode::Peek;
  const size_t count = DataStreamPipe::ReadData(buffer.first(std::min(buffer.size(), remaining_)), mode);
  if (mode == ReadMode::Consume || (mode == ReadMode::ConsumeIfWhole && count == buffer.size())) remaining_ -= count;
  return count;
}

bool DataStreamLimitedPipe::MoreComing() { return remaining_ > 0 && DataStreamPipe::MoreComing(); }

}  // namespace torvi
