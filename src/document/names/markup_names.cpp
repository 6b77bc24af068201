/*
 * Turns the name lists of the vocabularies into hash tables at compile time and answers lookups in
 * both directions from them. A name is hashed to a slot that holds a code, and the code in turn
 * finds the spelling, which is compared with the name asked for. The public functions pick the
 * table by namespace, then translate a miss, which the tables report as 0, into Unknown or
 * kNamedAttr. HTML has its own path with optional case folding and two aliases, while the other
 * vocabularies match exactly. The tables are constant, so lookups share no changing state.
 */
#include "document/names/markup_names.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "document/names/auxiliary_names.h"
#include "document/names/svg_names.h"
#include "document/names/wml_names.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"

namespace torvi {
namespace {

struct NameEntry {
  WideView name;
  uint16_t code = 0;
};

constexpr size_t kSlots = 1024;
constexpr size_t kCodeLimit = 366;
constexpr size_t kLongestName = 32;

// Letters are folded to lower case even for exact lookups, so one table serves both kinds of
// NameCase, and the comparison in Find decides about case. For "BR" and "br" alike the sum is 98 *
// 37 + 114 = 3740, which gives slot 668.
constexpr size_t Hash(WideView name) {
  uint32_t hash = 0;
  for (char16_t c : name) hash = hash * 37 + ToLowerAscii(c);
  return hash % kSlots;
}

constexpr size_t CharactersOf(std::span<const NameEntry> entries) {
  size_t count = 0;
  for (const NameEntry& entry : entries) count += entry.name.size();
  return count;
}

/// One vocabulary as a hash table of codes and, by code, where each name lies in one array of its characters, all
/// made by the compiler. It holds no pointer, so it is loaded as it is, without relocation.
template <size_t kCharacters>
struct NameTable {
  constexpr explicit NameTable(std::span<const NameEntry> entries) {
    size_t used = 0;
    for (const NameEntry& entry : entries) {
      // A throw reached during constant evaluation is a compile error, so an entry that is too
      // long or has too high a code stops the build.
      if (entry.name.size() > kLongestName || entry.code >= kCodeLimit) throw "a name that the table cannot hold";
      starts[entry.code] = static_cast<uint16_t>(used);
      lengths[entry.code] = static_cast<uint8_t>(entry.name.size());
      for (const char16_t c : entry.name) characters[used++] = c;
      // A taken slot sends the entry on to the next free one, wrapping at the end. Code 0 means
      // free, so no entry may have it.
      size_t slot = Hash(entry.name);
      while (codes[slot] != 0) slot = (slot + 1) % kSlots;
      codes[slot] = entry.code;
    }
  }

  std::array<uint16_t, kSlots> codes{};
  std::array<uint16_t, kCodeLimit> starts{};
  std::array<uint8_t, kCodeLimit> lengths{};
  std::array<char16_t, kCharacters> characters{};
};

/// Any one of the tables, whatever the length of its names.
class NameTableView {
 public:
  template <size_t kCharacters>
  constexpr NameTableView(const NameTable<kCharacters>& table)
      : codes_(table.codes.data()),
        starts_(table.starts.data()),
        lengths_(table.lengths.data()),
        characters_(table.characters.data()) {}

  /// 0 for a name that is not in the table.
  uint16_t Find(WideView name, NameCase name_case) const {
    if (name.size() > kLongestName) return 0;
    // Follows the same probe order as the constructor and stops at the first free slot. Codes
    // below 366 in 1024 slots leave free ones, so the loop ends.
    for (size_t slot = Hash(name); codes_[slot] != 0; slot = (slot + 1) % kSlots) {
      const WideView candidate = Name(codes_[slot]);
      if (name_case == NameCase::Exact ? name == candidate : EqualsIgnoreCase(name, candidate)) return codes_[slot];
    }
    return 0;
  }
  WideView Name(uint16_t code) const {
    // A code within the limit that no entry uses has length 0 and gives an empty view too.
    return code < kCodeLimit ? WideView(characters_ + starts_[code], lengths_[code]) : WideView();
  }

 private:
  const uint16_t* codes_;
  const uint16_t* starts_;
  const uint8_t* lengths_;
  const char16_t* characters_;
};

// The lists of names are read by the compiler alone, to make the tables.
#define TORVI_NAME_ENTRY(enumerator, code, name) {u##name, code},
// The entries come first because their total length is a template argument of the table.
#define TORVI_NAME_TABLE(table, list)                              \
  constexpr NameEntry table##Entries[] = {list(TORVI_NAME_ENTRY)}; \
  constexpr NameTable<CharactersOf(table##Entries)> table{table##Entries};
TORVI_NAME_TABLE(kHtmlElements, TORVI_HTML_ELEMENTS)
TORVI_NAME_TABLE(kWmlElements, TORVI_WML_ELEMENTS)
TORVI_NAME_TABLE(kSvgElements, TORVI_SVG_ELEMENTS)
TORVI_NAME_TABLE(kXmlEventsElements, TORVI_XML_EVENTS_ELEMENTS)
TORVI_NAME_TABLE(kHtmlAttributes, TORVI_HTML_ATTRIBUTES)
TORVI_NAME_TABLE(kWmlAttributes, TORVI_WML_ATTRIBUTES)
TORVI_NAME_TABLE(kSvgAttributes, TORVI_SVG_ATTRIBUTES)
TORVI_NAME_TABLE(kXmlAttributes, TORVI_XML_ATTRIBUTES)
TORVI_NAME_TABLE(kXLinkAttributes, TORVI_XLINK_ATTRIBUTES)
TORVI_NAME_TABLE(kXmlEventsAttributes, TORVI_XML_EVENTS_ATTRIBUTES)
#undef TORVI_NAME_TABLE
#undef TORVI_NAME_ENTRY

std::optional<NameTableView> ElementTable(NamespaceType vocabulary) {
  switch (vocabulary) {
    case NamespaceType::Html: return kHtmlElements;
    case NamespaceType::Wml: return kWmlElements;
    case NamespaceType::Svg: return kSvgElements;
    case NamespaceType::XmlEvents: return kXmlEventsElements;
    default: return std::nullopt;
  }
}

std::optional<NameTableView> AttributeTable(NamespaceType vocabulary) {
  switch (vocabulary) {
    case NamespaceType::Html: return kHtmlAttributes;
    case NamespaceType::Wml: return kWmlAttributes;
    case NamespaceType::Svg: return kSvgAttributes;
    case NamespaceType::Xml: return kXmlAttributes;
    case NamespaceType::Xlink: return kXLinkAttributes;
    case NamespaceType::XmlEvents: return kXmlEventsAttributes;
    default: return std::nullopt;
  }
}

}  // namespace

ElementType HtmlElementTypeFromName(WideView name, NameCase name_case) {
  const uint16_t code = NameTableView(kHtmlElements).Find(name, name_case);
  if (code == 0) return ElementType::Unknown;
  const auto type = static_cast<ElementType>(code);
  // The name "image" is taken as "img", so both give the same type.
  return type == ElementType::Image ? ElementType::Img : type;
}

ElementType HtmlElementTypeFromNarrowName(std::string_view name) { return HtmlElementTypeFromName(FromLatin1(name)); }

ElementType ElementTypeFromName(WideView name, NamespaceType vocabulary, NameCase name_case) {
  if (vocabulary == NamespaceType::Html) return HtmlElementTypeFromName(name, name_case);
  const std::optional<NameTableView> table = ElementTable(vocabulary);
  // The caller's name_case counts for HTML only; here case always matters.
  const uint16_t code = table ? table->Find(name, NameCase::Exact) : 0;
  return code ? static_cast<ElementType>(code) : ElementType::Unknown;
}

WideView ElementNameFromType(ElementType type, NamespaceType vocabulary) {
  const std::optional<NameTableView> table = ElementTable(vocabulary);
  return table ? table->Name(static_cast<uint16_t>(type)) : WideView();
}

AttrCode HtmlAttrCodeFromName(WideView name, NameCase name_case) {
  if (name.empty()) return kNoAttr;
  // Attribute names, unlike element names, fold by their Unicode lower case, so that the Kelvin sign stands for a
  // "k" and the capital I with a dot for an "i".
  const bool beyond_ascii = std::ranges::any_of(name, [](char16_t c) { return c >= 0x80; });
  // Stays empty when no folding is needed, and the lookup then uses the name as given, without
  // building a new string.
  const WideString lower = name_case == NameCase::Ignore && beyond_ascii ? UniStrLower(name) : WideString();
  const AttrCode code = NameTableView(kHtmlAttributes).Find(lower.empty() ? name : WideView(lower), name_case);
  // "seqnum" is an alias: it gives the code 54 of "start", not its own 82.
  if (code == static_cast<AttrCode>(HtmlAttr::Seqnum)) return static_cast<AttrCode>(HtmlAttr::Start);
  return code ? code : kNamedAttr;
}

AttrCode AttrCodeFromName(WideView name, NamespaceType vocabulary, NameCase name_case) {
  // An empty name takes the HTML path whatever the vocabulary, since that is where kNoAttr is
  // returned.
  if (vocabulary == NamespaceType::Html || name.empty()) return HtmlAttrCodeFromName(name, name_case);
  const std::optional<NameTableView> table = AttributeTable(vocabulary);
  const AttrCode code = table ? table->Find(name, NameCase::Exact) : 0;
  return code ? code : kNamedAttr;
}

WideView AttrNameFromCode(AttrCode code, NamespaceType vocabulary) {
  const std::optional<NameTableView> table = AttributeTable(vocabulary);
  return table ? table->Name(code) : WideView();
}

}  // namespace torvi
