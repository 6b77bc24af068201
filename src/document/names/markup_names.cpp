#include "document/names/markup_names.h"

#include <array>

#include "document/names/auxiliary_names.h"
#include "document/names/svg_names.h"
#include "document/names/wml_names.h"
#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

struct NameEntry {
  WideView name;
  uint16_t code = 0;
};

/// One vocabulary as a hash table and an array by code, both made by the compiler.
class NameTable {
 public:
  constexpr NameTable(std::initializer_list<NameEntry> entries) {
    for (const NameEntry& entry : entries) {
      names_[entry.code] = entry.name;
      size_t slot = Hash(entry.name);
      while (codes_[slot] != 0) slot = (slot + 1) % kSlots;
      codes_[slot] = entry.code;
    }
  }

  /// 0 for a name that is not in the table.
  uint16_t Find(WideView name, NameCase name_case) const {
    if (name.size() > kLongestName) return 0;
    for (size_t slot = Hash(name); codes_[slot] != 0; slot = (slot + 1) % kSlots) {
      const WideView candidate = names_[codes_[slot]];
      if (name_case == NameCase::Exact ? name == candidate : EqualsIgnoreCase(name, candidate)) return codes_[slot];
    }
    return 0;
  }
  WideView Name(uint16_t code) const { return code < names_.size() ? names_[code] : WideView(); }

 private:
  static constexpr size_t kSlots = 1024;
  static constexpr size_t kCodeLimit = 366;
  static constexpr size_t kLongestName = 32;

  static constexpr size_t Hash(WideView name) {
    uint32_t hash = 0;
    for (char16_t c : name) hash = hash * 37 + ToLowerAscii(c);
    return hash % kSlots;
  }

  std::array<uint16_t, kSlots> codes_{};
  std::array<WideView, kCodeLimit> names_{};
};

#define TORVI_NAME_ENTRY(enumerator, code, name) {u##name, code},
constexpr NameTable kHtmlElements{TORVI_HTML_ELEMENTS(TORVI_NAME_ENTRY)};
constexpr NameTable kWmlElements{TORVI_WML_ELEMENTS(TORVI_NAME_ENTRY)};
constexpr NameTable kSvgElements{TORVI_SVG_ELEMENTS(TORVI_NAME_ENTRY)};
constexpr NameTable kXmlEventsElements{TORVI_XML_EVENTS_ELEMENTS(TORVI_NAME_ENTRY)};
constexpr NameTable kHtmlAttributes{TORVI_HTML_ATTRIBUTES(TORVI_NAME_ENTRY)};
constexpr NameTable kWmlAttributes{TORVI_WML_ATTRIBUTES(TORVI_NAME_ENTRY)};
constexpr NameTable kSvgAttributes{TORVI_SVG_ATTRIBUTES(TORVI_NAME_ENTRY)};
constexpr NameTable kXmlAttributes{TORVI_XML_ATTRIBUTES(TORVI_NAME_ENTRY)};
constexpr NameTable kXLinkAttributes{TORVI_XLINK_ATTRIBUTES(TORVI_NAME_ENTRY)};
constexpr NameTable kXmlEventsAttributes{TORVI_XML_EVENTS_ATTRIBUTES(TORVI_NAME_ENTRY)};
#undef TORVI_NAME_ENTRY

const NameTable* ElementTable(NamespaceType vocabulary) {
  switch (vocabulary) {
    case NamespaceType::Html: return &kHtmlElements;
    case NamespaceType::Wml: return &kWmlElements;
    case NamespaceType::Svg: return &kSvgElements;
    case NamespaceType::XmlEvents: return &kXmlEventsElements;
    default: return nullptr;
  }
}

const NameTable* AttributeTable(NamespaceType vocabulary) {
  switch (vocabulary) {
    case NamespaceType::Html: return &kHtmlAttributes;
    case NamespaceType::Wml: return &kWmlAttributes;
    case NamespaceType::Svg: return &kSvgAttributes;
    case NamespaceType::Xml: return &kXmlAttributes;
    case NamespaceType::Xlink: return &kXLinkAttributes;
    case NamespaceType::XmlEvents: return &kXmlEventsAttributes;
    default: return nullptr;
  }
}

}  // namespace

ElementType HtmlElementTypeFromName(WideView name, NameCase name_case) {
  const uint16_t code = kHtmlElements.Find(name, name_case);
  if (code == 0) return ElementType::Unknown;
  const auto type = static_cast<ElementType>(code);
  return type == ElementType::Image ? ElementType::Img : type;
}

ElementType HtmlElementTypeFromNarrowName(std::string_view name) { return HtmlElementTypeFromName(FromLatin1(name)); }

ElementType ElementTypeFromName(WideView name, NamespaceType vocabulary, NameCase name_case) {
  if (vocabulary == NamespaceType::Html) return HtmlElementTypeFromName(name, name_case);
  const NameTable* table = ElementTable(vocabulary);
  const uint16_t code = table ? table->Find(name, NameCase::Exact) : 0;
  return code ? static_cast<ElementType>(code) : ElementType::Unknown;
}

WideView ElementNameFromType(ElementType type, NamespaceType vocabulary) {
  const NameTable* table = ElementTable(vocabulary);
  return table ? table->Name(static_cast<uint16_t>(type)) : WideView();
}

AttrCode HtmlAttrCodeFromName(WideView name, NameCase name_case) {
  if (name.empty()) return kNoAttr;
  const AttrCode code = kHtmlAttributes.Find(name, name_case);
  if (code == static_cast<AttrCode>(HtmlAttr::Seqnum)) return static_cast<AttrCode>(HtmlAttr::Start);
  return code ? code : kNamedAttr;
}

AttrCode AttrCodeFromName(WideView name, NamespaceType vocabulary, NameCase name_case) {
  if (vocabulary == NamespaceType::Html || name.empty()) return HtmlAttrCodeFromName(name, name_case);
  const NameTable* table = AttributeTable(vocabulary);
  const AttrCode code = table ? table->Find(name, NameCase::Exact) : 0;
  return code ? code : kNamedAttr;
}

WideView AttrNameFromCode(AttrCode code, NamespaceType vocabulary) {
  const NameTable* table = AttributeTable(vocabulary);
  return table ? table->Name(code) : WideView();
}

}  // namespace torvi
