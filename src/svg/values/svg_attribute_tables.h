// What each SVG attribute holds: its value kind, list items, keyword table, and whether it inherits.
#pragma once

#include <optional>

#include "document/attributes/attr_key.h"
#include "svg/values/svg_keywords.h"
#include "svg/values/svg_value.h"
#include "svg/values/svg_value_list.h"

namespace torvi {

class HtmlElement;

/// `element` is empty where there is no element. Any (27) for attributes without a value class.
SvgValueKind SvgAttrKindOf(std::optional<SvgElementType> element, AttrKey key);
SvgValueKind SvgAttrListItemKind(std::optional<SvgElementType> element, SvgAttr attr);
SvgListSeparator SvgAttrListSeparator(std::optional<SvgElementType> element, SvgAttr attr);
SvgKeywords SvgAttrKeywordTable(std::optional<SvgElementType> element, SvgAttr attr);
/// The second kind of an attribute that holds a keyword or a value.
SvgValueKind SvgAttrAlternativeKind(SvgAttr attr);
/// The attributes that are also style properties.
bool SvgAttrIsPresentation(SvgAttr attr);
bool SvgAttrAllowsInherit(SvgAttr attr, std::optional<SvgElementType> element);

/// An empty list made for an attribute, with the attribute's item kind and separator.
Ref<SvgValueList> SvgValueListCreateForAttribute(std::optional<SvgElementType> element, SvgAttr attr);

/// The attribute that a qualified name such as attributeName gives, its prefix read by the declarations in scope at
/// `context`; an unprefixed name is in the context's own namespace. Nothing for an unknown prefix or a namespace
/// other than SVG and XLink; a name the vocabulary lacks has code kNamedAttr, and "marker..." the marker shorthand.
std::optional<AttrKey> SvgAttrCodeFromQualifiedName(const HtmlElement& context, WideView name);

/// The SVG type of an element in the SVG namespace; empty for any other.
std::optional<SvgElementType> SvgElementTypeOf(const HtmlElement& element);

}  // namespace torvi
