/*
 * Stores a CSS value compactly and writes it back as text. Numbers and colours fit in 32 bits;
 * text and item lists live in a shared object, and the bits then usually hold a hash of them,
 * which lets comparison reject most unequal values early. Serialize calls itself through
 * SerializeItems for nested values.
 */
#include "style/css_value.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "foundation/strings/ascii.h"
#include "style/values/css_unit.h"

namespace torvi {
namespace {

// Writes at most two hex digits, enough for the control characters and digits that callers pass.
// The closing space ends the escape, so that a following "a" is not read as another hex digit.
void AppendEscape(char16_t c, WideString& out) {
  out += u'\\';
  if (c >= 16) out += LowerHexDigit(c >> 4);
  out += LowerHexDigit(c);
  out += u' ';
}

void SerializeColor(CssColor color, WideString& out) {
  out += color.IsOpaque() ? u"rgb(" : u"rgba(";
  out += Concat(ToWideString(color.red), u", ", ToWideString(color.green), u", ", ToWideString(color.blue));
  if (!color.IsOpaque()) {
    out += u", ";
    // Alpha is rounded to two decimals: 128 gives 50.2, then 50, and is written as 0.5.
    SerializeCssNumber(std::round(color.alpha * 100 / 255.0f) / 100, out);
  }
  out += u')';
}

void SerializeItems(std::span<const CssValue> items, WideView separator, WideString& out) {
  for (const CssValue& item : items) {
    // Comparing addresses finds the first item, so the loop must take items by reference.
    if (&item != items.data()) out += separator;
    item.Serialize(out);
  }
}

}  // namespace

void SerializeCssString(WideView text, WideString& out) {
  out += u'"';
  for (const char16_t c : text) {
    // A raw line break would end the string when it is parsed again.
    if (c < ' ') {
      AppendEscape(c, out);
      continue;
    }
    if (c == '"' || c == '\\') out += u'\\';
    out += c;
  }
  out += u'"';
}

void SerializeCssIdentifier(WideView text, WideString& out) {
  // An identifier cannot begin with a digit, nor with a hyphen and a digit, so "-1a" is written as
  // "-\31 a".
  const size_t first_letter = text.starts_with(u'-') ? 1 : 0;
  for (size_t index = 0; index < text.size(); ++index) {
    const char16_t c = text[index];
    if (c < ' ' || (index == first_letter && IsAsciiDigit(c))) {
      AppendEscape(c, out);
      continue;
    }
    // ASCII punctuation gets a backslash, as does a hyphen standing alone; characters from 0x80 up
    // are written as they are.
    if ((c < 0x80 && !IsAsciiAlphanumeric(c) && c != '-' && c != '_') || text == u"-") out += u'\\';
    out += c;
  }
}

CssValue CssValue::FromKeyword(CssKeyword keyword) { return {Type::Keyword, static_cast<uint16_t>(keyword), 0}; }

CssValue CssValue::FromNumber(float number, CssUnit unit) {
  return {Type::Number, static_cast<uint16_t>(unit), std::bit_cast<uint32_t>(number)};
}

CssValue CssValue::FromColor(CssColor color, WideView name) {
  CssValue value = name.empty() ? CssValue(Type::Color, 0, 0) : FromText(Type::Color, name);
  // Replaces the hash of the name by the colour. The name stays in the text, so Serialize writes
  // it back, and a named colour differs from the same colour without a name.
  value.bits_ = std::bit_cast<uint32_t>(color);
  return value;
}

CssValue CssValue::FromText(Type type, WideView text) {
  CssValue value(type, 0, static_cast<uint32_t>(WideHash()(text)));
  value.shared_ = MakeRef<Shared>();
  value.shared_->text = text;
  return value;
}

CssValue CssValue::FromItems(Type type, std::vector<CssValue> items) {
  CssValue value(type, 0, 0);
  // Multiplying at each step makes the hash depend on the order of the items. It must be done
  // before they are moved away below.
  for (const CssValue& item : items) value.bits_ = value.bits_ * 31 + static_cast<uint32_t>(item.Hash());
  value.shared_ = MakeRef<Shared>();
  value.shared_->items = std::move(items);
  return value;
}

CssValue CssValue::FromFunction(CssKeyword name, std::vector<CssValue> arguments) {
  CssValue value = FromItems(Type::Function, std::move(arguments));
  value.code_ = static_cast<uint16_t>(name);
  return value;
}

// For other types the bits may be a hash or a colour, so they are not read as a number.
float CssValue::number() const { return IsNumber() ? std::bit_cast<float>(bits_) : 0; }

CssColor CssValue::color() const { return type_ == Type::Color ? std::bit_cast<CssColor>(bits_) : CssColor(); }

size_t CssValue::Hash() const { return (bits_ ^ bits_ >> 15) * size_t{0x9E3779B1} + code_; }

// Numbers are compared by their bits, so 0 and -0 differ. Equal hashes do not prove equal
// contents, so text and items are compared too unless both values share one object.
bool CssValue::operator==(const CssValue& other) const {
  if (type_ != other.type_ || code_ != other.code_ || bits_ != other.bits_) return false;
  return shared_ == other.shared_ || (text() == other.text() && std::ranges::equal(items(), other.items()));
}

void CssValue::Serialize(WideString& out) const {
  switch (type_) {
    case Type::Empty: break;
    case Type::Keyword: out += FromLatin1(CssValueKeywordName(keyword())); break;
    case Type::Number:
      SerializeCssNumber(number(), out);
      out += FromLatin1(GetUnitName(unit()));
      break;
    case Type::Color:
      out += text();
      if (text().empty()) SerializeColor(color(), out);
      break;
    case Type::String: SerializeCssString(text(), out); break;
    case Type::Identifier: SerializeCssIdentifier(text(), out); break;
    case Type::Url:
    case Type::SkinImage:
      out += type_ == Type::Url ? u"url(" : u"-t-skin(";
      SerializeCssString(text(), out);
      out += u')';
      break;
    case Type::List: SerializeItems(items(), u" ", out); break;
    case Type::CommaList: SerializeItems(items(), u", ", out); break;
    case Type::Function:
      out += FromLatin1(CssValueKeywordName(keyword())) + u'(';
      SerializeItems(items(), u", ", out);
      out += u')';
      break;
  }
}

}  // namespace torvi
