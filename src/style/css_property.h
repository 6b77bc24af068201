#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// A CSS property or shorthand.
enum class CssProperty : uint8_t {
#define CSS_SHORTHAND(number, name, ...) name = number,
#define CSS_PROPERTY CSS_SHORTHAND
#define CSS_UNCOMPUTED_PROPERTY CSS_SHORTHAND
#define CSS_SVG_PROPERTY CSS_SHORTHAND
#include "style/values/css_properties.def"
};

/// Every property number is below this.
inline constexpr size_t kCssPropertyLimit = 208;

/// What has to be redone when a property's value changes, from least to most.
enum class PropertyCost : uint8_t { Paint, Layout, Text, Boxes };

/// One row of the property table.
struct CssPropertyInfo {
  std::string_view name;
  bool inherited = false;
  bool is_svg = false;
  PropertyCost cost = PropertyCost::Paint;
};

const CssPropertyInfo& GetPropertyInfo(CssProperty property);
/// Ignores ASCII case.
std::optional<CssProperty> CssPropertyLookup(WideView name);
/// The properties that a shorthand sets, in the order in which it is written; empty for any other property.
std::span<const CssProperty> GetLonghands(CssProperty property);

}  // namespace torvi
