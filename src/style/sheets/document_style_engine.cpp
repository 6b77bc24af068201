/*
 * Makes the style objects that a document works with and returns most of them as interface types,
 * so that callers need not know the concrete classes. Style and media attributes are parsed here
 * into values that are also handed the written text.
 */
#include "document/html_element.h"
#include "style/document_style_sheets.h"
#include "style/style_attributes.h"
#include "style/style_manager.h"
#include "style/style_sheet.h"

namespace torvi {

std::unique_ptr<AuthorStyleSheets> DocumentStyleEngine::CreateAuthorStyleSheets() {
  // DocumentStyleSheets::Of casts the interface back to this class, so no other class may be made
  // here.
  return std::make_unique<DocumentStyleSheets>();
}

Ref<AuthorStyleSheet> DocumentStyleEngine::ParseAuthorStyleSheet(HtmlElement& owner, WideView text, const Url& base,
                                                                 const DocumentProfile* profile) {
  return StyleSheet::ParseForElement(owner, text, base, profile);
}

std::unique_ptr<AttrObject> DocumentStyleEngine::ParseStyleAttr(WideView text, DocumentProfile& profile) {
  Ref<CssDeclarationList> declarations = CssDeclarationList::Parse(text, profile);
  // A null list gives a null value.
  return declarations ? std::make_unique<StyleAttrValue>(std::move(declarations), text) : nullptr;
}

std::unique_ptr<AttrObject> DocumentStyleEngine::ParseMediaAttr(WideView text) {
  return std::make_unique<MediaAttrValue>(MediaQueryList::Parse(text), text);
}

MediaTypeBits DocumentStyleEngine::GetMediaAttrTypes(const HtmlElement& element) {
  const MediaQueryList* media = GetMediaQueryList(element);
  // Without a media list the result is a default-constructed set.
  return media ? media->GetMediaTypes() : MediaTypeBits();
}

}  // namespace torvi
