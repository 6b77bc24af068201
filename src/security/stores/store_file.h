// The files in which the security options and the certificate stores are kept.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/status.h"
#include "foundation/streams/data_file.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// The version that every store file is written with, and the oldest whose records are read.
inline constexpr uint32_t kStoreFileVersion = 0x05050030;
inline constexpr uint32_t kOldestStoreFileVersion = 0x05050000;
/// The part of a file's version that versions compare without.
inline constexpr uint32_t kStoreFileVersionLowByte = 0xFF;

/// What came of reading a store file.
enum class StoreFileState : uint8_t {
  /// There is no such file: a new one may be written.
  Absent,
  Read,
  /// It was damaged, cut short or of a version that is not read; it now lies beside, under another name, and a new
  /// one may be written.
  SetAside,
  /// It could not be opened or moved away. Nothing may be written over it.
  Locked,
};

/// Reads the store file `name` of the security folder, giving each top-level record to `take`, which may raise to
/// refuse the file. `version` gets the file's application version; a file older than `oldest_version` is not read,
/// while one of a later release is read for what it holds.
/// Only a file that does not exist is absent.
StoreFileState ReadStoreFile(WideView name, uint32_t oldest_version, uint32_t& version,
                             const std::function<void(DataFileRecord&)>& take);
/// Writes the file beside the old one, and puts it in the old one's place once it is whole.
Status WriteStoreFile(WideView name, const std::function<void(DataFile&)>& write);

}  // namespace torvi
