// The names of the properties that DOM objects answer for themselves, each known by its place in one sorted table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "document/names/html_names.h"
#include "document/names/svg_names.h"
#include "foundation/strings/wide_string.h"
#include "style/css_property.h"

namespace torvi {

/// A property name of the table. The numbers follow the byte order of the names, so adding a name renumbers the
/// atoms after it; they are never stored or shown to scripts.
enum class DomAtom : int16_t {
  None = -1,
#define DOM_ATOM(enumerator, name, css, html, svg) enumerator,
#include "dom/dom_atoms.inc"
#undef DOM_ATOM
};

inline constexpr size_t kDomAtomCount = 823;

/// Case-sensitive and exact; DomAtom::None for any other name, and for one with a character above 127.
DomAtom DomAtomFromName(WideView name);
/// The table's name of an atom other than None.
std::string_view DomAtomGetName(DomAtom atom);

// What the name stands for in a style declaration, among an HTML element's attributes and among an SVG element's.
std::optional<CssProperty> DomAtomGetCssProperty(DomAtom atom);
std::optional<HtmlAttr> DomAtomGetHtmlAttribute(DomAtom atom);
std::optional<SvgAttr> DomAtomGetSvgAttribute(DomAtom atom);

}  // namespace torvi
