/*
 * Splits paths that run through an archive, reads the member they name and serves it as a file
 * from memory. ZipFile::Create takes the bytes from the cache when there is one and otherwise
 * opens the archive for that single read. The cache maps an archive's path to the open archive,
 * compares the file's length and time at each later read, and drops the entry when its timer
 * fires.
 */
#include "foundation/files/zip_archive_cache.h"

#include <algorithm>

#include "foundation/files/low_level_file.h"

namespace torvi {

std::optional<ArchivePath> SplitArchivePath(WideView path) {
  // The first name with the extension that is not a real folder is the archive: a folder may be named like one.
  for (const WideView marker : {u".zip\\", u".wgt\\"}) {
    for (size_t start = path.find(marker); start != path.npos; start = path.find(marker, start + 1)) {
      const size_t member_start = start + marker.size();
      // For a.zip\b.txt the marker starts at 1 and the member at 6, which gives a.zip, without the
      // slash, and b.txt.
      const ArchivePath split{path.substr(0, member_start - 1), path.substr(member_start)};
      const auto info = platform::StatHostPath(HostPathOf(split.archive));
      if (!info || !info->is_folder) return split;
    }
  }
  return std::nullopt;
}

Status ZipFile::ReadLine(NarrowString& line) {
  constexpr size_t kLineBlock = 4096;
  const std::string_view block = AsText(Content()).substr(GetPosition()).substr(0, kLineBlock);
  const size_t end = std::min(block.find_first_of("\r\n"), block.size());
  line = block.substr(0, end);
  // Without a break in the block nothing is skipped, and the next call goes on with the same line.
  const size_t line_break = block.substr(end).starts_with("\r\n") ? 2 : end < block.size() ? 1 : 0;
  return SetPosition(static_cast<int64_t>(GetPosition() + end + line_break));
}

Status ZipFile::Create(ArchivePath path, std::unique_ptr<FileBase>& file) {
  ByteVector content;
  if (ZipArchiveCache* cache = ZipArchiveCache::TryGet()) {
    RETURN_IF_ERROR(cache->ReadMember(path, content));
  } else {
    ZipArchive archive;
    RETURN_IF_ERROR(archive.Open(path.archive));
    RETURN_IF_ERROR(archive.ReadMember(path.member, content));
  }
  file = std::make_unique<ZipFile>(std::move(content));
  return STATUS_OK;
}

Status ZipArchiveCache::Open(WideView path, OpenArchive& open) {
  const auto info = platform::StatHostPath(HostPathOf(path));
  if (!info) return STATUS_NOT_FOUND;
  RETURN_IF_ERROR(open.archive.Open(path));
  open.length = info->length;
  open.modified_ns = info->modified_ns;
  return STATUS_OK;
}

Status ZipArchiveCache::ReadMember(ArchivePath path, ByteVector& content) {
  constexpr uint32_t kKeepOpenMs = 60'000;
  const auto [place, is_new] = archives_.try_emplace(WideString(path.archive));
  OpenArchive& open = place->second;
  const auto info = is_new ? std::nullopt : platform::StatHostPath(HostPathOf(path.archive));
  if (is_new || !info || info->length != open.length || info->modified_ns != open.modified_ns) {
    if (const Status status = Open(path.archive, open); IsError(status)) {
      // The entry goes together with its timer, so the map keeps only archives that could be
      // opened.
      archives_.erase(place);
      return status;
    }
  }
  // Map iterators stay valid while other entries come and go, so the timer can hold its own place.
  if (!open.close_timer) open.close_timer.emplace([this, place = place] { archives_.erase(place); });
  open.close_timer->Start(kKeepOpenMs);
  return open.archive.ReadMember(path.member, content);
}

}  // namespace torvi
