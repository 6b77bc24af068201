/*
 * Reads the index of a table file and hands out its tables by name, ignoring case. GetTable
 * prefers a handle that is still in use, then bytes kept by the cache, then LoadTableData, which
 * reads the file or builds a reverse table by calling GetTable again. When the last holder drops a
 * handle, its deleter puts the name on the cache's recency list. LoadIndex must succeed before
 * GetTable has anything to return.
 */
#include "text/encodings/encoding_table_manager.h"

#include <algorithm>
#include <ranges>

#include "foundation/bytes.h"
#include "foundation/files/file_object.h"
#include "foundation/strings/ascii.h"
#include "text/encodings/cjk_tables.h"

namespace torvi {
namespace {

constexpr uint32_t kMagic = 0xFE01;
constexpr uint8_t kHasTrailingByte = 0x80;
constexpr size_t kRecentTableCount = 4;

uint32_t NumberAt(std::string_view bytes, size_t offset, size_t width) {
  return static_cast<uint32_t>(DecodeInteger(AsBytes(bytes.substr(offset, width)), ByteOrder::LittleEndian));
}

Status ReadRange(WideView path, uint32_t offset, uint32_t length, NarrowString& bytes) {
  FileObject file(path);
  RETURN_IF_ERROR(file.Open(FILE_READ));
  // The sum is taken in 64 bits so that a large offset cannot wrap past the check, which precedes
  // the resize so that a bad length allocates nothing.
  if (uint64_t{offset} + length > file.GetLength()) return STATUS_CORRUPT_ENCODING_FILE;
  RETURN_IF_ERROR(file.SetPosition(offset));
  bytes.resize(length);
  return file.ReadExactly({reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace

// Binary search over the pair numbers. A stored second number of 0 looks the same as a missing
// pair.
uint16_t EncodingTable::FindPair(uint16_t first) const {
  const auto pairs = std::views::iota(size_t{0}, PairCount());
  const auto found = std::ranges::lower_bound(pairs, first, {}, [&](size_t pair) { return First(pair); });
  return found != pairs.end() && First(*found) == first ? Second(*found) : 0;
}

Status EncodingTableManager::LoadIndex(WideView path) {
  path_ = path;
  index_.clear();
  // Handles from an earlier file know the old cache only weakly, so their release leaves the new
  // one alone.
  cache_ = std::make_shared<Cache>();
  NarrowString header;
  RETURN_IF_ERROR(ReadRange(path_, 0, 4, header));
  if (NumberAt(header, 0, 2) != kMagic) return STATUS_OK;
  RETURN_IF_ERROR(ReadRange(path_, 0, NumberAt(header, 2, 2), header));
  return ParseIndex(header);
}

/// After eight fixed bytes come, for n tables: n + 1 offsets, n lengths, n offsets of names, n flags, the names.
Status EncodingTableManager::ParseIndex(std::string_view header) {
  if (header.size() < 8) return STATUS_OK;
  const size_t count = NumberAt(header, 4, 2);
  // For two tables the offsets start at 8, the lengths at 20, the name offsets at 28, the flags at
  // 32 and the names at 34, which is 12 + 11 * 2.
  if (12 + 11 * count >= header.size()) return STATUS_CORRUPT_ENCODING_FILE;

  decltype(index_) index;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t offset = NumberAt(header, 8 + 4 * i, 4);
    const uint32_t end = NumberAt(header, 12 + 4 * i, 4);
    const uint32_t length = NumberAt(header, 12 + 4 * count + 4 * i, 4);
    const uint32_t name_offset = NumberAt(header, 12 + 8 * count + 2 * i, 2);
    // Testing end > offset keeps an empty table from wrapping below zero when the byte is taken
    // off. With offset 100, end 201 and the flag set, at most 100 bytes remain.
    const bool padded = (NumberAt(header, 12 + 10 * count + i, 1) & kHasTrailingByte) != 0 && end > offset;
    if (end < offset || name_offset >= header.size()) return STATUS_CORRUPT_ENCODING_FILE;

    const std::string_view name = header.substr(name_offset);
    index[ToLowerAscii(name.substr(0, name.find('\0')))] = {offset, std::min(length, end - offset - padded)};
  }
  index_ = std::move(index);
  return STATUS_OK;
}

bool EncodingTableManager::HasTable(std::string_view name) const {
  const NarrowString key = ToLowerAscii(name);
  if (index_.contains(key)) return true;
  // A reverse table can be built for a double-byte set, and for a single-byte table that exists under its own name.
  const size_t suffix = key.find("-rev");
  return suffix != key.npos && (IsDoubleByteTableName(key) || index_.contains(key.substr(0, suffix)));
}

EncodingTable EncodingTableManager::GetTable(std::string_view name) {
  if (!HasTable(name)) return {};
  const NarrowString key = ToLowerAscii(name);
  if (auto held = cache_->tables[key].handle.lock()) return EncodingTable(std::move(held));

  std::shared_ptr<const NarrowString> data = cache_->tables[key].data;
  if (!data) data = LoadTableData(key);  // Building a reverse table takes and releases others.
  if (!data) return {};
  Cache::Table& table = cache_->tables[key];
  table.data = data;
  // A held table must be off the list, or later releases could clear the cache's pointer to it.
  std::erase(cache_->recent, key);

  // The handle keeps the bytes alive, and tells the cache when the last holder lets go.
  std::shared_ptr<const NarrowString> handle(data.get(), [data, key, cache = std::weak_ptr(cache_)](auto*) {
    if (const auto owner = cache.lock()) owner->Release(key);
  });
  table.handle = handle;
  return EncodingTable(std::move(handle));
}

// With A, B, C and D on the list, releasing E clears A's data pointer. A's entry stays in the map,
// and its next GetTable loads the bytes again.
void EncodingTableManager::Cache::Release(const NarrowString& name) {
  recent.push_back(name);
  if (recent.size() <= kRecentTableCount) return;
  tables[recent.front()].data.reset();
  recent.pop_front();
}

void EncodingTableManager::FlushUnused() {
  for (const NarrowString& name : cache_->recent) cache_->tables[name].data.reset();
  cache_->recent.clear();
}

std::shared_ptr<const NarrowString> EncodingTableManager::LoadTableData(const NarrowString& name) {
  NarrowString bytes;
  if (const auto stored = index_.find(name); stored != index_.end()) {
    if (IsError(ReadRange(path_, stored->second.offset, stored->second.length, bytes))) return nullptr;
  } else {
    const EncodingTable forward = GetTable(ForwardTableOf(name));
    if (!forward) return nullptr;
    bytes = BuildReverseTable(name, forward, GetTable("zz-revbuild").Bytes());
    if (bytes.empty()) return nullptr;
  }
  return std::make_shared<const NarrowString>(std::move(bytes));
}

// The result views a key of the index, so it holds only until the index changes. For
// "jis-0208-rev-1" it tries "jis-0208", then "jis-0208-table".
std::string_view EncodingTableManager::ForwardTableOf(std::string_view reverse_name) const {
  const size_t suffix = reverse_name.find("-rev");
  if (suffix == reverse_name.npos) return {};
  const NarrowString base(reverse_name.substr(0, suffix));
  auto forward = index_.find(base);
  if (forward == index_.end()) forward = index_.find(base + "-table");
  return forward == index_.end() ? std::string_view() : forward->first;
}

}  // namespace torvi
