// Attributes by name, as scripts see them. Unlike HtmlElement::SetAttr, these keep the document in step.
// A namespace of NamespaceIndex::None is the element's own, and nullopt is any.
#pragma once

#include <optional>
#include <vector>

#include "document/html_element.h"

namespace torvi {

struct XmlDtd;

/// The attributes that the markup or a script gave, in order.
std::vector<const HtmlAttrEntry*> DomAttributes(const HtmlElement& element);
/// How many there are, and the one at `index` of them, null past the last, without listing them.
size_t DomAttributeCount(const HtmlElement& element);
const HtmlAttrEntry* DomAttributeAt(const HtmlElement& element, size_t index);
/// A boolean attribute that is stored as false counts as absent.
bool DomHasAttribute(const HtmlElement& element, WideView name, std::optional<NamespaceIndex> ns,
                     bool specified_only = false);

enum class UrlForm { AsWritten, Resolved };
/// A resolved address is resolved against the document that holds the element, else against `owner`: an element
/// that a script made and has not inserted yet still belongs to its document.
std::optional<WideString> DomGetAttribute(const HtmlElement& element, WideView name, std::optional<NamespaceIndex> ns,
                                          UrlForm form = UrlForm::AsWritten, LogicalDocument* owner = nullptr);

void DomSetAttribute(HtmlElement& element, const DocumentContext& context, WideView name, NamespaceIndex ns,
                     WideView value, bool specified = true);
void DomSetNumberAttribute(HtmlElement& element, const DocumentContext& context, HtmlAttr attr, int value);
void SetBooleanAttribute(HtmlElement& element, const DocumentContext& context, HtmlAttr attr, bool on);
/// An attribute for which the DTD has a default takes that value. `dtd` is that of a document that no frame shows,
/// such as one a script parsed, whose declarations the context cannot give.
void DomRemoveAttribute(HtmlElement& element, const DocumentContext& context, WideView name,
                        std::optional<NamespaceIndex> ns, const XmlDtd* dtd = nullptr);
/// Gives a new element the attributes for which the document's DTD has defaults.
void ApplyDtdDefaults(HtmlElement& element, const DocumentContext& context);
/// Replaces `searched` in every text attribute value. A value that starts with U+FEFF loses that mark and has
/// `replacement` appended instead.
void ReplaceInAttributes(HtmlElement& element, const DocumentContext& context, WideView searched, WideView replacement);

/// By the declarations in scope at the element. An empty prefix asks for the default namespace. "xml" is bound
/// without a declaration unless `declared_only`.
std::optional<WideView> LookupNamespaceUri(const HtmlElement& element, WideView prefix, bool declared_only = false);
std::optional<WideView> LookupNamespacePrefix(const HtmlElement& element, WideView uri);

/// Gives the script environment the element's handler attributes, once it has a script object.
void RegisterEventHandlers(HtmlElement& element, ElementScriptEnvironment& environment);
/// Drops the values that cannot follow the element into another document.
void ReleaseDocumentBound(HtmlElement& element, DocumentParts* new_document, DocumentParts* old_document);

}  // namespace torvi
