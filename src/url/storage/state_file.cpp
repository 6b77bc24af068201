/*
 * Reads and writes a file of tagged records that ends in a checksum, with a backup to fall back
 * on. Writer and reader build the checksum with the same function, record by record, so both must
 * visit the records in the same order. A file that fails the check is deleted on reading, and the
 * backup is tried next.
 */
#include "url/storage/state_file.h"

#include <zlib.h>

#include "foundation/files/safe_write_file.h"

namespace torvi {
namespace {

constexpr uint32_t kChecksumTag = 0x7F;

uint32_t AddToChecksum(uint32_t checksum, const DataFileRecord& record) {
  // For a null buffer zlib returns its initial value, which would lose the running sum.
  if (record.Payload().empty()) return checksum;
  // The sum so far and the tag seed the next step, so a changed tag or order shows as well as a
  // changed payload.
  return static_cast<uint32_t>(crc32_z(checksum + record.Tag(), record.Payload().data(), record.Payload().size()));
}

}  // namespace

StateFile::Records StateFile::ReadIntact(WideView name) const {
  FileObject file(name, folder_);
  RaiseIfError(file.Open(FILE_READ));
  DataFile data(file);
  data.ReadHeader();
  if (data.ApplicationVersion() != version_) RaiseError(STATUS_DATA_FILE_BAD_HEADER);
  Records records;
  uint32_t checksum = 0;
  while (auto record = data.ReadRecord()) {
    record->ReadChildren();
    if (record->Tag() == kChecksumTag && record->GetIntField(kChecksumTag) == checksum) return records;
    checksum = AddToChecksum(checksum, *record);
    records.push_back(std::move(record));
  }
  // The end came without a matching checksum; a checksum record with another value does not end
  // the loop.
  RaiseError(STATUS_STREAM_TRUNCATED);
}

StateFile::Records StateFile::Read() const {
  for (const WideString& name : {name_, BackupName()}) {
    // A file that was never written is no damage to recover from.
    if (!FileObject(name, folder_).Exists()) continue;
    Records records;
    const Status status = TrapFrame::Run([&] { records = ReadIntact(name); });
    if (IsOk(status)) return records;
    // A lack of memory says nothing about the file, so it must not lead to the deletion below.
    if (status == STATUS_NO_MEMORY) RaiseOutOfMemory();
    // It must not become the backup at the next write.
    IgnoreStatus(FileObject(name, folder_).Delete());
  }
  return {};
}

Status StateFile::Write(const std::function<void(const RecordWriter&)>& write_records) const {
  return TrapFrame::Run([&] {
    SafeWriteFile file(name_, folder_);
    RaiseIfError(file.Open(FILE_WRITE | FILE_DENY_WRITE | FILE_BUFFERED));
    DataFile data(file);
    data.WriteHeader(version_, kRecordLayout.tag_width, kRecordLayout.length_width);
    uint32_t checksum = 0;
    const RecordWriter write = [&](uint32_t tag, const std::function<void(DataFileRecord&)>& fill) {
      DataFileRecord record = data.CreateRecord(tag);
      fill(record);
      checksum = AddToChecksum(checksum, record);
      data.WriteRecord(record);
    };
    write_records(write);
    // The value is stored before this record is itself added to the sum, so it covers just the
    // records before it.
    write(kChecksumTag, [&](DataFileRecord& record) { record.WriteIntField(kChecksumTag, checksum); });
    // Only now, with all records written, does the backup change; an error raised earlier leaves
    // it as it was.
    if (FileObject previous(name_, folder_); previous.Exists())
      IgnoreStatus(FileObject(BackupName(), folder_).ReplaceWith(previous));
    return data.Close();
  });
}

void StateFile::DeleteBackup() const { IgnoreStatus(FileObject(BackupName(), folder_).Delete()); }

}  // namespace torvi
