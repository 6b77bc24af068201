#include "dom/core/dom_atom.h"

#include <array>

#include "foundation/strings/text_hash.h"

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

// Names are found through an open-addressed hash table over the sorted rows, made at compile time: a lookup hashes
// the name once and compares it with about one row, where a search of the sorted table compares ten.
constexpr size_t kSlotCount = 2048;  // a power of two, under half full
static_assert(kSlotCount > 2 * kDomAtomCount);

constexpr std::array<int16_t, kSlotCount> kSlots = [] {
  std::array<int16_t, kSlotCount> slots{};
  for (int16_t& slot : slots) slot = -1;
  for (size_t atom = 0; atom < kAtoms.size(); ++atom) {
    size_t slot = HashCodeUnits(kAtoms[atom].name) & (kSlotCount - 1);
    while (slots[slot] >= 0) slot = (slot + 1) & (kSlotCount - 1);
    slots[slot] = static_cast<int16_t>(atom);
  }
  return slots;
}();

// The program keeps the rows packed, each name as the start and length of its characters in one array, so that the
// table holds no pointer and needs no relocation when the program is loaded; the rows above are read by the compiler
// alone.
constexpr size_t kAtomCharacters = [] {
  size_t count = 0;
  for (const AtomRow& row : kAtoms) count += row.name.size();
  return count;
}();

struct PackedAtoms {
  std::array<char, kAtomCharacters> characters{};
  std::array<uint16_t, kDomAtomCount> starts{};
  std::array<uint8_t, kDomAtomCount> lengths{};
  std::array<int16_t, kDomAtomCount> css{};
  std::array<int16_t, kDomAtomCount> html{};
  std::array<int16_t, kDomAtomCount> svg{};

  std::string_view Name(size_t atom) const { return {characters.data() + starts[atom], lengths[atom]}; }
};

constexpr PackedAtoms kPacked = [] {
  static_assert(kAtomCharacters <= UINT16_MAX);
  PackedAtoms packed;
  size_t used = 0;
  for (size_t atom = 0; atom < kAtoms.size(); ++atom) {
    const AtomRow& row = kAtoms[atom];
    if (row.name.size() > UINT8_MAX) throw "an atom name too long for its row";
    packed.starts[atom] = static_cast<uint16_t>(used);
    packed.lengths[atom] = static_cast<uint8_t>(row.name.size());
    for (const char c : row.name) packed.characters[used++] = c;
    packed.css[atom] = row.css;
    packed.html[atom] = row.html;
    packed.svg[atom] = row.svg;
  }
  return packed;
}();

/// Exact and full-length: a unit above 127 matches no table character.
bool SameName(std::string_view table_name, WideView name) {
  if (table_name.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (static_cast<unsigned char>(table_name[i]) != name[i]) return false;
  return true;
}

size_t IndexOf(DomAtom atom) { return static_cast<size_t>(atom); }

}  // namespace

DomAtom DomAtomFromName(WideView name) {
  for (size_t slot = HashCodeUnits(name) & (kSlotCount - 1); kSlots[slot] >= 0; slot = (slot + 1) & (kSlotCount - 1))
    if (SameName(kPacked.Name(static_cast<size_t>(kSlots[slot])), name)) return static_cast<DomAtom>(kSlots[slot]);
  return DomAtom::None;
}

std::string_view DomAtomGetName(DomAtom atom) { return kPacked.Name(IndexOf(atom)); }

std::optional<CssProperty> DomAtomGetCssProperty(DomAtom atom) {
  if (atom == DomAtom::None || kPacked.css[IndexOf(atom)] < 0) return std::nullopt;
  return static_cast<CssProperty>(kPacked.css[IndexOf(atom)]);
}

std::optional<HtmlAttr> DomAtomGetHtmlAttribute(DomAtom atom) {
  if (atom == DomAtom::None || kPacked.html[IndexOf(atom)] < 0) return std::nullopt;
  return static_cast<HtmlAttr>(kPacked.html[IndexOf(atom)]);
}

std::optional<SvgAttr> DomAtomGetSvgAttribute(DomAtom atom) {
  if (atom == DomAtom::None || kPacked.svg[IndexOf(atom)] < 0) return std::nullopt;
  return static_cast<SvgAttr>(kPacked.svg[IndexOf(atom)]);
}

}  // namespace torvi
