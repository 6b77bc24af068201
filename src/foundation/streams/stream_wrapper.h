#pragma once

#include <memory>

#include "foundation/files/file_base.h"
#include "foundation/streams/data_stream_byte_array.h"

namespace torvi {

/// An open file as a data stream. A failed read or write is raised.
class StreamWrapper : public DataStream {
 public:
  /// Borrows the file.
  explicit StreamWrapper(FileBase& file);
  explicit StreamWrapper(std::unique_ptr<FileBase> file);

  /// Closes the file; a `SafeWriteFile` is committed unless a write failed. Returns the first failure since opening.
  Status Close();

  size_t ReadData(std::span<uint8_t> buffer, ReadMode mode = ReadMode::Consume) override;
  void WriteData(ByteView bytes) override;
  bool DataAvailable() override;

 protected:
  /// Makes `Close` fail, so that a file left half-written replaces nothing.
  void NoteFailure(Status status);

 private:
  void Fill(size_t wanted);

  std::unique_ptr<FileBase> owned_file_;
  FileBase* file_;
  DataStreamByteArray buffer_;
  Status status_ = STATUS_OK;
};

}  // namespace torvi
