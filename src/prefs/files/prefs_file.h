#pragma once

#include <optional>
#include <vector>

#include "foundation/status.h"
#include "prefs/files/prefs_file_format.h"
#include "prefs/files/prefs_section.h"

namespace torvi {

/// Up to three ini files seen as one: the fixed file wins over the user's, which wins over the downloaded one.
/// Files are named by full device paths and read when first needed; changes wait in memory for Commit.
class PrefsFile {
 public:
  explicit PrefsFile(WideView user_path = {}, PrefsFileFormat format = PrefsFileFormat::Plain);

  void SetFile(WideView path) { user_.Attach(path); }
  void SetDownloadedFile(WideView path) { downloaded_.Attach(path); }
  void SetFixedFile(WideView path) { fixed_.Attach(path); }
  /// Makes Commit drop from the user's file the older values that only repeat the downloaded ones.
  void DropRepeatedValues() { drops_repeated_values_ = true; }

  /// Reads every level now. A missing file is an empty level, not a failure.
  Status LoadAll();
  /// Forgets file contents that can be read again.
  void Flush();
  /// Writes the changes. On failure the old file stays, and so do the changes.
  Status Commit();

  /// The view holds until the next change or Flush.
  std::optional<WideView> FindValue(WideView section, WideView key);
  WideString ReadString(WideView section, WideView key, WideView default_value = {});
  /// "0x" starts a hexadecimal number and "0" an octal one; text that is no number gives 0.
  int ReadInt(WideView section, WideView key, int default_value = 0);
  /// The section merged over all levels; empty when no level has it.
  PrefsSection GetSection(WideView section);
  std::vector<WideString> GetSectionNames();

  bool HasSection(WideView section);
  bool HasUserSection(WideView section);
  bool HasKey(WideView section, WideView key);
  bool HasUserKey(WideView section, WideView key);
  /// Whether the fixed file dictates the value.
  bool IsLocked(WideView section, WideView key);
  bool IsWritable(WideView section, WideView key);

  // A line break anywhere, or "]" in the section name, gives STATUS_BAD_ARGUMENT.
  Status WriteStringUser(WideView section, WideView key, WideView text);
  Status WriteIntUser(WideView section, WideView key, int value);
  Status WriteStringDownloaded(WideView section, WideView key, WideView text);
  Status WriteIntDownloaded(WideView section, WideView key, int value);

  // Each returns whether there was something to delete.
  bool DeleteKeyUser(WideView section, WideView key);
  bool DeleteKeyDownloaded(WideView section, WideView key);
  bool DeleteSectionUser(WideView section);
  bool DeleteSectionDownloaded(WideView section);
  bool ClearSectionUser(WideView section);
  void DeleteAllUser();

 private:
  /// One file with the changes made to it.
  struct Level {
    void Attach(WideView new_path);

    WideString path;
    std::optional<PrefsSectionMap> content;
    PrefsSectionMap pending;
    std::optional<bool> writable;
    Status load_status = STATUS_OK;
    bool dirty = false;  // Something was deleted from `content`.
  };

  PrefsSectionMap& Content(Level& level);
  const PrefsEntry* FindEntry(Level& level, WideView section, WideView key);
  bool DeleteKey(Level& level, WideView section, WideView key);
  bool DeleteSection(Level& level, WideView section);
  Status CommitLevel(Level& level);

  PrefsFileFormat format_;
  Level fixed_;
  Level user_;
  Level downloaded_;
  bool drops_repeated_values_ = false;
};

}  // namespace torvi
