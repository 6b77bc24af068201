#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/system_font_list.h"

namespace torvi::platform {

/// What a start needs to know of the installed families and their files, kept on the device so that a process which
/// draws no text never reads the font configuration, nor loads its library. It holds for as long as none of the files
/// and folders that the configuration was made of, the library's own file among them, has changed, and the
/// environment that finds them is the same.
struct FontListSnapshot {
  /// A file or folder as it was; a missing one is stamped too, since creating it may add fonts.
  struct Stamp {
    static Stamp Of(std::string path);
    bool operator==(const Stamp&) const = default;

    std::string path;
    int64_t modified_ns = kMissing;
    uint64_t length = 0;

    static constexpr int64_t kMissing = -1;
  };

  /// The variables that decide where the configuration is found, one line.
  static std::string CurrentEnvironment();

  /// Empty when the file is missing or damaged, or no longer describes the fonts.
  static std::optional<FontListSnapshot> ReadCurrent(const std::string& host_path);
  /// Appears whole or not at all: processes that start together may write it at once.
  void Write(const std::string& host_path) const;

  /// A font file of a family, so that a start opens the faces it draws with without reading the configuration.
  struct Face {
    bool operator==(const Face&) const = default;

    size_t family = 0;  ///< Its place in `families`.
    std::string path;
    int index = 0;  ///< Of the face within the file.
    int weight = 0;
    int slant = 0;
    int width = 0;
  };

  std::string environment = CurrentEnvironment();
  std::vector<Stamp> stamps;
  std::vector<FontFamily> families;
  std::vector<Face> faces;  ///< Each after its family.
};

}  // namespace torvi::platform
