#include "foundation/files/safe_write_file.h"

#include "foundation/memory/allocator.h"

namespace torvi {

Status SafeWriteFile::Open(FileMode mode) {
  IgnoreStatus(Close());
  if (!target_.IsWritable()) return STATUS_ACCESS_DENIED;
  RETURN_IF_ERROR(target_.CreateTempSibling(u"vyr", *this));
  write_status_ = FileObject::Open(mode | FILE_WRITE | FILE_BUFFERED | FILE_DENY_WRITE);
  return write_status_;
}

Status SafeWriteFile::Write(ByteView bytes) {
  if (IsOk(write_status_)) write_status_ = TrapFrame::Run([&] { return FileObject::Write(bytes); });
  return write_status_;
}

Status SafeWriteFile::CommitAndClose() {
  if (!IsOpen()) return STATUS_ERROR;
  const Status status = IsError(write_status_) ? write_status_ : target_.ReplaceWith(*this);
  IgnoreStatus(Close());
  return status;
}

Status SafeWriteFile::Close() {
  if (!HasPath()) return STATUS_OK;
  const UnlimitedAllocationScope unlimited;  // this runs while a refused allocation unwinds
  IgnoreStatus(FileObject::Close());
  IgnoreStatus(Delete());
  FileObject::operator=(FileObject());
  return STATUS_OK;
}

}  // namespace torvi
