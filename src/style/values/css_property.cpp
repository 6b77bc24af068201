/*
 * Answers questions about CSS properties from tables fixed at compile time. The same .def list is
 * expanded twice under different macros, once into an array indexed by property number and once
 * into an index of names, so an entry there reaches both. The longhands of each shorthand are
 * listed by hand in GetLonghands.
 */
#include "style/css_property.h"

#include <array>

#include "foundation/strings/name_index.h"

namespace torvi {
namespace {

// Runs during compilation, so a number at or beyond kCssPropertyLimit fails to build. Numbers that
// the list does not use keep an empty entry. The local enum gives meaning to the words Own and
// Inherited in the list and converts to the bool field.
constexpr auto kProperties = [] {
  enum Inheritance : bool { Own, Inherited };
  std::array<CssPropertyInfo, kCssPropertyLimit> table{};
#define CSS_PROPERTY(number, name, text, inheritance, cost, ...) \
  table[number] = {text, inheritance, false, PropertyCost::cost};
// Fields left out here and in the shorthand entries take their defaults.
#define CSS_UNCOMPUTED_PROPERTY(number, name, text, inheritance, ...) table[number] = {text, inheritance};
#define CSS_SVG_PROPERTY(number, name, text, inheritance, ...) table[number] = {text, inheritance, true};
#define CSS_SHORTHAND(number, name, text) table[number] = {text};
#include "style/values/css_properties.def"
  return table;
}();

// Each list is a constant with static storage, so the spans that GetLonghands returns stay valid
// after it returns.
template <CssProperty... kLonghands>
constexpr std::array kList{kLonghands...};

}  // namespace

// The number is used as an index without a range check.
const CssPropertyInfo& GetPropertyInfo(CssProperty property) { return kProperties[static_cast<size_t>(property)]; }

// All four macros expand to the same pair of text and value; the variadic parameter swallows the
// arguments that a name lookup does not need.
std::optional<CssProperty> CssPropertyLookup(WideView name) {
  static constexpr NameIndex<CssProperty, 512> kNames{
      {"text-overflow", CssProperty::TextOverflow},
#define CSS_SHORTHAND(number, name, text, ...) {text, CssProperty::name},
#define CSS_PROPERTY CSS_SHORTHAND
#define CSS_UNCOMPUTED_PROPERTY CSS_SHORTHAND
#define CSS_SVG_PROPERTY CSS_SHORTHAND
#include "style/values/css_properties.def"
  };
  return kNames.Find(name);
}

// Gives an empty span for anything that is not a listed shorthand, so a longhand does not yield
// itself. Lists can overlap: BorderTopWidth belongs to BorderWidth, BorderTop and Border.
std::span<const CssProperty> GetLonghands(CssProperty property) {
  using enum CssProperty;
  switch (property) {
    case Margin: return kList<MarginTop, MarginRight, MarginBottom, MarginLeft>;
    case Padding: return kList<PaddingTop, PaddingRight, PaddingBottom, PaddingLeft>;
    case BorderWidth: return kList<BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth>;
    case BorderStyle: return kList<BorderTopStyle, BorderRightStyle, BorderBottomStyle, BorderLeftStyle>;
    case BorderColor: return kList<BorderTopColor, BorderRightColor, BorderBottomColor, BorderLeftColor>;
    case BorderTop: return kList<BorderTopWidth, BorderTopStyle, BorderTopColor>;
    case BorderRight: return kList<BorderRightWidth, BorderRightStyle, BorderRightColor>;
    case BorderBottom: return kList<BorderBottomWidth, BorderBottomStyle, BorderBottomColor>;
    case BorderLeft: return kList<BorderLeftWidth, BorderLeftStyle, BorderLeftColor>;
    case Border:
      return kList<BorderTopWidth, BorderTopStyle, BorderTopColor, BorderRightWidth, BorderRightStyle, BorderRightColor,
                   BorderBottomWidth, BorderBottomStyle, BorderBottomColor, BorderLeftWidth, BorderLeftStyle,
                   BorderLeftColor>;
    case Outline: return kList<OutlineWidth, OutlineStyle, OutlineColor>;
    case Overflow: return kList<OverflowX, OverflowY>;
    case Background:
      return kList<BackgroundColor, BackgroundImage, BackgroundRepeat, BackgroundAttachment, BackgroundPosition>;
    case Font: return kList<FontStyle, FontVariant, FontWeight, FontSize, LineHeight, FontFamily>;
    case ListStyle: return kList<ListStyleType, ListStylePosition, ListStyleImage>;
    case Marker: return kList<MarkerStart, MarkerMid, MarkerEnd>;
    default: return {};
  }
}

}  // namespace torvi
