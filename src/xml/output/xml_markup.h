// The pieces of XML text that every writer of it needs.
#pragma once

#include "xml/xml_document_info.h"
#include "xml/xml_token.h"

namespace torvi {

WideString XmlCharacterReference(char32_t character, bool decimal = false);

/// Replaces "&", "<" and the ">" of "]]>".
WideString XmlEscapeText(WideView text);
/// For a value between double quotes that is to survive normalisation.
WideString XmlEscapeAttributeValue(WideView value, XmlVersion version);

WideString XmlDeclarationMarkup(const XmlDocumentInfo& info);
WideString XmlDoctypeMarkup(const XmlDocumentInfo& info);

/// The text that would give this token.
WideString XmlTokenMarkup(const XmlToken& token, XmlVersion version);

}  // namespace torvi
