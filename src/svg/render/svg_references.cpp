#include "svg/render/svg_references.h"

#include "document/html_element.h"
#include "document/logical_document.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_use_instance.h"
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

}  // namespace

HtmlElement* SvgFindElementById(LogicalDocument* document, WideView id) {
  if (!document || id.empty()) return nullptr;
  return document->GetElementById(id);
}

HtmlElement* SvgFindElementByPointer(LogicalDocument* document, WideView text) {
  constexpr WideView kPrefix = u"xpointer(id(";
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
  if (&element != &referencing) context = nullptr;
  WideView text = Trim(reference);
  if (text.starts_with(u"url(") && text.ends_with(u")")) text = Trim(text.substr(4, text.size() - 5));
  if (text.size() >= 2 && (text.front() == u'\'' || text.front() == u'"') && text.back() == text.front())
    text = text.substr(1, text.size() - 2);
  const size_t hash = text.find(u'#');
  if (hash == WideView::npos) return nullptr;
  LogicalDocument* document = element.GetRootDocument();
  const WideView fragment = text.substr(hash + 1);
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
  return found && found->IsSvg() ? found : nullptr;
}

HtmlElement* SvgGetHrefTarget(SvgDocumentContext* context, const HtmlElement& element, bool* had_reference) {
  const SvgAttribute* holder = SvgFindAttribute(element, XLinkAttr::Href);
  WideString text;
  if (holder) {
    text = holder->ToString();
  } else if (const auto stored = element.FindTextAttr(XLinkAttr::Href)) {
    text = WideString(*stored);
  }
  if (had_reference) *had_reference = !text.empty();
  if (text.empty()) return nullptr;
  return SvgGetReferencedElement(context, element, text);
}

}  // namespace torvi
