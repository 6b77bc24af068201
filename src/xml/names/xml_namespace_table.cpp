/*
 * Interns pairs of namespace URI and prefix and hands out 8-bit indices for them. The constructor
 * loads the predefined pairs in enumerator order, and GetIndex appends a pair that the lookup does
 * not find. Lookups run from the newest entry back, while the type of a URI comes from the
 * predefined list alone, also for entries added later.
 */
#include "xml/names/xml_namespace_table.h"

#include <span>

#include "url/mime/display_markup.h"

namespace torvi {
namespace {

struct PredefinedNamespace {
  NamespaceType type;
  WideView uri;
  WideView prefix;
};

// In the order of NamespaceIndex.
constexpr PredefinedNamespace kPredefined[] = {
    {NamespaceType::Other},
    {NamespaceType::Html},
    {NamespaceType::Html, kXhtmlNamespaceUri},
    {NamespaceType::Wml, kWmlNamespaceUri},
    {NamespaceType::Svg, kSvgNamespaceUri},
    {NamespaceType::VoiceXml, u"http://www.w3.org/2001/vxml"},
    {NamespaceType::XmlEvents, u"http://www.w3.org/2001/xml-events"},
    {NamespaceType::DisplayMarkup, kDisplayMarkupNamespaceUri},
    {NamespaceType::XhtmlVoice, u"http://www.voicexml.org/2002/xhtml+voice"},
    {NamespaceType::Xml, kXmlNamespaceUri, u"xml"},
    {NamespaceType::Xmlns, kXmlnsNamespaceUri, u"xmlns"},
    {NamespaceType::Xmlns, kXmlnsNamespaceUri},
    {NamespaceType::Xlink, kXlinkNamespaceUri},
    {NamespaceType::Aria, u"http://www.w3.org/2005/07/aaa"},
    {NamespaceType::MathMl, u"http://www.w3.org/1998/Math/MathML"},
    {NamespaceType::Html, u"http://www.w3.org/TR/REC-html40"},
    {NamespaceType::Atom03, u"http://purl.org/atom/ns#", u"atom"},
    {NamespaceType::Atom10, u"http://www.w3.org/2005/Atom", u"atom"},
};

// Of several matches the highest index wins: in a fresh table the xmlns URI alone finds
// XmlnsDefault, not XmlnsPrefixed. The test precedes the decrement, so the unsigned counter ends
// cleanly at 0 and an empty span gives nullopt.
std::optional<NamespaceIndex> FindLast(std::span<const XmlNamespaceTable::Entry> entries, auto matches) {
  for (size_t index = entries.size(); index-- > 0;)
    if (matches(entries[index])) return static_cast<NamespaceIndex>(index);
  return std::nullopt;
}

}  // namespace

XmlNamespaceTable::XmlNamespaceTable() {
  entries_.reserve(kCapacity);  // Views into the entries stay valid.
  for (const auto& [type, uri, prefix] : kPredefined) entries_.push_back({type, WideString(uri), WideString(prefix)});
}

NamespaceType XmlNamespaceTable::GetType(WideView uri) const {
  // The first match suffices, since a URI listed twice has the same type both times. An empty URI
  // hits the first row and gives Other, not the Html of the second.
  for (const PredefinedNamespace& known : kPredefined)
    if (known.uri == uri) return known.type;
  return NamespaceType::Other;
}

std::optional<NamespaceIndex> XmlNamespaceTable::FindUri(WideView uri) const {
  return FindLast(entries_, [&](const Entry& entry) { return entry.uri == uri; });
}

std::optional<NamespaceIndex> XmlNamespaceTable::FindUriAndPrefix(WideView uri, WideView prefix) const {
  return FindLast(entries_, [&](const Entry& entry) {
    return entry.uri.size() == uri.size() && entry.prefix == prefix && entry.uri == uri;
  });
}

NamespaceIndex XmlNamespaceTable::GetIndex(WideView uri, WideView prefix) {
  if (uri.empty()) return NamespaceIndex::None;
  if (const auto index = FindUriAndPrefix(uri, prefix)) return *index;
  // Index 255 is the last that NamespaceIndex can hold. The search comes first, so a full table
  // still finds the pairs it has.
  if (entries_.size() == kCapacity) return NamespaceIndex::None;
  entries_.push_back({GetType(uri), WideString(uri), WideString(prefix)});
  return static_cast<NamespaceIndex>(entries_.size() - 1);
}

NamespaceIndex XmlNamespaceTable::GetIndexWithoutPrefix(NamespaceIndex index) {
  // The URI passed on is a view into entries_, which GetIndex may append to; the reserved capacity
  // keeps it valid.
  return GetEntry(index).prefix.empty() ? index : GetIndex(GetEntry(index).uri);
}

}  // namespace torvi
