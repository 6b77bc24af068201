/*
 * Reads the number in one step when the source has the whole field, and otherwise gathers its
 * bytes in `partial_` across calls.
 */
#include "foundation/streams/data_stream_integer.h"

namespace torvi {

ReadResult DataStreamInteger::ReadFrom(DataStream& source) {
  if (partial_.Length() == 0 && ReadIntegerFromStream(source, value_, format_)) return ReadResult::Complete;
  partial_.SetFixedSize(format_.width);
  if (partial_.ReadFrom(source) == ReadResult::NeedMoreData) return ReadResult::NeedMoreData;
  // Cannot fall short: `partial_` now holds the full width.
  ReadIntegerFromStream(partial_, value_, format_);
  partial_.Reset();
  return ReadResult::Complete;
}

}  // namespace torvi
