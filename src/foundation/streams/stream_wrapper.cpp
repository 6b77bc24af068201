/*
 * Reads a file in blocks into a consuming buffer and writes straight through to it. The file may
 * therefore be further on than the stream. The first failure stays in `status_`, blocks later
 * writes and decides how Close ends the file, so a caller must call Close to have a safe write
 * committed.
 */
#include "foundation/streams/stream_wrapper.h"

#include <array>

namespace torvi {

StreamWrapper::StreamWrapper(FileBase& file) : file_(&file) { buffer_.SetConsume(true); }

// The pointer must not be null, as it is dereferenced before ownership is taken.
StreamWrapper::StreamWrapper(std::unique_ptr<FileBase> file) : StreamWrapper(*file) { owned_file_ = std::move(file); }

void StreamWrapper::NoteFailure(Status status) {
  if (IsOk(status_)) status_ = status;
}

Status StreamWrapper::Close() {
  if (!file_) return status_;
  NoteFailure(IsOk(status_) && file_->Kind() == FileKind::SafeWrite ? file_->CommitAndClose() : file_->Close());
  file_ = nullptr;
  owned_file_.reset();
  return status_;
}

void StreamWrapper::Fill(size_t wanted) {
  while (file_ && buffer_.Length() < wanted && !file_->AtEnd()) {
    constexpr size_t kBlockSize = 8192;
    std::array<uint8_t, kBlockSize> block;
    size_t count = 0;
    NoteFailure(file_->Read(block, count));
    // Tests the kept status, so an earlier failure raises here even if this read succeeded.
    RaiseIfError(status_);
    buffer_.Append({block.data(), count});
    WipeMemory(block.data(), count);
  }
}

size_t StreamWrapper::ReadData(std::span<uint8_t> buffer, ReadMode mode) {
  Fill(buffer.size());
  return buffer_.ReadData(buffer, mode);
}

void StreamWrapper::WriteData(ByteView bytes) {
  if (IsOk(status_)) NoteFailure(file_ ? file_->Write(bytes) : STATUS_ERROR);
  RaiseIfError(status_);
}

// May read from the file to find out, and so may raise.
bool StreamWrapper::DataAvailable() {
  Fill(1);
  return buffer_.DataAvailable();
}

}  // namespace torvi
