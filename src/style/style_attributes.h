// The parsed style and media attributes of an element, and the declarations and queries that scripts and the cascade
// read and change in them.
#pragma once

#include "document/attributes/attr_objects.h"
#include "document/media_type.h"
#include "style/css_declaration.h"
#include "style/media_query_list.h"

namespace torvi {

class HtmlElement;

/// A parsed style attribute. `text` is as it was written, or empty once a script has changed the declarations.
struct StyleAttrValue : AttrObject {
  StyleAttrValue(Ref<CssDeclarationList> list, WideView written) : declarations(std::move(list)), text(written) {}
  std::unique_ptr<AttrObject> Clone() const override {
    return std::make_unique<StyleAttrValue>(declarations->Clone(), text);
  }
  WideString ToString() const override { return text.empty() ? declarations->ToText() : text; }

  Ref<CssDeclarationList> declarations;
  WideString text;
};

/// A parsed media attribute, with its text in the same way.
struct MediaAttrValue : CopyableAttrObject<MediaAttrValue> {
  MediaAttrValue(MediaQueryList queries, WideView written) : list(std::move(queries)), text(written) {}
  WideString ToString() const override { return text.empty() ? list.ToText() : text; }

  MediaQueryList list;
  WideString text;
};

/// Of the style and the media attribute; null without one.
CssDeclarationList* GetStyleDeclarations(const HtmlElement& element);
void SetStyleDeclarations(HtmlElement& element, CssDeclarationList& declarations);
MediaQueryList* GetMediaQueryList(const HtmlElement& element);
void SetMediaQueryList(HtmlElement& element, const MediaQueryList& list);

}  // namespace torvi
