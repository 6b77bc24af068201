/*
 * Recognises a document type by comparing its public and system identifiers with a fixed table.
 * The pair is first reduced to one system identifier, VocabularyOf looks that up, and the
 * namespace, root name and implied attributes follow from the vocabulary found. A pair that
 * matches no entry counts as Unknown.
 */
#include "xml/xml_known_doctypes.h"

#include <algorithm>

#include "xml/names/xml_names.h"

namespace torvi {
namespace {

enum class Vocabulary { Unknown, Xhtml, Svg, Wml1 };

struct KnownDtd {
  Vocabulary vocabulary;
  WideView public_id;  ///< Empty for one that is known by its system identifier alone.
  WideView system_id;
  WideView flat_system_id;  ///< The same DTD in one file.
};

using enum Vocabulary;
constexpr KnownDtd kKnownDtds[] = {
    {Xhtml, u"-//W3C//DTD XHTML 1.0 Strict//EN", u"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd"},
    {Xhtml, u"-//W3C//DTD XHTML 1.0 Transitional//EN", u"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd"},
    {Xhtml, u"-//W3C//DTD XHTML 1.0 Frameset//EN", u"http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd"},
    {Xhtml, u"-//W3C//DTD XHTML 1.1//EN", u"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd",
     u"http://www.w3.org/TR/xhtml11/DTD/xhtml11-flat.dtd"},
    {Xhtml, u"-//WAPFORUM//DTD XHTML Mobile 1.0//EN", u"http://www.wapforum.org/DTD/xhtml-mobile10.dtd",
     u"http://www.wapforum.org/DTD/xhtml-mobile10-flat.dtd"},
    {Xhtml, u"", u"http://www.wapforum.org/DTD/wml20.dtd"},
    {Svg, u"-//W3C//DTD SVG 1.1//EN", u"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd"},
    {Svg, u"", u"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11-flat.dtd"},
    {Svg, u"-//W3C//DTD SVG 1.1 Basic//EN", u"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11-basic.dtd"},
    {Svg, u"-//W3C//DTD SVG 1.1 Tiny//EN", u"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11-tiny.dtd"},
    {Svg, u"-//W3C//DTD SVG 1.0//EN", u"http://www.w3.org/TR/SVG10/DTD/svg10.dtd"},
    {Wml1, u"-//WAPFORUM//DTD WML 1.1//EN", u"http://www.wapforum.org/DTD/wml_1.1.xml"},
    {Wml1, u"-//WAPFORUM//DTD WML 1.2//EN", u"http://www.wapforum.org/DTD/wml12.dtd"},
    {Wml1, u"-//WAPFORUM//DTD WML 1.3//EN", u"http://www.wapforum.org/DTD/wml13.dtd"},
};

constexpr XmlDtdImpliedAttribute kXhtmlAttributes[] = {{u"xmlns", kXhtmlNamespaceUri}};
constexpr XmlDtdImpliedAttribute kSvgAttributes[] = {{u"xmlns", kSvgNamespaceUri},
                                                     {u"xmlns:xlink", kXlinkNamespaceUri}};

Vocabulary VocabularyOf(const XmlExternalId& id) {
  const WideView system_id = XmlDtdCanonicalSystemId(id);
  // Most entries have an empty flat_system_id, so without this check an empty identifier would
  // match the first of them and count as XHTML.
  if (system_id.empty()) return Unknown;
  for (const KnownDtd& dtd : kKnownDtds)
    if (system_id == dtd.system_id || system_id == dtd.flat_system_id) return dtd.vocabulary;
  return Unknown;
}

}  // namespace

// A known public identifier wins over the system one: XHTML 1.0 Strict given with "my.dtd" yields
// the address of xhtml1-strict.dtd. The result points into `id` or into the table, so it must not
// be used after `id` is gone.
WideView XmlDtdCanonicalSystemId(const XmlExternalId& id) {
  const WideView given = id.system_id ? WideView(*id.system_id) : WideView();
  // An empty public identifier must not reach the search, where it would match the entry for
  // wml20.dtd, the first that has none.
  if (!id.public_id || id.public_id->empty()) return given;
  const auto known = std::ranges::find(kKnownDtds, WideView(*id.public_id), &KnownDtd::public_id);
  // The flat form names the same DTD, so a caller that gave it gets it back unchanged.
  if (known == std::end(kKnownDtds) || (!given.empty() && given == known->flat_system_id)) return given;
  return known->system_id;
}

bool XmlDtdIsXhtml(const XmlExternalId& id) { return VocabularyOf(id) == Xhtml; }
bool XmlDtdIsSvg(const XmlExternalId& id) { return VocabularyOf(id) == Svg; }
bool XmlDtdIsWml1(const XmlExternalId& id) { return VocabularyOf(id) == Wml1; }

// WML 1 is recognised but has no namespace or root name here, so it gives empty just as an unknown
// DOCTYPE does.
WideView XmlDtdDefaultNamespace(const XmlExternalId& id) {
  return XmlDtdIsXhtml(id) ? kXhtmlNamespaceUri : XmlDtdIsSvg(id) ? kSvgNamespaceUri : WideView();
}

WideView XmlDtdRootElementName(const XmlExternalId& id) {
  return XmlDtdIsXhtml(id) ? u"html" : XmlDtdIsSvg(id) ? u"svg" : u"";
}

// Names are compared exactly, so "HTML" gets nothing. The spans refer to constants and stay valid.
std::span<const XmlDtdImpliedAttribute> XmlDtdImpliedAttributes(const XmlExternalId& id, WideView element_name) {
  if (element_name == u"html" && XmlDtdIsXhtml(id)) return kXhtmlAttributes;
  if (element_name == u"svg" && XmlDtdIsSvg(id)) return kSvgAttributes;
  return {};
}

}  // namespace torvi
