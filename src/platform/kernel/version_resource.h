// The version resource of a library: the texts in which it describes itself, read from its file without loading it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Gives a library built for the device its version resource, made of TORVI_VERSION_STRING entries:
///   TORVI_VERSION_RESOURCE(TORVI_VERSION_STRING("ProductName", "Player") TORVI_VERSION_STRING("MIMEType", "a/b"));
/// The texts are UTF-8. The resource is a section of the library's file of its own, which the linker keeps.
#define TORVI_VERSION_RESOURCE(entries) \
  [[gnu::used, gnu::retain, gnu::section(".torvi_version")]] static const char torvi_version_resource[] = entries
/// One value of the string block for U.S. English in the Windows Latin-1 code page, the block that readers ask.
#define TORVI_VERSION_STRING(name, value) "\\StringFileInfo\\040904E4\\" name "\0" value "\0"

namespace torvi::platform {

/// The name of the section that holds a library's version resource.
inline constexpr std::string_view kVersionResourceSection = ".torvi_version";

/// A copy of a library's version resource: NUL-terminated pairs of a value's path and the value.
class VersionInfo {
 public:
  /// None when the file at the device path is no library of the device or carries no resource.
  static std::optional<VersionInfo> Read(std::string_view device_path);

  explicit VersionInfo(std::string block) : block_(std::move(block)) {}

  /// A value by its path in the resource, such as "\StringFileInfo\040904E4\ProductName" (case ignored); none when
  /// the resource does not have it.
  std::optional<std::string_view> Query(std::string_view path) const;

 private:
  std::string block_;
};

}  // namespace torvi::platform
