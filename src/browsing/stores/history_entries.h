// The objects that the global history is made of: one entry per remembered address, and the folders that group
// entries by address prefix and by site.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/strings/wide_string.h"
#include "prefs/language/string_id.h"

namespace torvi {

/// What an object filed in an address tree is; the numbers are those that its owners test.
enum class HistoryType { Folder = 7, PageEntry = 226 };

/// Anything that an address tree holds.
class HistoryObject {
 public:
  virtual ~HistoryObject() = default;
  virtual HistoryType GetType() const = 0;
};

class HistoryFolder;
class HistoryPrefixFolder;

/// The base of page entries and folders. An entry is counted by the folder that it is filed under.
class HistoryEntry : public HistoryObject {
 public:
  HistoryEntry(WideView title, WideView key);
  ~HistoryEntry() override;

  int GetId() const { return id_; }
  const WideString& GetTitle() const;
  /// Keeps the title without surrounding white space.
  void SetTitle(WideView title);
  /// The title becomes the user interface's text `title`, read from the language file when it is first asked for.
  void SetTitleText(StringId title) { title_text_ = title; }
  /// The address without its prefix, under which the entry is filed.
  const WideString& GetKey() const { return key_; }
  /// The full prefix of the entry's row followed by its key.
  WideString GetAddress() const;

  HistoryFolder* GetParent() const { return parent_; }
  void SetParent(HistoryFolder* folder);
  HistoryPrefixFolder* GetPrefixFolder() const { return prefix_folder_; }
  void SetPrefixFolder(HistoryPrefixFolder* folder) { prefix_folder_ = folder; }

 private:
  int id_;
  mutable WideString title_;
  mutable std::optional<StringId> title_text_;
  WideString key_;
  HistoryFolder* parent_ = nullptr;
  HistoryPrefixFolder* prefix_folder_ = nullptr;
};

/// One remembered address.
class HistoryPageEntry final : public HistoryEntry {
 public:
  /// The interval of an address that has been visited once.
  static constexpr int64_t kVisitedOnce = -1;

  HistoryPageEntry(int64_t last_visit, int64_t interval, WideView title, WideView key)
      : HistoryEntry(title, key), last_visit_(last_visit), interval_(interval) {}

  HistoryType GetType() const override { return HistoryType::PageEntry; }

  int64_t GetLastVisit() const { return last_visit_; }
  /// The stored estimate, kVisitedOnce until the second visit.
  int64_t GetStoredInterval() const { return interval_; }
  /// The estimate of the seconds between visits as of `now`, which counts the time since the last visit.
  int64_t GetVisitInterval(int64_t now) const;
  /// Records a visit at `time`. Visits within a minute of each other leave the estimate as it was.
  void UpdateVisit(int64_t time);

  bool in_visited_list = false;
  bool in_internal_list = false;

 private:
  int64_t last_visit_;
  int64_t interval_;
};

/// A folder that entries are filed under.
class HistoryFolder : public HistoryEntry {
 public:
  enum class Kind { Site = 0, Prefix = 3 };

  using HistoryEntry::HistoryEntry;

  HistoryType GetType() const override { return HistoryType::Folder; }
  virtual Kind GetFolderKind() const = 0;
  bool IsEmpty() const { return members_ == 0; }

 private:
  friend class HistoryEntry;
  int members_ = 0;
};

/// The pages of one site: titled by the site part of their addresses, keyed by that and "/".
class HistorySiteFolder final : public HistoryFolder {
 public:
  using HistoryFolder::HistoryFolder;
  Kind GetFolderKind() const override { return Kind::Site; }
};

/// Maps a prefix text back to its row of the prefix table, in the prefix tree.
class HistoryPrefixMarker final : public HistoryObject {
 public:
  explicit HistoryPrefixMarker(int row) : row_(row) {}
  HistoryType GetType() const override { return HistoryType::Folder; }
  int GetRow() const { return row_; }

 private:
  int row_;
};

/// The entries of one row of the prefix table, with the two markers of the row's prefixes.
class HistoryPrefixFolder final : public HistoryFolder {
 public:
  HistoryPrefixFolder(int row, WideView full_prefix)
      : HistoryFolder(full_prefix, full_prefix), row_(row), full_marker_(row), short_marker_(row) {}

  Kind GetFolderKind() const override { return Kind::Prefix; }
  int GetRow() const { return row_; }
  HistoryPrefixMarker& FullMarker() { return full_marker_; }
  HistoryPrefixMarker& ShortMarker() { return short_marker_; }

 private:
  int row_;
  HistoryPrefixMarker full_marker_;
  HistoryPrefixMarker short_marker_;
};

}  // namespace torvi
