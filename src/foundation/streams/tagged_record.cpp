/*
 * Reads a record in stages, tag, length, then payload, and writes it in the same order. `stage_`
 * remembers where a read stopped, so ReadFrom can be called again with more data; the next call
 * after completion clears the record and starts anew. A flag record ends after its tag.
 */
#include "foundation/streams/tagged_record.h"

namespace torvi {

void TaggedRecord::SetLayout(RecordLayout layout) {
  layout_ = layout;
  tag_.SetFormat({layout.tag_width, layout.order, layout.flag_records});
  length_.SetFormat({layout.length_width, layout.order});
}

ReadResult TaggedRecord::ReadHeader(DataStream& source) {
  if (stage_ == Stage::Start) {
    Reset();
    stage_ = Stage::Tag;
  }
  if (stage_ == Stage::Tag) {
    if (layout_.tag_width > 0 && tag_.ReadFrom(source) == ReadResult::NeedMoreData) return ReadResult::NeedMoreData;
    stage_ = Stage::Length;
  }
  if (stage_ == Stage::Length) {
    if (!IsFlag() && length_.ReadFrom(source) == ReadResult::NeedMoreData) return ReadResult::NeedMoreData;
    // Checked before any payload is taken, so an excessive length is refused without storing its
    // bytes.
    if (length_.Value() > MaximumLength()) RaiseError(STATUS_BAD_ARGUMENT);
    stage_ = Stage::Payload;
  }
  return ReadResult::Complete;
}

ReadResult TaggedRecord::ReadFrom(DataStream& source) {
  if (ReadHeader(source) == ReadResult::NeedMoreData) return ReadResult::NeedMoreData;
  if (!IsFlag() && layout_.length_width == 0) {
    if (payload_.ReadFrom(source) == ReadResult::NeedMoreData) return ReadResult::NeedMoreData;
  } else {
    // With 100 bytes declared and 60 held, this asks for 40. A flag record asks for 0, because
    // Reset has cleared the length.
    DataStreamCopyData(payload_, source, length_.Value() - PayloadLength());
    if (PayloadLength() < length_.Value() && source.MoreComing()) return ReadResult::NeedMoreData;
    truncated_ = PayloadLength() < length_.Value();
  }
  stage_ = Stage::Start;
  return ReadResult::Complete;
}

void TaggedRecord::WriteTo(DataStream& target) {
  // The header is gathered first, so a payload too long for its length field raises before the
  // target has received anything.
  DataStreamByteArray header;
  tag_.WriteTo(header);
  if (!IsFlag()) WriteIntegerToStream(PayloadLength(), {layout_.length_width, layout_.order}, header);
  header.WriteTo(target);
  if (!IsFlag()) payload_.WriteTo(target);
}

size_t TaggedRecord::Length() const {
  return layout_.tag_width + (IsFlag() ? 0 : layout_.length_width + PayloadLength());
}

// The tag's value and the layout survive; only the tag's half-read bytes go.
void TaggedRecord::Reset() {
  tag_.Reset();
  length_.Reset();
  length_.SetValue(0);
  payload_.Reset();
  stage_ = Stage::Start;
  truncated_ = false;
}

}  // namespace torvi
