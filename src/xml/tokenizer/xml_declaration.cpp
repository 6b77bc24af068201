/*
 * Reads the declaration at the start of a document or of an external entity. Scan asks for
 * version, encoding and standalone in that fixed order, and ScanPseudoAttribute leaves the input
 * where it was when the name asked for is not next. A document must give the version, an external
 * entity the encoding.
 */
#include "xml/tokenizer/xml_declaration.h"

#include <algorithm>

#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

using enum XmlErrorCode;

// The name must not be empty, since front() needs a character; Scan checks that first.
bool IsEncodingName(WideView name) {
  return IsAsciiAlpha(name.front()) && std::ranges::all_of(name, [](char16_t c) {
           return IsAsciiAlphanumeric(c) || c == '.' || c == '_' || c == '-';
         });
}

/// Reads ` name="value"` when that name comes next.
std::optional<WideView> ScanPseudoAttribute(XmlInputBuffer& input, WideView name, XmlErrorCode error) {
  const XmlInputBuffer::Position start = input.Here();
  if (!input.SkipSpace() || !input.Take(name)) {
    // White space is given back too, because the next name or the closing "?>" looks for it
    // afresh. A name without white space before it counts as absent, so
    // `version="1.0"encoding="x"` fails at the "?>" check.
    input.MoveTo(start);
    return std::nullopt;
  }
  input.SkipSpace();
  input.Expect('=', error);
  input.SkipSpace();
  const std::optional<WideView> value = input.ScanLiteral();
  if (!value) input.Fail(error);
  return value;
}

}  // namespace

XmlDeclaration XmlDeclaration::Scan(XmlInputBuffer& input, Kind kind) {
  const bool of_document = kind == Kind::Document;
  const XmlErrorCode error = of_document ? InvalidXmlDeclaration : InvalidTextDeclaration;
  XmlDeclaration declaration;
  input.Take(u"<?xml");

  if (const auto version = ScanPseudoAttribute(input, u"version", error)) {
    if (version != u"1.0" && version != u"1.1")
      input.Fail(of_document ? InvalidXmlDeclarationVersion : InvalidTextDeclarationVersion, *version);
    declaration.version = version == u"1.1" ? XmlVersion::Xml11 : XmlVersion::Xml10;
  } else if (of_document) {
    input.Fail(error);
  }

  if (const auto encoding = ScanPseudoAttribute(input, u"encoding", error)) {
    if (encoding->empty()) input.Fail(error);
    if (!IsEncodingName(*encoding))
      input.Fail(of_document ? InvalidXmlDeclarationEncoding : InvalidTextDeclarationEncoding, *encoding);
    // This is a view of the scanned literal, not a copy of it.
    declaration.encoding = *encoding;
  } else if (!of_document) {
    input.Fail(error);
  }

  // Not looked for in a text declaration, where a standalone therefore fails at the "?>" check.
  if (const auto standalone = of_document ? ScanPseudoAttribute(input, u"standalone", error) : std::nullopt) {
    if (standalone != u"yes" && standalone != u"no") input.Fail(InvalidXmlDeclarationStandalone, *standalone);
    declaration.standalone = standalone == u"yes" ? XmlStandalone::Yes : XmlStandalone::No;
  }

  input.SkipSpace();
  if (!input.Take(u"?>")) input.Fail(error);
  return declaration;
}

}  // namespace torvi
