#include "network/upload/upload_stream.h"

#include <algorithm>

#include "foundation/bytes.h"

namespace torvi {

UploadStream::~UploadStream() {
  for (Segment& segment : segments_) Wipe(segment.text);
}

void UploadStream::AppendText(std::string_view text) {
  if (text.empty()) return;
  segments_.push_back({NarrowString(text), {}, text.size()});
  length_ += text.size();
}

void UploadStream::AppendFile(WideView path) {
  const uint64_t length = FileObject(path).GetLength();
  if (length == 0) return;
  segments_.push_back({{}, WideString(path), length});
  length_ += length;
}

void UploadStream::Rewind() { position_ = offset_ = index_ = 0; }

size_t UploadStream::Read(std::span<uint8_t> buffer) {
  size_t filled = 0;
  while (filled < buffer.size() && !AtEnd()) {
    const Segment& segment = segments_[index_];
    const auto piece = buffer.subspan(filled, std::min<uint64_t>(buffer.size() - filled, segment.length - offset_));
    if (segment.path.empty())
      std::copy_n(segment.text.data() + offset_, piece.size(), piece.data());
    else
      ReadFile(segment, piece);
    filled += piece.size();
    position_ += piece.size();
    offset_ += piece.size();
    if (offset_ < segment.length) continue;
    file_ = FileObject();
    offset_ = 0;
    ++index_;
  }
  return filled;
}

void UploadStream::ReadFile(const Segment& segment, std::span<uint8_t> buffer) {
  if (offset_ == 0) {
    RaiseIfError(file_.Construct(segment.path));
    RaiseIfError(file_.Open(FILE_READ));
  }
  RaiseIfError(file_.ReadExactly(buffer));
}

}  // namespace torvi
