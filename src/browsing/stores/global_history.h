#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "browsing/stores/address_tree.h"
#include "browsing/stores/history_entries.h"
#include "foundation/core/engine_module.h"
#include "foundation/messages/timer.h"
#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "prefs/prefs_listener.h"
#include "widgets/text/suggestion_sources.h"

namespace torvi {

class FileBase;

/// What the history knows of one address.
struct VisitedPage {
  WideString address;
  WideString title;
  int64_t last_visit = 0;
  int64_t interval = -1;  ///< The estimated seconds between visits, as of now.
};

/// The addresses that the user has visited, in any window, newest first and at most a preference's count of them.
/// Every remembered address is filed by prefix row and key for completion.
class GlobalHistory final : public Singleton<GlobalHistory>, public VisitedPages {
 public:
  using Singleton<GlobalHistory>::TryGet;

  static constexpr size_t kPrefixRows = 21;
  /// The longest address or title that is remembered.
  static constexpr size_t kLongestText = 4096;
  static constexpr uint32_t kSaveDelayMs = 5000;

  /// A `maximum` of 0 records nothing.
  GlobalHistory(int maximum, WideView file_path);
  /// Writes the file.
  ~GlobalHistory();

  /// Records a visit; `time` is in seconds since 1970. The file is written a little later.
  void Add(WideView address, WideView title, int64_t time);
  /// STATUS_ERROR for an address or title that is not remembered.
  Status AddVisit(WideView address, WideView title, int64_t time, bool schedule_save,
                  int64_t interval = HistoryPageEntry::kVisitedOnce);

  int GetVisitedCount() const { return static_cast<int>(visited_.size()); }
  /// The most recent comes first.
  std::optional<VisitedPage> GetVisitedEntry(int index) const;
  const HistoryPageEntry* FindEntry(WideView address) const;
  /// Fewer entries are kept from now on; those beyond go, the oldest first.
  void SetMaximum(int maximum);
  /// Empties the visited list; the internal pages stay for completion.
  void Clear();

  /// The entries that match a typed text, by prefix row and then address; the ranked ones with the likeliest first.
  std::vector<VisitedPage> CollectCandidates(WideView text) const;
  std::vector<VisitedPage> CollectRankedCandidates(WideView text) const;
  std::vector<Suggestion> SuggestPages(WideView typed) const override;
  std::vector<const HistoryPageEntry*> CollectCandidatesRaw(WideView text) const;

  /// Writes the file now.
  Status Save();
  void ScheduleSave();
  /// Adds the entries of a history file. A record that cannot be used is passed over; when one holds a visit time that
  /// is no time, the user is told that the file is damaged.
  Status Read(FileBase& file);
  /// The internal pages that completion offers.
  Status AddInternalPages();

  struct SplitResult {
    size_t row = 0;  ///< 0 for an address without a known prefix.
    WideView key;
  };
  SplitResult SplitAddress(WideView address) const;
  /// The site part of an address, with "/" after it when asked; none without a known prefix or key.
  std::optional<WideString> SiteKey(WideView address, bool with_slash) const;

 private:
  enum class EntryKind { Visited, Internal };

  /// A new entry takes `title_text` from the language file when one is given, else `title`.
  Status FileAddress(EntryKind kind, WideView address, WideView title, int64_t time, bool schedule_save,
                     int64_t interval, std::optional<StringId> title_text = std::nullopt);
  HistorySiteFolder& SiteFolderFor(WideView address);
  void ReleaseEntry(HistoryPageEntry& entry, bool cascade);
  void DeleteIfUnused(HistorySiteFolder& folder);
  void CollectRows(WideView text, std::vector<HistoryObject*>& out) const;
  VisitedPage ToVisitedPage(const HistoryPageEntry& entry) const;

  int maximum_;
  WideString file_path_;
  std::vector<HistoryPageEntry*> visited_;
  std::vector<HistoryPageEntry*> internal_;
  AddressTree items_{kPrefixRows};
  AddressTree prefixes_{5};
  std::array<std::unique_ptr<HistoryPrefixFolder>, kPrefixRows> prefix_folders_;
  /// The entries and site folders, which the trees and lists only name.
  std::map<const HistoryEntry*, std::unique_ptr<HistoryEntry>> owned_;
  Timer save_timer_{[this] { OnSaveTimer(); }};
  bool save_pending_ = false;

  void OnSaveTimer();
};

/// Makes the global history with the file that it was saved in, serves "torvi:history", and keeps the history's
/// length that of the preference.
class HistoryModule final : public EngineModule, private PrefsListener {
 public:
  HistoryModule();
  ~HistoryModule() override;

 private:
  void IntegerPrefChanged(PrefId pref, int value) override;

  std::unique_ptr<GlobalHistory> history_;
};

}  // namespace torvi
