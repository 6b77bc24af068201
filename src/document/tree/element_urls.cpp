// The addresses that an element refers to.

#include <algorithm>
#include <vector>

#include "document/attributes/attr_objects.h"
#include "document/document_context.h"
#include "document/document_load_state.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_support.h"
#include "document/tree/element_range.h"
#include "document/tree/url_text.h"
#include "document/wml/wml_context.h"
#include "foundation/strings/ascii.h"
#include "url/url_api.h"

namespace torvi {
namespace {

using enum ElementType;

/// Where pages written for ActiveX send the reader to install the player of their movie or sound. Such a codebase names
/// the player's installer, not the place of the object's data.
constexpr WideView kControlDownloadLocations[] = {
    u"download.macromedia.com/pub/shockwave/cabs/",
    u"active.macromedia.com/flash",
    u"activex.microsoft.com/activex/controls/mplayer/",
};

/// A location is found anywhere in the codebase, its host in any letter case, as hosts compare, and its path as
/// written.
bool IsControlDownloadLocation(WideView codebase) {
  return std::ranges::any_of(kControlDownloadLocations, [codebase](WideView location) {
    const size_t slash = location.find(u'/');
    const WideView host = location.substr(0, slash);
    // Each listed location has to contain a slash, since substr would throw for an entry without
    // one. The path keeps its leading slash, so it matches only directly after the host.
    const WideView path = location.substr(slash);
    // The host may occur more than once, and the first occurrence need not be followed by the
    // path, so the search resumes one character further on.
    for (size_t at = FindIgnoreCase(codebase, host); at != WideView::npos;
         at = FindIgnoreCase(codebase, host, at + 1)) {
      if (codebase.substr(at + host.size()).starts_with(path)) return true;
    }
    return false;
  });
}

const WmlContext* FindWmlContext(DocumentParts* document) {
  const DocumentProfile* profile = DocumentContext(document).profile;
  return profile && profile->HasWmlContext() ? profile->GetWmlContext() : nullptr;
}

/// Layout wraps replaced content that has ::before or ::after in a copy of its element.
const HtmlElement& Original(const HtmlElement& element) {
  // The copy is a child of the element it stands for, so one step up reaches the original.
  // Addresses are then read, and cached, on the original.
  return element.generated_role() == GeneratedRole::ChildrenWrapper && element.parent() ? *element.parent() : element;
}

}  // namespace

// Gives an empty address when there is no document to start from. Otherwise it begins with the
// document's base, lets a drawing replace that only while it equals the document's own address,
// and applies xml:base only in XML documents.
Url HtmlElement::GetBaseUrl(LogicalDocument* document) const {
  if (!document) document = GetRootDocument();
  if (!document) return {};
  Url base = document->profile().base_url();
  // Drawings resolve what they name against the location that the response gave for the content, where it gave one.
  if (IsSvg() && base == document->url()) {
    if (Url located = document->url().GetContentLocation(); !located.IsEmpty()) base = std::move(located);
  }
  if (!document->IsXml()) return base;

  std::vector<WideView> bases;
  for (const HtmlElement& element : SelfAndAncestors(*this))
    if (const auto text = element.FindTextAttr(XmlAttr::Base)) bases.push_back(*text);
  // The bases were gathered from the element outward, but each is relative to the one above it, so
  // they are applied in reverse. With "a/" on the root and "b/" on a child, a base ending in "/d/"
  // becomes "/d/a/" and then "/d/a/b/".
  for (auto text = bases.rbegin(); text != bases.rend(); ++text) base = UrlApi::GetRelativeUrl(base, *text);
  return base;
}

Url HtmlElement::ResolveUrlAttr(WideView text, AttrKey key, LogicalDocument* document) const {
  if (!document) document = GetRootDocument();
  if (!document) return UrlApi::GetUrl(StripUrlText(text));
  const DocumentProfile& profile = document->profile();
  // `text` is only a view, so the substituted string has to be declared out here to outlive the
  // block that fills it.
  WideString substituted;
  if (const WmlContext* wml = document->IsWml() ? profile.GetWmlContext() : nullptr)
    text = substituted = wml->SubstituteVariables(text, WmlEscaping::Url);

  // Trimming comes after the substitution, because a variable may expand to nothing but spaces.
  text = TrimAsciiSpace(text);
  const bool is_link = key == HtmlAttr::Href || key == WmlAttr::Href || key == HtmlAttr::Action;
  // An empty text names the document itself in a wrapper and nothing for an attribute like src. An
  // empty href or action goes on and resolves against the base.
  if (text.empty()) {
    const DocumentLoadState* loading = DocumentContext(document).loading;
    const bool in_wrapper = loading && loading->IsWrapper();
    if (in_wrapper) return document->url();
    if (!is_link) return {};
  }

  // An image map name, or a link of the form "#top", refers to the present document, so it is
  // resolved against the document's address and a different base does not lead it elsewhere.
  Url base = key == HtmlAttr::Usemap || (is_link && text.starts_with(u'#')) ? document->url() : GetBaseUrl(document);
  // Only an object's data is resolved through codebase. The codebase may itself be relative, so it
  // is first resolved against the base found above.
  if (const WideView codebase = GetTextAttr(HtmlAttr::Codebase);
      key == HtmlAttr::Data && !codebase.empty() && !IsControlDownloadLocation(codebase))
    base = ResolveUrlText(codebase, base, &profile);
  Url url = ResolveUrlText(text, base, &profile);
  // A link element that resolves to its own document, with no relative name, is treated as naming
  // nothing and gives an empty address.
  return IsMatchingType(Link) && url == document->url() && !url.HasRelativeName() ? Url() : url;
}

// The cache is looked up by attribute key alone, without regard to the `document` argument or the
// present text. An entry must therefore be dropped when the attribute or the base it was resolved
// against changes.
Url HtmlElement::GetUrlAttr(AttrKey key, LogicalDocument* document) const {
  const std::optional<WideView> text = FindTextAttr(key);
  if (!text) return {};
  auto* cache = GetObjectAttr<UrlCacheValue>(InternalAttr::UrlCache);
  if (const Url* cached = cache ? cache->Find(key) : nullptr) return *cached;

  if (!document) document = GetRootDocument();
  Url url = ResolveUrlAttr(*text, key, document);
  // WML variables may change, and the xml:base of ancestors counts only once there are any. An HTML element resolves
  // as it will in the tree already; keeping the address also keeps the charset that the element suggested for it.
  if (!document || (!parent_ && document->IsXml()) || document->IsWml()) return url;
  if (!cache) {
    // The raw pointer is taken before ownership moves into the attribute list; the object itself
    // stays where it is. The mark noted afterwards lets a marked walk reach the elements that hold
    // a cache.
    auto created = std::make_unique<UrlCacheValue>();
    cache = created.get();
    MutableSelf()->AppendAttr({.key = InternalAttr::UrlCache, .value = AttrValue::Object(std::move(created))});
    MutableSelf()->NoteMarkBelow(ElementFlag::UrlCacheBelow);
  }
  cache->Add(key, url);
  return url;
}

// Sources are tried in order: the WML context, a stored link address, the href of an HTML link,
// and last an SVG link. An empty answer from the WML context falls through to the others, while a
// stored address is final.
Url HtmlElement::GetLinkUrl(DocumentParts* document) const {
  if (const WmlContext* wml = IsWml() ? FindWmlContext(document) : nullptr)
    if (Url url = wml->ResolveElementUrl(*this); !url.IsEmpty()) return url;
  if (const auto* link = GetObjectAttr<UrlAttrValue>(InternalAttr::LinkUrl)) return link->url;
  if (IsAnyOf(A, Area, Link)) return GetUrlAttr(HtmlAttr::Href, DocumentContext(document).logical_document);
  SvgSupport* svg = SvgSupport::TryGet();
  return svg && IsMatchingType(SvgElementType::A) ? svg->GetHrefUrl(*this) : Url();
}

// An HTML anchor gives its href as written, with WML variables filled in, so "x.html" stays
// "x.html"; other links give the resolved address. An HTML element other than an anchor with href
// has a result only through a stored LinkUrl, so an area's href alone gives none.
std::optional<WideString> HtmlElement::GetLinkHref(DocumentParts* document) const {
  if (IsMatchingType(A) && HasAttr(HtmlAttr::Href)) return GetAnchorHref(document);
  if (IsHtml() && !HasAttr(InternalAttr::LinkUrl)) return std::nullopt;
  const Url url = GetLinkUrl(document);
  return url.IsEmpty() ? std::nullopt : std::optional(url.UniNameWithRelative());
}

// A missing href gives nullopt and an empty one an empty string, a difference that
// FindLinkAncestor depends on.
std::optional<WideString> HtmlElement::GetAnchorHref(DocumentParts* document) const {
  const std::optional<WideView> href = IsMatchingType(A) ? FindTextAttr(HtmlAttr::Href) : std::nullopt;
  if (!href) return std::nullopt;
  const WmlContext* wml = FindWmlContext(document);
  return wml ? wml->SubstituteVariables(*href, WmlEscaping::Url) : WideString(*href);
}

// A target attribute that is present but empty still overrides the base element's target.
WideView HtmlElement::GetLinkTarget() const {
  const std::optional<WideView> target = FindTextAttr(HtmlAttr::Target);
  return target ? *target : GetBaseTarget();
}

WideView HtmlElement::GetBaseTarget() const {
  // The walk goes backward from this element, so the nearest earlier base element with a target
  // applies and one that comes later has no effect.
  const HtmlElement* base = FindElement(ElementRange<&HtmlElement::Prev>(this), [](const HtmlElement& node) {
    return node.IsMatchingType(Base) && node.HasAttr(HtmlAttr::Target);
  });
  return base ? base->GetTextAttr(HtmlAttr::Target) : WideView();
}

// The element's type picks the attribute, and the type lists do not overlap, so at most one
// address is looked up. Other types give an empty address. An input's src is read whatever its
// type attribute says.
Url HtmlElement::GetImageUrl(bool follow_redirect, LogicalDocument* document) const {
  const HtmlElement& element = Original(*this);
  Url url;
  if (element.IsAnyOf(Th, Td, Body, Table)) url = element.GetUrlAttr(HtmlAttr::Background, document);
  if (element.IsAnyOf(Img, Input)) url = element.GetUrlAttr(HtmlAttr::Src, document);
  if (element.IsMatchingType(Object)) url = element.GetUrlAttr(HtmlAttr::Data, document);
  return follow_redirect ? url.Final() : url;
}

Url HtmlElement::GetEmbedUrl(LogicalDocument* document) const {
  const HtmlElement& element = Original(*this);
  return element.IsMatchingType(Embed) ? element.GetUrlAttr(HtmlAttr::Src, document) : Url();
}

void HtmlElement::MarkLinksToUrl(DocumentParts* document, const Url& url) {
  DocumentRendering* const rendering = DocumentContext(document).rendering;
  for (HtmlElement& element : Subtree(*this)) {
    // Elements without a box are passed over before their address is resolved, which spares that
    // work where there is no layout to restyle.
    if (!element.box_ || !element.IsElement()) continue;
    const Url target = element.GetLinkUrl(document);
    // Both addresses are compared after redirects, so a link to an address that redirects to the
    // target matches too. An empty address is excluded first, as it names no link.
    if (!target.IsEmpty() && target.Final() == url.Final()) element.MarkSiblingsForRestyle(rendering);
  }
}

}  // namespace torvi
