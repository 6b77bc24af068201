#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/status_codes.h"

namespace torvi::platform {

enum class RegistryHive { LocalMachine, CurrentUser, ClassesRoot };

using RegistryValue = std::variant<uint32_t, std::string>;

/// A key of the device's registry, which is the text file "registry.txt" under the root and is shared by all
/// processes. Names ignore case; the empty name is the key's default value. Writing a value makes its key.
class RegistryKey {
 public:
  RegistryKey(RegistryHive hive, std::string_view path);

  bool Exists() const;
  std::vector<std::string> SubkeyNames() const;
  std::vector<std::string> ValueNames() const;
  std::optional<RegistryValue> Read(std::string_view name) const;
  std::optional<uint32_t> ReadDword(std::string_view name) const;
  std::optional<std::string> ReadString(std::string_view name) const;

  Status Create() const;
  Status Write(std::string_view name, const RegistryValue& value) const;
  Status DeleteValue(std::string_view name) const;
  /// With all below it.
  Status Delete() const;

 private:
  std::string path_;
};

}  // namespace torvi::platform
