#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// A keyword of a CSS value. Enumerated HTML attributes store these numbers too.
enum class CssKeyword : uint16_t {
#define CSS_KEYWORD(number, name, text) name = number,
#include "document/attributes/css_keywords.def"
#undef CSS_KEYWORD
};

/// Ignores ASCII case.
std::optional<CssKeyword> CssValueKeywordLookup(WideView text);
/// Empty for a number that is no keyword.
std::string_view CssValueKeywordName(CssKeyword keyword);

constexpr bool IsSystemColor(CssKeyword keyword) {
  return keyword >= CssKeyword::ActiveBorder && keyword <= CssKeyword::WindowText;
}

}  // namespace torvi
