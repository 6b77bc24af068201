/*
 * Gives one interface to a file on disk and to a member of an archive, chosen from the path in
 * `Construct`. Operations that need the host's file system go through `OnDisk`, which is null for
 * an archive member and when there is no file. Each operation then decides what those two cases
 * mean: some treat a member as a success with nothing to do, others refuse it.
 */
#include "foundation/files/file_object.h"

#include "foundation/files/low_level_file.h"
#include "foundation/files/zip_archive_cache.h"
#include "foundation/memory/allocator.h"

namespace torvi {

FileObject& FileObject::operator=(const FileObject& other) {
  if (this == &other) return *this;
  // The copy is made before either field changes, so a raise here leaves this object as it was.
  // The copy is closed, even when the source is open.
  auto file = other.file_ ? other.file_->CreateCopy() : nullptr;
  path_ = other.path_;
  file_ = std::move(file);
  return *this;
}

Status FileObject::Construct(WideView name, Folder folder) {
  path_ = ResolvePath(name, folder);
  // Dropped before the checks, so a failed call does not leave the new path paired with the old
  // file.
  file_.reset();
  if (path_.empty()) return STATUS_ERROR;
  if (const auto member = SplitArchivePath(path_)) return ZipFile::Create(*member, file_);
  file_ = std::make_unique<LowLevelFile>(path_);
  return STATUS_OK;
}

LowLevelFile* FileObject::OnDisk() const {
  return file_ && file_->Kind() == FileKind::Plain ? static_cast<LowLevelFile*>(file_.get()) : nullptr;
}

WideView FileObject::GetFileName() const {
  const size_t separator = path_.find_last_of(u"\\/");
  // Without a slash the name starts after a colon: in `C:a.txt` the colon is at 1 and the name
  // starts at 2. With neither, `npos` + 1 wraps to 0 and the whole path is the name.
  return WideView(path_).substr((separator != path_.npos ? separator : path_.find(':')) + 1);
}

// Keeps the closing separator, so a name can be appended directly.
WideView FileObject::GetFolderPart() const { return WideView(path_).substr(0, path_.size() - GetFileName().size()); }

bool FileObject::IsFolder() const { return OnDisk() && OnDisk()->Stat().value_or(platform::PlatformStat()).is_folder; }

uint32_t FileObject::GetLastModified() const {
  return OnDisk() ? OnDisk()->Stat().value_or(platform::PlatformStat()).ModifiedSeconds() : 0;
}

std::optional<int64_t> FileObject::GetModifiedTime() const {
  if (!OnDisk()) return std::nullopt;
  // Unlike `GetLastModified`, which falls back to a default, this lets a caller tell a failed
  // lookup from a real time.
  const std::optional<platform::PlatformStat> stat = OnDisk()->Stat();
  return stat ? std::optional(stat->modified_ns) : std::nullopt;
}

Status FileObject::SetPosition(int64_t offset, SeekOrigin origin) {
  return file_ ? file_->SetPosition(offset, origin) : STATUS_ERROR;
}

Status FileObject::Read(std::span<uint8_t> buffer, size_t& count) {
  // Set first, so `count` is defined even when there is no file to read.
  count = 0;
  return file_ ? file_->Read(buffer, count) : STATUS_ERROR;
}

// An archive's member cannot be changed, but cutting, committing or deleting it is no error; writing to it is.
bool FileObject::IsArchiveMember() const { return file_ && !OnDisk(); }

Status FileObject::SetLength(uint64_t length) {
  return OnDisk() ? OnDisk()->SetLength(length) : IsArchiveMember() ? STATUS_OK : STATUS_ERROR;
}

Status FileObject::Commit() { return OnDisk() ? OnDisk()->Commit() : IsArchiveMember() ? STATUS_OK : STATUS_ERROR; }

Status FileObject::ReplaceWith(FileObject& source) {
  if (!OnDisk() || !source.OnDisk()) return STATUS_ERROR;
  // Both objects are closed before the host call and stay closed, whatever it returns.
  RETURN_IF_ERROR(source.file_->Close());
  RETURN_IF_ERROR(file_->Close());
  return platform::ReplaceHostFile(source.OnDisk()->HostPath(), OnDisk()->HostPath());
}

Status FileObject::CopyContents(const FileObject& source, bool refuse_if_exists) {
  if (!OnDisk() || !source.file_ || (refuse_if_exists && Exists())) return STATUS_ERROR;
  RETURN_IF_ERROR(file_->Close());
  RETURN_IF_ERROR(OnDisk()->MakeParentFolders());
  if (source.OnDisk()) return platform::CopyHostFile(source.OnDisk()->HostPath(), OnDisk()->HostPath());
  RETURN_IF_ERROR(file_->Open(FILE_WRITE));
  // The cast relies on `Construct`: a file that is not on disk came from `ZipFile::Create` and has
  // its content in memory.
  const Status written = file_->Write(static_cast<const MemoryFile&>(*source.file_).Content());
  const Status closed = file_->Close();
  // The file is closed even after a failed write, and the write's error wins because it came
  // first.
  return IsError(written) ? written : closed;
}

Status FileObject::Delete() {
  return OnDisk() ? platform::DeleteHostPath(OnDisk()->HostPath()) : IsArchiveMember() ? STATUS_OK : STATUS_ERROR;
}

Status FileObject::DeleteTree() {
  return OnDisk() ? platform::DeleteHostTree(OnDisk()->HostPath()) : IsArchiveMember() ? STATUS_OK : STATUS_ERROR;
}

Status FileObject::MakeFolder() const {
  // A folder cannot be made inside an archive, so a member is an error here, unlike in `Delete`.
  return OnDisk() ? platform::MakeHostFolders(OnDisk()->HostPath()) : STATUS_ERROR;
}

Status FileObject::CreateTempSibling(WideView prefix, FileObject& sibling) const {
  if (!OnDisk()) return STATUS_ERROR;
  RETURN_IF_ERROR(OnDisk()->MakeParentFolders());
  const std::string own_path = OnDisk()->HostPath();
  // For `/data/a.txt` this is 6, so the prefix `tmp` gives `/data/tmp` as the start of the unique
  // name.
  const size_t name_start = own_path.rfind('/') + 1;
  std::string path = own_path.substr(0, name_start) + ToUtf8(prefix);
  const UnlimitedAllocationScope unlimited;  // a file that nobody learns the name of would stay for ever
  RETURN_IF_ERROR(platform::MakeUniqueHostFile(path));
  // The host call leaves the final name in `path`. Its last part is joined to this file's own
  // folder part, so the sibling's path has the same form as this one's and not the host's.
  return sibling.Construct(Concat(GetFolderPart(), FromUtf8(path.substr(name_start))));
}

// Picks a free name but creates nothing. If all 999 numbers are taken it fails and `path` is
// unchanged.
Status MakeUniqueFileName(WideString& path) {
  constexpr int kLastNumber = 999;
  const FileObject file(path);
  if (!file.Exists()) return STATUS_OK;
  const size_t dot = path.rfind('.');
  // A dot starts an extension only after the first character of the name. `/a/b.txt` has its dot
  // at 4, past the folder's 3, and becomes `/a/b (1).txt`; `/a/.rc` has it at 3 and becomes
  // `/a/.rc (1)`. A dot in a folder's name is ruled out the same way.
  const size_t stem_end = dot != path.npos && dot > file.GetFolderPart().size() ? dot : path.size();
  for (int number = 1; number <= kLastNumber; ++number) {
    WideString candidate = Concat(path.substr(0, stem_end), u" (", ToWideString(number), u")", path.substr(stem_end));
    if (FileObject(candidate).Exists()) continue;
    path = std::move(candidate);
    return STATUS_OK;
  }
  return STATUS_ERROR;
}

}  // namespace torvi
