/*
 * Reads members of a zip archive into memory. `Open` finds the end record in the file's tail,
 * loads the central directory it points to, and keeps that as `entries_`, sorted by name with case
 * ignored. `ReadMember` looks a name up there by binary search and has `Extract` read, unpack and
 * check the data. Every read of the archive after the file is opened goes through `ReadAt`, which
 * checks the range and seeks, so no method depends on where the last one left the position.
 */
#include "foundation/files/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "foundation/strings/string_utilities.h"

namespace torvi {
namespace {

// APPNOTE §4.3: each record's signature, fixed size, and the offsets of the fields that are read.
namespace local_header {
constexpr std::string_view kSignature = "PK\3\4";
constexpr size_t kSize = 30, kNameLength = 26, kExtraLength = 28;
}  // namespace local_header
namespace central_header {
constexpr std::string_view kSignature = "PK\1\2";
constexpr size_t kSize = 46, kFlags = 8, kMethod = 10, kCrc = 16, kCompressedSize = 20, kPlainSize = 24,
                 kNameLength = 28, kExtraLength = 30, kCommentLength = 32, kHeaderOffset = 42;
}  // namespace central_header
namespace end_record {
constexpr std::string_view kSignature = "PK\5\6";
constexpr size_t kSize = 22, kEntryCount = 8, kDirectorySize = 12, kDirectoryOffset = 16, kLongestComment = 0xFFFF;
}  // namespace end_record

/// APPNOTE §4.4.4 bit 11: the name is UTF-8. Without it the bytes are taken one character each.
constexpr uint16_t kUtf8NameFlag = 1 << 11;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
/// No deflated stream expands further, so a larger declared size is a lie and is not allocated.
constexpr uint64_t kBestDeflateRatio = 1032;

// The bytes must reach past the field; callers make sure of a record's fixed size before reading
// from it.
uint16_t Uint16At(ByteView bytes, size_t offset) {
  return static_cast<uint16_t>(DecodeInteger(bytes.subspan(offset, 2), ByteOrder::LittleEndian));
}

uint32_t Uint32At(ByteView bytes, size_t offset) {
  return static_cast<uint32_t>(DecodeInteger(bytes.subspan(offset, 4), ByteOrder::LittleEndian));
}

// Stored names and looked-up names both pass through here, so "a/b.js" and "a\b.js" mean the same
// member.
WideString MemberKey(WideView name) {
  WideString key(name);
  std::ranges::replace(key, '/', '\\');
  return key;
}

// Sorting and searching must use this same order, or the binary search in `FindMember` misses
// entries.
bool IsBefore(WideView a, WideView b) { return UniStrICmp(a, b) < 0; }

/// Succeeds only when the stream ends just as `output` is full.
Status Inflate(ByteVector& input, ByteVector& output) {
  // zlib refuses a null output pointer, which an empty vector may give, so a member of size 0
  // needs some address to point to.
  uint8_t nothing;
  z_stream stream{.next_in = input.data(),
                  .avail_in = static_cast<uInt>(input.size()),
                  .next_out = output.empty() ? &nothing : output.data(),
                  .avail_out = static_cast<uInt>(output.size())};
  // Negative window bits select a raw deflate stream, as zip members have no zlib header or
  // checksum. `Extract` checks the CRC instead.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return STATUS_NO_MEMORY;
  // One call is enough because all input and the whole output space are there. A stream longer
  // than declared never reaches `Z_STREAM_END`, and a shorter one leaves `avail_out` above 0.
  const bool whole = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_out == 0;
  inflateEnd(&stream);
  return whole ? STATUS_OK : STATUS_ERROR;
}

}  // namespace

bool IsZipFile(FileBase& file) {
  // A file that is already open is read from its current position and stays open, so it should
  // stand at its start.
  const bool was_open = file.IsOpen();
  if (!was_open && IsError(file.Open(FILE_READ))) return false;
  std::array<uint8_t, 4> start{};
  // The status is not needed: the array starts as zeros, and a file too short to fill it matches
  // neither signature.
  IgnoreStatus(file.ReadExactly(start));
  if (!was_open) IgnoreStatus(file.Close());
  // An archive without members consists of the end record alone and so begins with that signature.
  return AsText(start) == local_header::kSignature || AsText(start) == end_record::kSignature;
}

Status ZipArchive::Open(WideView path) {
  Close();
  const Status status = TrapFrame::Run([&] {
    RETURN_IF_ERROR(file_.Construct(path));
    RETURN_IF_ERROR(file_.Open(FILE_READ));
    return ReadDirectory();
  });
  // A directory that fails halfway leaves entries behind; closing drops them, so a failed archive
  // has no members.
  if (IsError(status)) Close();
  return status;
}

void ZipArchive::Close() {
  file_ = FileObject();
  entries_.clear();
}

Status ZipArchive::ReadAt(uint64_t offset, size_t size, ByteVector& bytes) {
  // Offsets and sizes come from the archive's 32-bit and 16-bit fields or from the file's length,
  // so the 64-bit sum does not wrap. Checking before the resize keeps a false size from being
  // allocated.
  if (offset + size > file_.GetLength()) return STATUS_ERROR;
  bytes.resize(size);
  RETURN_IF_ERROR(file_.SetPosition(static_cast<int64_t>(offset)));
  return file_.ReadExactly(bytes);
}

Status ZipArchive::ReadDirectory() {
  using namespace end_record;
  // The end record may be followed by a comment of up to 65535 bytes, so it starts at most 22 +
  // 65535 = 65557 bytes before the end.
  const size_t tail_size = std::min<uint64_t>(file_.GetLength(), kSize + kLongestComment);
  ByteVector tail;
  RETURN_IF_ERROR(ReadAt(file_.GetLength() - tail_size, tail_size, tail));
  // The search runs backwards from the last place where a whole record fits: in a tail of 100
  // bytes, from 78. A tail under 22 bytes is ruled out first, as the subtraction would wrap.
  const size_t start = tail_size < kSize ? WideView::npos : AsText(tail).rfind(kSignature, tail_size - kSize);
  if (start == WideView::npos) return STATUS_ERROR;
  ByteVector directory;
  RETURN_IF_ERROR(ReadAt(Uint32At(tail, start + kDirectoryOffset), Uint32At(tail, start + kDirectorySize), directory));
  return ParseDirectory(directory, Uint16At(tail, start + kEntryCount));
}

Status ZipArchive::ParseDirectory(ByteView directory, size_t entry_count) {
  using namespace central_header;
  // The count includes what `entries_` already holds, so the list must be empty at the start;
  // `Open` sees to that by calling `Close`.
  while (entries_.size() < entry_count) {
    if (directory.size() < kSize || !AsText(directory).starts_with(kSignature)) return STATUS_ERROR;
    const size_t name_length = Uint16At(directory, kNameLength);
    // A name of 8 bytes with 4 extra bytes and no comment makes 46 + 8 + 4 = 58, which is where
    // the next record starts.
    const size_t size = kSize + name_length + Uint16At(directory, kExtraLength) + Uint16At(directory, kCommentLength);
    if (size > directory.size()) return STATUS_ERROR;
    const std::string_view name = AsText(directory.subspan(kSize, name_length));
    entries_.push_back(
        {.name = MemberKey(Uint16At(directory, kFlags) & kUtf8NameFlag ? FromUtf8(name) : FromLatin1(name)),
         .method = Uint16At(directory, kMethod),
         .crc = Uint32At(directory, kCrc),
         .compressed_size = Uint32At(directory, kCompressedSize),
         .size = Uint32At(directory, kPlainSize),
         .header_offset = Uint32At(directory, kHeaderOffset)});
    directory = directory.subspan(size);
  }
  // Names that differ only in case count as equal, and the sort does not fix their order, so which
  // of them `FindMember` returns is open.
  std::ranges::sort(entries_, IsBefore, &Entry::name);
  return STATUS_OK;
}

// The pointer leads into `entries_` and holds only until the next `Open` or `Close`.
const ZipArchive::Entry* ZipArchive::FindMember(WideView name) const {
  const WideString key = MemberKey(name);
  const auto found = std::ranges::lower_bound(entries_, key, IsBefore, &Entry::name);
  return found != entries_.end() && UniStrEqualNoCase(found->name, key) ? &*found : nullptr;
}

std::vector<WideString> ZipArchive::MemberNames() const {
  std::vector<WideString> names;
  for (const Entry& entry : entries_) names.push_back(entry.name);
  return names;
}

Status ZipArchive::Extract(const Entry& entry, ByteVector& content) {
  using namespace local_header;
  ByteVector header;
  RETURN_IF_ERROR(ReadAt(entry.header_offset, kSize, header));
  if (!AsText(header).starts_with(kSignature)) return STATUS_ERROR;
  // The name and extra lengths are taken from the local header because its extra field may differ
  // from the directory's. A header at 1000 with a name of 8 bytes and no extra field puts the data
  // at 1038. Widening first keeps the sum from wrapping at 32 bits.
  const uint64_t offset =
      uint64_t{entry.header_offset} + kSize + Uint16At(header, kNameLength) + Uint16At(header, kExtraLength);
  if (entry.method == kStored) {
    RETURN_IF_ERROR(ReadAt(offset, entry.size, content));
  } else {
    // Ten compressed bytes may declare at most 10320 plain ones; a larger claim fails before
    // `content` is resized.
    if (entry.method != kDeflated || entry.size > entry.compressed_size * kBestDeflateRatio) return STATUS_ERROR;
    ByteVector compressed;
    RETURN_IF_ERROR(ReadAt(offset, entry.compressed_size, compressed));
    content.resize(entry.size);
    RETURN_IF_ERROR(Inflate(compressed, content));
  }
  return crc32_z(0, content.data(), content.size()) == entry.crc ? STATUS_OK : STATUS_ERROR;
}

Status ZipArchive::ReadMember(WideView name, ByteVector& content) {
  const Status status = TrapFrame::Run([&] {
    const Entry* entry = FindMember(name);
    return entry ? Extract(*entry, content) : STATUS_NOT_FOUND;
  });
  // `Extract` may fail with `content` already filled, for example on a wrong CRC, and such bytes
  // must not reach the caller.
  if (IsError(status)) content.clear();
  return status;
}

std::unique_ptr<MemoryFile> ZipArchive::OpenMember(WideView name) {
  ByteVector content;
  // The returned file owns its bytes and does not need the archive any more. Null stands for a
  // missing member and for a damaged one alike.
  return IsOk(ReadMember(name, content)) ? std::make_unique<MemoryFile>(std::move(content)) : nullptr;
}

}  // namespace torvi
