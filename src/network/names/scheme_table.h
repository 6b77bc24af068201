#pragma once

#include <cstdint>
#include <string_view>

#include "network/url_types.h"

namespace torvi {

/// A built-in scheme.
struct SchemeInfo {
  std::string_view name;
  SchemeType type;
  /// 0 for a scheme without servers.
  uint16_t default_port = 0;
};

/// By lower-case name; null for any other scheme.
const SchemeInfo* FindBuiltInScheme(std::string_view name);
uint16_t DefaultPort(SchemeType type);

constexpr bool IsHttpScheme(SchemeType type) { return type == SchemeType::Http || type == SchemeType::Https; }

}  // namespace torvi
