/*
 * Reads and writes the header of a data file, whose tag and length widths then set the layout of
 * the records that follow.
 */
#include "foundation/streams/data_file.h"

namespace torvi {
namespace {

constexpr IntegerFormat kVersionFormat{4};
constexpr IntegerFormat kWidthFormat{2};

}  // namespace

void DataFile::ReadHeader() {
  uint32_t tag_width = 0;
  uint32_t length_width = 0;
  const bool whole = ReadIntegerFromStream(*this, file_version_, kVersionFormat) &&
                     ReadIntegerFromStream(*this, application_version_, kVersionFormat) &&
                     ReadIntegerFromStream(*this, tag_width, kWidthFormat) &&
                     ReadIntegerFromStream(*this, length_width, kWidthFormat);
  layout_ = {.tag_width = static_cast<uint8_t>(tag_width), .length_width = static_cast<uint8_t>(length_width)};
  // One of the two widths may be 0, but not both.
  if (whole && (layout_.tag_width > 0 || layout_.length_width > 0)) return;
  NoteFailure(whole ? STATUS_DATA_FILE_BAD_HEADER : STATUS_ERROR);
  // Raises whatever `Close` returns, since `RaiseError` turns STATUS_OK into STATUS_ERROR.
  RaiseError(Close());
}

std::unique_ptr<DataFileRecord> DataFile::ReadRecord() {
  if (!DataAvailable()) return nullptr;
  auto record = std::make_unique<DataFileRecord>(0, layout_);
  const Status status = TrapFrame::Run([&] { record->ReadFrom(*this); });
  // A record that breaks off before its payload counts as the end of the file; other failures are
  // raised again.
  if (status == STATUS_STREAM_TRUNCATED) return nullptr;
  RaiseIfError(status);
  return record;
}

void DataFile::WriteHeader(uint32_t application_version, uint8_t tag_width, uint8_t length_width) {
  file_version_ = kFileVersion;
  application_version_ = application_version;
  layout_ = {.tag_width = tag_width, .length_width = length_width};
  // Order and widths must match `ReadHeader`: 4 + 4 + 2 + 2 makes 12 bytes.
  WriteIntegerToStream(file_version_, kVersionFormat, *this);
  WriteIntegerToStream(application_version_, kVersionFormat, *this);
  WriteIntegerToStream(tag_width, kWidthFormat, *this);
  WriteIntegerToStream(length_width, kWidthFormat, *this);
}

}  // namespace torvi
