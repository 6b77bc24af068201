/*
 * Keeps bytes in one block, inline or on the heap, with a read position that moves towards the
 * end. Appending clips to the fixed size and regrows when the block is full; in consume mode
 * regrowing also leaves out the bytes already read. Shrinking wipes what it cuts off, so on
 * release it is enough to wipe `length_` bytes.
 */
#include "foundation/streams/data_stream_byte_array.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <utility>

namespace torvi {

DataStreamByteArray& DataStreamByteArray::operator=(const DataStreamByteArray& other) {
  if (this == &other) return *this;
  WipeAndClear();
  // Runs while the fixed size is still 0, so nothing is clipped. Only undropped bytes are copied,
  // which is why the read position is shifted below.
  Append(other.Data());
  read_position_ = other.read_position_ - other.Dropped();
  fixed_size_ = other.fixed_size_;
  consume_ = other.consume_;
  more_coming_ = other.more_coming_;
  return *this;
}

// The lengths are compared first, as CRYPTO_memcmp takes one length for both sides; its time does
// not depend on where the bytes differ. Read positions play no part.
bool DataStreamByteArray::Equals(const DataStreamByteArray& other) const {
  return Length() == other.Length() && CRYPTO_memcmp(Data().data(), other.Data().data(), Length()) == 0;
}

void DataStreamByteArray::Append(ByteView bytes) {
  // With a fixed size of 10 and 7 bytes held, 5 new bytes are cut to 3. The inner minimum stops
  // the subtraction from wrapping when more is held than the size allows.
  if (fixed_size_ > 0) bytes = bytes.first(std::min(bytes.size(), fixed_size_ - std::min(fixed_size_, Length())));
  if (bytes.size() > capacity_ - length_) return Regrow(bytes.size(), bytes);
  std::ranges::copy(bytes, Storage() + length_);
  length_ += bytes.size();
}

// `appended` may lie in the old storage, so it is copied before that goes.
void DataStreamByteArray::Regrow(size_t extra, ByteView appended) {
  const ByteView kept = Data();
  // Taken now because ReleaseStorage sets the position to 0.
  const size_t unread_start = read_position_ - Dropped();
  if (extra > PTRDIFF_MAX - kept.size()) RaiseOutOfMemory();
  // Growing by at least half keeps repeated appends cheap: 16 bytes plus 1 gives 16 + max(1, 24) =
  // 40.
  const size_t capacity = kept.size() + std::max(extra, kept.size() / 2 + kInlineSize);
  auto storage = std::make_unique_for_overwrite<uint8_t[]>(capacity);
  std::ranges::copy(appended, std::ranges::copy(kept, storage.get()).out);
  ReleaseStorage();
  heap_ = std::move(storage);
  capacity_ = capacity;
  length_ = kept.size() + appended.size();
  read_position_ = unread_start;
}

void DataStreamByteArray::Resize(size_t length) {
  if (length > capacity_ - Dropped()) Regrow(length - Length(), {});
  // Computed after Regrow, which may have removed the dropped prefix.
  const size_t end = Dropped() + length;
  WipeMemory(Storage() + std::min(end, length_), std::max(end, length_) - std::min(end, length_));
  length_ = end;
  read_position_ = std::min(read_position_, end);
  if (fixed_size_ > 0) fixed_size_ = length;
}

void DataStreamByteArray::ReleaseStorage() {
  WipeMemory(Storage(), length_);
  heap_.reset();
  capacity_ = kInlineSize;
  length_ = read_position_ = 0;
}

void DataStreamByteArray::WipeAndClear() {
  ReleaseStorage();
  fixed_size_ = 0;
}

size_t DataStreamByteArray::ReadData(std::span<uint8_t> buffer, ReadMode mode) {
  const size_t count = std::min(buffer.size(), Unread().size());
  std::copy_n(Unread().begin(), count, buffer.begin());
  if (mode == ReadMode::Consume || (mode == ReadMode::ConsumeIfWhole && count == buffer.size())) Skip(count);
  return count;
}

void DataStreamByteArray::Skip(size_t count) { read_position_ += std::min(count, Unread().size()); }

ReadResult DataStreamByteArray::ReadFrom(DataStream& source) {
  // Asks only for what is missing, so a later call resumes: with 4 of 10 bytes held, it takes at
  // most 6.
  DataStreamCopyData(*this, source, fixed_size_ > 0 ? fixed_size_ - std::min(fixed_size_, Length()) : SIZE_MAX);
  if (fixed_size_ > 0 && IsComplete()) return ReadResult::Complete;
  if (source.MoreComing()) return ReadResult::NeedMoreData;
  if (fixed_size_ > 0) RaiseError(STATUS_STREAM_TRUNCATED);
  return ReadResult::Complete;
}

}  // namespace torvi
