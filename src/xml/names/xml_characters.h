// The character classes and name rules of XML 1.0 (fourth edition) and XML 1.1.
#pragma once

#include <cstdint>

#include "foundation/strings/wide_string.h"

namespace torvi {

enum class XmlVersion : uint8_t { Xml10, Xml11 };

inline constexpr char16_t kNextLine = 0x85;
inline constexpr char16_t kLineSeparator = 0x2028;

constexpr bool XmlIsSpace(char32_t c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

/// A view into `text` without the XML white space at its ends.
constexpr WideView XmlTrimSpace(WideView text) {
  while (!text.empty() && XmlIsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && XmlIsSpace(text.back())) text.remove_suffix(1);
  return text;
}

constexpr bool XmlIsValidCodePoint(char32_t c) {
  return !IsSurrogate(c) && c != 0xFFFE && c != 0xFFFF && c <= kMaxCodePoint;
}

constexpr bool XmlIsChar(XmlVersion version, char32_t c) {
  if (c < ' ') return version == XmlVersion::Xml11 ? c != 0 : XmlIsSpace(c);
  return XmlIsValidCodePoint(c);
}

/// The controls that XML 1.1 allows only as character references.
constexpr bool XmlIsRestrictedChar11(char32_t c) {
  return c < ' ' ? !XmlIsSpace(c) : c >= 0x7F && c <= 0x9F && c != kNextLine;
}

/// Whether the character may stand in a document as itself.
constexpr bool XmlIsLiteralChar(XmlVersion version, char32_t c) {
  return XmlIsChar(version, c) && !(version == XmlVersion::Xml11 && XmlIsRestrictedChar11(c));
}

bool XmlIsNameStartChar(XmlVersion version, char32_t c);
bool XmlIsNameChar(XmlVersion version, char32_t c);

bool XmlIsName(XmlVersion version, WideView text);
bool XmlIsNmtoken(XmlVersion version, WideView text);
bool XmlIsQName(XmlVersion version, WideView text);
bool XmlIsNCName(XmlVersion version, WideView text);

/// True for an empty text too.
bool XmlIsAllSpace(WideView text);

}  // namespace torvi
