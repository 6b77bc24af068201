/*
 * Reads, writes and measures a list of parts as one element. `part_being_read_` is empty between
 * reads and otherwise names the part to resume, while hooks let a subclass adapt later parts to
 * earlier ones.
 */
#include "foundation/streams/data_stream_sequence.h"

namespace torvi {

ReadResult DataStreamSequence::ReadFrom(DataStream& source) {
  if (!part_being_read_) {
    Reset();
    part_being_read_ = 0;
  }
  // A reference, so the position survives a return for more data, and parts already read are not
  // read twice.
  for (size_t& index = *part_being_read_; index < parts_.size(); ++index) {
    DataStream& part = *parts_[index];
    if (part.IsEnabled() && part.ReadFrom(GetInputSource(source)) == ReadResult::NeedMoreData)
      return ReadResult::NeedMoreData;
    // Also called for a disabled part.
    OnPartRead(part);
  }
  // Cleared before the hook, so that IsComplete() is already true inside it.
  part_being_read_.reset();
  OnReadFinished();
  return ReadResult::Complete;
}

void DataStreamSequence::WriteTo(DataStream& target) {
  OnWriteStarting();
  for (DataStream* part : parts_) {
    if (part->IsEnabled()) part->WriteTo(target);
  }
}

size_t DataStreamSequence::Length() const {
  size_t length = 0;
  for (const DataStream* part : parts_) length += part->IsEnabled() ? part->Length() : 0;
  return length;
}

void DataStreamSequence::Finish() {
  for (DataStream* part : parts_) part->Finish();
}

void DataStreamSequence::Rewind() {
  part_being_read_.reset();
  for (DataStream* part : parts_) part->Rewind();
}

void DataStreamSequence::Reset() {
  part_being_read_.reset();
  for (DataStream* part : parts_) part->Reset();
}

}  // namespace torvi
