/*
 * Restricts a tagged record to a length and a payload, with a maximum for the length and an error
 * for a short payload. The tag width of 0 means that no flag record can occur.
 */
#include "foundation/streams/data_stream_vector.h"

#include <algorithm>

namespace torvi {

DataStreamVector::DataStreamVector(uint8_t length_width, size_t maximum)
    : TaggedRecord(0, {.tag_width = 0, .length_width = length_width}),
      length_width_(length_width),
      maximum_(std::min<size_t>(maximum, kMaximumAtConstruction)) {}

void DataStreamVector::SetMaximum(size_t maximum) {
  // A width of 1 accepts 255, as 255 >> 8 is 0, but not 256. Wider fields skip the shift.
  if (length_width_ >= 4 || maximum >> 8 * length_width_ == 0) maximum_ = maximum;
}

void DataStreamVector::SetFixed(bool fixed) {
  // `length_width_` keeps the original width, so that SetFixed(false) can restore it.
  SetLayout({.tag_width = 0, .length_width = fixed ? uint8_t{0} : length_width_});
  PayloadArray().SetFixedSize(fixed ? PayloadLength() : 0);
}

void DataStreamVector::Set(ByteView bytes) {
  const DataStreamByteArray copy(bytes);  // they may be this vector's own
  // Wipes the payload but keeps its fixed size, so a fixed vector clips the new content.
  Reset();
  Append(copy.Data());
}

void DataStreamVector::Fill(uint8_t byte) { std::ranges::fill(Data(), byte); }

ReadResult DataStreamVector::ReadFrom(DataStream& source) {
  const ReadResult result = TaggedRecord::ReadFrom(source);
  if (IsTruncated()) RaiseError(STATUS_STREAM_TRUNCATED);
  return result;
}

}  // namespace torvi
