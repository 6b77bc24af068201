#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string_view>

#include "foundation/files/file_object.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// The bytes of an outgoing body: a run of texts and files, of which only the texts are in memory.
class UploadStream {
 public:
  UploadStream() = default;
  UploadStream(UploadStream&&) = default;
  ~UploadStream();

  void AppendText(std::string_view text);
  /// The file counts with the length that it has now.
  void AppendFile(WideView path);

  uint64_t Length() const { return length_; }
  uint64_t Position() const { return position_; }
  bool AtEnd() const { return position_ == length_; }
  void Rewind();
  /// Raises when a file cannot be read or has become shorter.
  size_t Read(std::span<uint8_t> buffer);

 private:
  struct Segment {
    NarrowString text;
    WideString path;
    uint64_t length;
  };

  void ReadFile(const Segment& segment, std::span<uint8_t> buffer);

  std::deque<Segment> segments_;
  FileObject file_;
  uint64_t length_ = 0;
  uint64_t position_ = 0;
  size_t index_ = 0;
  uint64_t offset_ = 0;
};

}  // namespace torvi
