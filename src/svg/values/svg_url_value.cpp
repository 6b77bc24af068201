/*
 * Keeps a reference's text beside the address it resolves to: equality and printing use the text
 * alone, while the address is a result that GetResolvedUrl recomputes and stores on each call.
 */
#include "document/html_element.h"
#include "svg/values/svg_value_classes.h"
#include "url/url_api.h"

namespace torvi {

SvgUrlValue::SvgUrlValue(WideView reference, Url resolved)
    : SvgValue(kKind), url(std::move(resolved)), text(reference) {}

SvgUrlValue::~SvgUrlValue() = default;

bool SvgUrlValue::Equals(const SvgValue& other) const {
  const auto* reference = SvgValueAs<SvgUrlValue>(&other);
  return reference && reference->text == text;
}

Ref<SvgValue> SvgUrlValue::Clone() const {
  // The constructor takes the text first, whereas Set takes the address first.
  Ref<SvgUrlValue> copy = new SvgUrlValue(text, url);
  copy->CopyFlagsFrom(*this);
  return copy;
}

Status SvgUrlValue::PrintValue(WideString& out) const {
  out += text;
  return STATUS_OK;
}

void SvgUrlValue::Set(Url resolved, WideView reference) {
  url = std::move(resolved);
  text = reference;
}

void SvgUrlValue::Assign(const SvgUrlValue& other) {
  SetFlags(other.flags());
  url = other.url;
  text = other.text;
}

const Url& SvgUrlValue::GetResolvedUrl(const Url& document_url, const HtmlElement* element) {
  Url base = element ? element->GetBaseUrl() : Url();
  // The element's base wins; the document's address fills in when that is empty. An empty text
  // then resolves to the base itself.
  if (base.IsEmpty()) base = document_url;
  if (text.empty()) {
    url = base;
  } else if (base.IsEmpty()) {
    url = UrlApi::GetUrl(text);
  } else {
    url = UrlApi::GetRelativeUrl(base, text);
  }
  return url;
}

}  // namespace torvi
