#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "foundation/bytes.h"
#include "foundation/files/file_object.h"

namespace torvi {

/// The data of one load: in memory while they are small, else in a file. The URL and its readers share them.
/// A kind that transforms what arrives (MIME, multipart) overrides StoreData and SetFinished.
class CacheStorage {
 public:
  enum class Form { Bytes, WideText };
  enum class FileOwner {
    Cache,  // the file goes when the data go, unless KeepFile is called
    User,
  };

  explicit CacheStorage(Form form = Form::Bytes) : form_(form) {}
  /// Finished data that lie in a file already.
  CacheStorage(WideView path, uint64_t size, FileOwner owner);
  CacheStorage(const CacheStorage&) = delete;
  CacheStorage& operator=(const CacheStorage&) = delete;
  virtual ~CacheStorage();

  virtual Status StoreData(ByteView data);
  /// No more data will come, whether or not they are complete.
  virtual Status SetFinished();
  /// Of data that arrive in parts, one replacing the other: the latest part. Null for other data.
  virtual std::shared_ptr<CacheStorage> CurrentPart() const { return nullptr; }
  /// The part that a new reader gets, which it then has taken; null for data that do not come in parts.
  virtual std::shared_ptr<CacheStorage> TakePartForReader() { return CurrentPart(); }
  /// Lets a resumed load add to finished data.
  void Reopen() { finished_ = false; }

  /// Raises when the file has lost the bytes asked for.
  size_t Read(uint64_t offset, std::span<uint8_t> buffer);

  Form GetForm() const { return form_; }
  uint64_t Size() const { return size_; }
  bool IsFinished() const { return finished_; }
  bool IsInFile() const { return !path_.empty(); }
  bool IsInCacheFile() const { return IsInFile() && owner_ == FileOwner::Cache; }
  const WideString& FilePath() const { return path_; }
  /// False when somebody has removed or changed the file.
  bool IsIntact() const;

  Status SaveAs(WideView path);
  Status MoveToFile(WideView path, FileOwner owner);
  Status MoveToCacheFile();
  /// The cache index names the file, so it stays for the next session.
  void KeepFile() { owner_ = FileOwner::User; }
  void CloseReader() { reader_ = FileObject(); }

 private:
  Status CopyTo(FileObject& file);
  void DropFile();

  const Form form_ = Form::Bytes;
  ByteVector memory_;
  WideString path_;
  FileOwner owner_ = FileOwner::Cache;
  FileObject writer_;
  FileObject reader_;
  uint64_t size_ = 0;
  bool finished_ = false;
};

}  // namespace torvi
