#pragma once

#include <memory>

#include "foundation/streams/data_file_record.h"
#include "foundation/streams/stream_wrapper.h"

namespace torvi {

inline constexpr Status STATUS_DATA_FILE_BAD_HEADER{-4095};

/// The format of the engine's binary state files: a 12-byte header, then tagged records. Give it an open file, call
/// `ReadHeader` or `WriteHeader`, go through the records, and `Close`. Failures are raised.
class DataFile : public StreamWrapper {
 public:
  static constexpr uint32_t kFileVersion = 0x1000;

  using StreamWrapper::StreamWrapper;

  void ReadHeader();
  /// Null at the end of the file. A record whose payload is cut off comes with the bytes that are there.
  std::unique_ptr<DataFileRecord> ReadRecord();

  void WriteHeader(uint32_t application_version, uint8_t tag_width, uint8_t length_width);
  /// An empty record in this file's layout.
  DataFileRecord CreateRecord(uint32_t tag) const { return DataFileRecord(tag, layout_); }
  /// A record too long for the length field is raised before any of it is written.
  void WriteRecord(DataFileRecord& record) { record.WriteTo(*this); }

  const RecordLayout& Layout() const { return layout_; }
  uint32_t FileVersion() const { return file_version_; }
  uint32_t ApplicationVersion() const { return application_version_; }

 private:
  RecordLayout layout_;
  uint32_t file_version_ = 0;
  uint32_t application_version_ = 0;
};

}  // namespace torvi
