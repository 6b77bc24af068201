#include "dom/core/dom_atom.h"

#include <array>

namespace torvi {
namespace {

struct AtomRow {
  std::string_view name;
  int16_t css;
  int16_t html;
  int16_t svg;
};

// The size is written out: deducing it from 823 rows nests too deep for some compilers.
constexpr std::array<AtomRow, kDomAtomCount> kAtoms = {{
#define DOM_ATOM(enumerator, name, css, html, svg) AtomRow{name, css, html, svg},
#include "dom/dom_atoms.inc"
#undef DOM_ATOM
}};
static_assert(!kAtoms.back().name.empty(), "fewer rows than kDomAtomCount");

/// Compares in the byte order of the table: a table character against a UTF-16 unit, an end counting as 0.
int CompareName(std::string_view table_name, WideView name) {
  const size_t length = std::max(table_name.size(), name.size());
  for (size_t i = 0; i < length; ++i) {
    const int table_char = i < table_name.size() ? static_cast<unsigned char>(table_name[i]) : 0;
    const int name_char = i < name.size() ? static_cast<int>(name[i]) : 0;
    if (table_char != name_char) return table_char - name_char;
  }
  return 0;
}

const AtomRow& RowOf(DomAtom atom) { return kAtoms[static_cast<size_t>(atom)]; }

}  // namespace

DomAtom DomAtomFromName(WideView name) {
  int low = 0;
  int high = static_cast<int>(kAtoms.size()) - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int difference = CompareName(kAtoms[middle].name, name);
    if (difference == 0) return static_cast<DomAtom>(middle);
    if (difference < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return DomAtom::None;
}

std::string_view DomAtomGetName(DomAtom atom) { return RowOf(atom).name; }

std::optional<CssProperty> DomAtomGetCssProperty(DomAtom atom) {
  if (atom == DomAtom::None || RowOf(atom).css < 0) return std::nullopt;
  return static_cast<CssProperty>(RowOf(atom).css);
}

std::optional<HtmlAttr> DomAtomGetHtmlAttribute(DomAtom atom) {
  if (atom == DomAtom::None || RowOf(atom).html < 0) return std::nullopt;
  return static_cast<HtmlAttr>(RowOf(atom).html);
}

std::optional<SvgAttr> DomAtomGetSvgAttribute(DomAtom atom) {
  if (atom == DomAtom::None || RowOf(atom).svg < 0) return std::nullopt;
  return static_cast<SvgAttr>(RowOf(atom).svg);
}

}  // namespace torvi
