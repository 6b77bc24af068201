/*
 * Turns the references written in SVG attributes into elements, and tells whether the resources
 * they name have arrived. An href goes from SvgGetHrefTarget to SvgGetReferencedElement, which
 * strips the syntax and then either searches the element's own document by id or hands the URL to
 * the document context's ResolveReference. SvgLoadElementResources starts such a load early
 * through the same call, and SvgExternalResourcesReady checks the state of the URLs without
 * starting anything. Null is an ordinary answer throughout, so callers must expect it.
 */
#include "svg/render/svg_references.h"

#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "network/url_errors.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_use_instance.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_attribute.h"
#include "url/url.h"

namespace torvi {

namespace {

WideView Trim(WideView text) {
  while (!text.empty() &&
         (text.front() == u' ' || text.front() == u'\t' || text.front() == u'\n' || text.front() == u'\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\n' || text.back() == u'\r'))
    text.remove_suffix(1);
  return text;
}

using T = SvgElementType;

/// A use holds no children of its own to wait for: it waits for the document it copies from, as the other
/// elements that load a resource do.
bool IsContainer(const HtmlElement& element) { return element.IsAnyOf(T::A, T::G, T::Svg); }

/// The elements whose xlink:href names a resource to load.
bool LoadsResource(const HtmlElement& element) {
  return element.IsAnyOf(T::Use, T::Tref, T::Image, T::Mpath, T::Cursor, T::Script, T::FeImage, T::TextPath,
                         T::AltGlyph, T::Animation, T::FontFaceUri, T::ColorProfile, T::DefinitionSrc, T::ForeignObject,
                         T::Prefetch);
}

bool RequiresResources(const HtmlElement& element) {
  const std::optional<WideString> text = element.GetAttrAsText(SvgAttr::ExternalResourcesRequired);
  return text && Trim(*text) == u"true";
}

/// Whether the resource that the element names has arrived; a reference into its own document waits for nothing.
bool HrefLoaded(const HtmlElement& element) {
  // An empty URL counts as loaded, so a missing href never holds up drawing. A response of 404, on
  // the other hand, leaves the answer false, and an element that requires the resource stays not
  // ready.
  const Url url = SvgEngine::Get().GetHrefUrl(element);
  const LogicalDocument* document = element.GetRootDocument();
  if (url.IsEmpty() || (document && url == document->url())) return true;
  // A load that ended in an error, or in an error page, brought nothing.
  return url.IsLoaded() && url.GetLoadError() == UrlError::None && url.HttpResponseCode() < 400;
}

}  // namespace

bool SvgExternalResourcesReady(const HtmlElement& element) {
  if (!IsContainer(element)) return !LoadsResource(element) || !RequiresResources(element) || HrefLoaded(element);
  // What the container holds is looked at through its containers, without recursion: the tree comes from the page.
  for (const HtmlElement* node = element.FirstChildActual(); node && element.IsAncestorOf(node);) {
    const HtmlElement* container = node->ParentActual();
    if (!node->IsSvg()) {
      node = node->NextSiblingOrAncestorActual();
      continue;
    }
    // Only a, g and svg are entered. Any other SVG element, defs included, is judged by itself at
    // most, and its subtree is passed over.
    if (IsContainer(*node) && !node->IsMatchingType(T::Defs)) {
      node = node->NextActual();
      continue;
    }
    // The attribute reaches one level down: a g that asks for it makes its direct image children
    // wait, but not the images in a nested g that does not ask.
    if (LoadsResource(*node) && (RequiresResources(*node) || (container && RequiresResources(*container))) &&
        !HrefLoaded(*node))
      return false;
    node = node->NextSiblingOrAncestorActual();
  }
  return true;
}

void SvgLoadElementResources(HtmlElement& element) {
  // Pictures load themselves; a script is the script engine's.
  if (!LoadsResource(element) || element.IsAnyOf(T::Script, T::Image, T::FeImage) || SvgIsUseInstance(element)) return;
  LogicalDocument* tree = element.GetRootDocument();
  SvgDocumentContext* document = SvgDocumentContext::Find(element);
  if (!tree || !document || tree->url().GetScheme() == SchemeType::Data) return;
  const Url url = SvgEngine::Get().GetHrefUrl(element);
  if (url.IsEmpty() || url == tree->url()) return;
  // Only the start of the load matters here, so the element that may already be found is dropped.
  static_cast<void>(document->ResolveReference(element, url, url.RelativeName()));
}

HtmlElement* SvgFindElementById(LogicalDocument* document, WideView id) {
  if (!document || id.empty()) return nullptr;
  return document->GetElementById(id);
}

HtmlElement* SvgFindElementByPointer(LogicalDocument* document, WideView text) {
  constexpr WideView kPrefix = u"xpointer(id(";
  // The four characters beyond the prefix are two quotes and two closing parentheses, so an id
  // needs at least one letter. For xpointer(id('a')), 17 characters long, `rest` is a')) and the
  // id a; with an empty id the text has 16 and is looked up whole, as a plain id.
  if (text.starts_with(kPrefix) && text.size() > kPrefix.size() + 4) {
    const char16_t mark = text[kPrefix.size()];
    WideView rest = text.substr(kPrefix.size() + 1);
    if ((mark == u'\'' || mark == u'"') && rest.ends_with(u"))") && rest.size() >= 3 && rest[rest.size() - 3] == mark)
      return SvgFindElementById(document, rest.substr(0, rest.size() - 3));
  }
  return SvgFindElementById(document, text);
}

HtmlElement* SvgGetReferencedElement(SvgDocumentContext* context, const HtmlElement& referencing, WideView reference) {
  // A copy refers from where the element it copies stands.
  const HtmlElement& element = SvgGetSourceElement(referencing);
  // The caller's context goes with the copy, not with its source, so the source's own context is
  // looked up below if another document is needed.
  if (&element != &referencing) context = nullptr;
  // The order of the steps matters: " url( '#a' ) " becomes '#a' in quotes, then #a, which leaves
  // the hash at 0 and the fragment a.
  WideView text = Trim(reference);
  if (text.starts_with(u"url(") && text.ends_with(u")")) text = Trim(text.substr(4, text.size() - 5));
  if (text.size() >= 2 && (text.front() == u'\'' || text.front() == u'"') && text.back() == text.front())
    text = text.substr(1, text.size() - 2);
  const size_t hash = text.find(u'#');
  // A reference without a fragment, such as "other.svg", designates no element.
  if (hash == WideView::npos) return nullptr;
  LogicalDocument* document = element.GetRootDocument();
  const WideView fragment = text.substr(hash + 1);
  // In a data: document the part before the hash is ignored and the id is sought in that document
  // itself. Elsewhere a path that resolves to the document's own URL also ends in the local
  // search.
  if (hash != 0 && document && document->url().GetScheme() != SchemeType::Data) {
    const Url target = element.ResolveUrlAttr(text.substr(0, hash), XLinkAttr::Href, document);
    if (!(target == document->url())) {
      // Another document: loaded for this one, and found once it is there.
      if (!context) context = SvgDocumentContext::Find(element);
      return context && !target.IsEmpty()
                 ? context->ResolveReference(const_cast<HtmlElement&>(element), target, fragment)
                 : nullptr;
    }
  }
  HtmlElement* found = SvgFindElementByPointer(document, fragment);
  // An id may also belong to an element that is not SVG, which callers must not get.
  return found && found->IsSvg() ? found : nullptr;
}

HtmlElement* SvgGetHrefTarget(SvgDocumentContext* context, const HtmlElement& element, bool* had_reference) {
  // The SVG attribute value comes first; the stored text is read only when there is none.
  const SvgAttribute* holder = SvgFindAttribute(element, XLinkAttr::Href);
  WideString text;
  if (holder) {
    text = holder->ToString();
  } else if (const auto stored = element.FindTextAttr(XLinkAttr::Href)) {
    text = WideString(*stored);
  }
  // Set before the lookup, so true together with a null result means a reference that leads
  // nowhere, or not yet.
  if (had_reference) *had_reference = !text.empty();
  if (text.empty()) return nullptr;
  return SvgGetReferencedElement(context, element, text);
}

HtmlElement* SvgFindElementInFrame(FramesDocument& frames, HtmlElement& holder, WideView fragment) {
  FrameElement* frame = frames.GetFrameTree().FindByElement(holder);
  FramesDocument* loaded = frame ? frame->GetCurrentDocument() : nullptr;
  // A document still being parsed gives null, the same answer as a missing id, so the caller
  // cannot tell the two apart and may ask again later.
  LogicalDocument* tree = loaded && loaded->IsParseComplete() ? loaded->GetLogicalDocument() : nullptr;
  if (!tree) return nullptr;
  HtmlElement* found = fragment.empty() ? tree->document_element() : SvgFindElementByPointer(tree, fragment);
  return found && found->IsSvg() ? found : nullptr;
}

}  // namespace torvi
