#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/files/folder_manager.h"
#include "foundation/streams/data_file.h"

namespace torvi {

/// A tagged-record file of this folder together with its ".old" backup. The last record is a checksum of the others,
/// so that any damage is noticed.
class StateFile {
 public:
  /// Fills in one record of the given tag and writes it.
  using RecordWriter = std::function<void(uint32_t tag, const std::function<void(DataFileRecord&)>& fill)>;
  using Records = std::vector<std::unique_ptr<DataFileRecord>>;

  /// How the records of these files lie.
  static constexpr RecordLayout kRecordLayout = {.tag_width = 1, .length_width = 2};

  StateFile(WideView name, Folder folder, uint32_t version) : name_(name), folder_(folder), version_(version) {}

  /// The records with their fields parsed: the file's, or the backup's when the file is missing or damaged.
  Records Read() const;
  /// The previous file becomes the backup.
  Status Write(const std::function<void(const RecordWriter&)>& write_records) const;
  /// For when the old content must not survive.
  void DeleteBackup() const;

 private:
  WideString BackupName() const { return name_.substr(0, name_.rfind(u'.')) + u".old"; }
  Records ReadIntact(WideView name) const;

  WideString name_;
  Folder folder_;
  uint32_t version_;
};

}  // namespace torvi
