#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/singleton.h"
#include "xml/names/xml_names.h"

namespace torvi {

/// The vocabulary that a namespace stands for.
enum class NamespaceType : uint8_t {
  Html = 1,
  Wml = 2,
  Svg = 5,
  VoiceXml = 6,
  XmlEvents = 7,
  DisplayMarkup = 8,
  XhtmlVoice = 9,
  Xml = 10,
  Xmlns = 11,
  Atom03 = 12,
  Atom10 = 13,
  Xlink = 14,
  Aria = 15,
  MathMl = 16,
  Other = 17,
};

/// An entry of the XmlNamespaceTable. These are the predefined ones; documents add more.
enum class NamespaceIndex : uint8_t {
  None,
  Html,  ///< Elements parsed as HTML: the HTML vocabulary without a URI.
  Xhtml,
  Wml,
  Svg,
  VoiceXml,
  XmlEvents,
  DisplayMarkup,
  XhtmlVoice,
  Xml,
  XmlnsPrefixed,  ///< Attributes named "xmlns:something".
  XmlnsDefault,   ///< The attribute "xmlns".
  Xlink,
  Aria,
  MathMl,
  Html40,
  Atom03,
  Atom10,
};

/// The (URI, prefix) pairs that elements and attributes refer to by an 8-bit index. Entries are never removed.
class XmlNamespaceTable : public Singleton<XmlNamespaceTable> {
 public:
  struct Entry {
    NamespaceType type;
    WideString uri;
    WideString prefix;
  };

  static constexpr size_t kCapacity = 256;

  XmlNamespaceTable();

  const Entry& GetEntry(NamespaceIndex index) const { return entries_[static_cast<size_t>(index)]; }
  NamespaceType GetType(NamespaceIndex index) const { return GetEntry(index).type; }
  NamespaceType GetType(WideView uri) const;
  bool SameType(NamespaceIndex a, NamespaceIndex b) const { return GetType(a) == GetType(b); }

  /// The name with that entry's URI and prefix.
  XmlNameRef MakeName(NamespaceIndex index, WideView local_part) const {
    return {GetEntry(index).uri, local_part, GetEntry(index).prefix};
  }

  std::optional<NamespaceIndex> FindUri(WideView uri) const;
  std::optional<NamespaceIndex> FindUriAndPrefix(WideView uri, WideView prefix) const;

  /// Adds the pair when it is new. NamespaceIndex::None for an empty URI, and when the table is full.
  NamespaceIndex GetIndex(WideView uri, WideView prefix = {});
  NamespaceIndex GetIndex(const XmlNameRef& name) { return GetIndex(name.uri, name.prefix); }
  NamespaceIndex GetIndexWithoutPrefix(NamespaceIndex index);

 private:
  std::vector<Entry> entries_;
};

}  // namespace torvi
