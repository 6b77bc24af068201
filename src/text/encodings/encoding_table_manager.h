#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string_view>

#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

inline constexpr Status STATUS_CORRUPT_ENCODING_FILE{-10};

/// A shared, read-only table of the encoding-table file. Its numbers are little-endian.
class EncodingTable {
 public:
  static constexpr char16_t kUnmapped = 0xFFFD;

  EncodingTable() = default;
  explicit EncodingTable(std::shared_ptr<const NarrowString> data) : data_(std::move(data)), bytes_(*data_) {}

  explicit operator bool() const { return data_ != nullptr; }
  std::string_view Bytes() const { return bytes_; }
  size_t WordCount() const { return bytes_.size() / 2; }

  /// The 16-bit number at a byte offset that lies inside the table.
  uint16_t WordAtOffset(size_t offset) const {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes_[offset]) | static_cast<uint8_t>(bytes_[offset + 1]) << 8);
  }
  /// The character at a position of a forward table; kUnmapped beyond its end.
  char16_t At(size_t position) const { return position < WordCount() ? WordAtOffset(position * 2) : kUnmapped; }

  // A table of pairs of 16-bit numbers.
  size_t PairCount() const { return bytes_.size() / 4; }
  uint16_t First(size_t pair) const { return WordAtOffset(pair * 4); }
  uint16_t Second(size_t pair) const { return WordAtOffset(pair * 4 + 2); }
  /// The second number of the pair that begins with `first`, or 0. The pairs are sorted.
  uint16_t FindPair(uint16_t first) const;

 private:
  std::shared_ptr<const NarrowString> data_;
  std::string_view bytes_;
};

/// Serves the tables of "encoding.bin". A table is read on first use and shared while it is held; the four released
/// last stay in memory. Reverse tables, named "...-rev", "...-rev-1" and "...-rev-2", are built from forward ones.
class EncodingTableManager : public Singleton<EncodingTableManager> {
 public:
  /// A file of another kind gives no tables and no error.
  Status LoadIndex(WideView path);

  bool HasTable(std::string_view name) const;
  /// False when the table is missing or cannot be read.
  EncodingTable GetTable(std::string_view name);
  /// Frees the tables that nobody holds.
  void FlushUnused();

 private:
  struct Location {
    uint32_t offset;
    uint32_t length;
  };

  Status ParseIndex(std::string_view header);
  std::shared_ptr<const NarrowString> LoadTableData(const NarrowString& name);
  std::string_view ForwardTableOf(std::string_view reverse_name) const;

  /// The tables read so far. A held table is reached through its handle; a released one waits on the recency list
  /// until four others have been released after it. Handles outlive the manager, so they know it only weakly.
  struct Cache {
    struct Table {
      std::shared_ptr<const NarrowString> data;
      std::weak_ptr<const NarrowString> handle;
    };
    void Release(const NarrowString& name);

    std::map<NarrowString, Table> tables;  // By lower-case name.
    std::deque<NarrowString> recent;       // Released tables, oldest first.
  };

  WideString path_;
  std::map<NarrowString, Location, std::less<>> index_;  // By lower-case name, like the tables.
  std::shared_ptr<Cache> cache_ = std::make_shared<Cache>();
};

}  // namespace torvi
