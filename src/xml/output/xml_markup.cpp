/*
 * Turns pieces of an XML document back into markup text. The functions keep no state and return
 * new strings; XmlTokenMarkup picks one by token type, and the tags among the tokens escape their
 * attribute values on the way. Escaping covers what would be read as markup or normalised away, so
 * characters that XML forbids or a charset lacks pass through unchanged.
 */
#include "xml/output/xml_markup.h"

#include <charconv>

namespace torvi {
namespace {

// Nothing is escaped, so the identifier may hold one kind of quote at most: with a double quote
// inside, apostrophes go around it.
WideString Quoted(WideView identifier) {
  const char16_t quote = identifier.find(u'"') == identifier.npos ? u'"' : u'\'';
  return Concat(quote, identifier, quote);
}

WideString AttributesMarkup(const XmlToken& token, XmlVersion version) {
  WideString markup;
  for (const XmlTokenAttribute& attribute : token.attributes)
    markup += Concat(u' ', attribute.name.QName(), u"=\"", XmlEscapeAttributeValue(attribute.value, version), u'"');
  return markup;
}

}  // namespace

WideString XmlCharacterReference(char32_t character, bool decimal) {
  // Eight digits are enough: the highest code point, 0x10FFFF, is 1114111 in decimal. U+00E9 gives
  // "&#xe9;", or "&#233;" in decimal.
  char digits[8];
  const char* end = std::to_chars(digits, std::end(digits), static_cast<uint32_t>(character), decimal ? 10 : 16).ptr;
  return Concat(decimal ? u"&#" : u"&#x", FromLatin1({digits, end}), u';');
}

WideString XmlEscapeText(WideView text) {
  WideString escaped;
  for (const char16_t c : text) {
    if (c == '&')
      escaped += u"&amp;";
    else if (c == '<')
      escaped += u"&lt;";
    else if (c == '>' && escaped.ends_with(u"]]"))
      escaped += u"&gt;";
    else
      escaped += c;
  }
  return escaped;
}

WideString XmlEscapeAttributeValue(WideView value, XmlVersion version) {
  WideString escaped;
  for (const char16_t c : value) {
    // A parser for XML 1.1 takes these two for line ends as well, and would turn them into spaces
    // if they stood here literally.
    const bool ends_line_11 = version == XmlVersion::Xml11 && (c == kNextLine || c == kLineSeparator);
    if (c == '"')
      escaped += u"&quot;";
    else if (c == '&' || c == '<')
      escaped += XmlEscapeText({&c, 1});
    else if ((XmlIsSpace(c) && c != ' ') || ends_line_11)
      escaped += XmlCharacterReference(c);
    else
      escaped += c;
  }
  return escaped;
}

WideString XmlDeclarationMarkup(const XmlDocumentInfo& info) {
  WideString markup = info.version == XmlVersion::Xml11 ? u"<?xml version=\"1.1\"" : u"<?xml version=\"1.0\"";
  // The XML grammar fixes the order version, encoding, standalone; the last two are left out when
  // not given.
  if (!info.encoding.empty()) markup += u" encoding=" + Quoted(info.encoding);
  if (info.standalone != XmlStandalone::NotGiven)
    markup += u" standalone=" + Quoted(info.standalone == XmlStandalone::Yes ? u"yes" : u"no");
  return markup + u"?>";
}

WideString XmlDoctypeMarkup(const XmlDocumentInfo& info) {
  const auto& [public_id, system_id] = info.external_id;
  WideString markup = u"<!DOCTYPE " + info.doctype_name;
  // A public identifier "p" alone gives PUBLIC "p" "", and a system identifier "s" alone gives
  // SYSTEM "s".
  if (public_id) markup += u" PUBLIC " + Quoted(*public_id);
  // XML has no public identifier without a system one.
  if (public_id || system_id) markup += (public_id ? u" " : u" SYSTEM ") + Quoted(system_id.value_or(u""));
  // A subset that is present but empty still gives " []".
  if (info.internal_subset) markup += Concat(u" [", *info.internal_subset, u']');
  return markup + u'>';
}

WideString XmlTokenMarkup(const XmlToken& token, XmlVersion version) {
  const XmlDocumentInfo* info = token.document_info;
  switch (token.type) {
    case XmlToken::Type::XmlDeclaration:
      // The document's own record wins over the token's attributes; with neither, the declaration
      // has no markup.
      if (info && info->has_xml_declaration) return XmlDeclarationMarkup(*info);
      return token.attributes.empty() ? u"" : Concat(u"<?xml", AttributesMarkup(token, version), u"?>");
    case XmlToken::Type::ProcessingInstruction: return Concat(u"<?", token.name.local_part, u' ', token.text, u"?>");
    case XmlToken::Type::Comment: return Concat(u"<!--", token.text, u"-->");
    case XmlToken::Type::Cdata: return Concat(u"<![CDATA[", token.text, u"]]>");
    case XmlToken::Type::Text: return XmlEscapeText(token.text);
    case XmlToken::Type::Doctype: return info && info->has_doctype ? XmlDoctypeMarkup(*info) : u"";
    case XmlToken::Type::EndTag: return Concat(u"</", token.name.QName(), u'>');
    case XmlToken::Type::StartTag:
    case XmlToken::Type::EmptyElementTag:
      return Concat(u'<', token.name.QName(), AttributesMarkup(token, version), token.EndsElement() ? u"/>" : u">");
    case XmlToken::Type::EndOfDocument: break;
  }
  return {};
}

}  // namespace torvi
