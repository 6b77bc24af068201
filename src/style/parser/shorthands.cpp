#include "style/parser/shorthands.h"

#include <algorithm>

#include "style/parser/value_parser.h"

namespace torvi {
namespace {

using Values = std::vector<CssValue>;

/// How the longhands of a shorthand are written.
enum class Form : uint8_t {
  /// One value for each, where missing ones repeat those before: margin, overflow.
  Repeating,
  /// Each at most once, in any order.
  AnyOrder,
  Border,
  ListStyle,
  Font,
};

enum FontPart { kStyle, kVariant, kWeight, kSize, kLineHeight, kFamily, kFontPartCount };
constexpr size_t kPartsOfBorderSide = 3;
constexpr float kSystemFontPixels = 12;

Form GetForm(CssProperty shorthand) {
  switch (shorthand) {
    case CssProperty::Border: return Form::Border;
    case CssProperty::ListStyle: return Form::ListStyle;
    case CssProperty::Font: return Form::Font;
    case CssProperty::BorderTop:
    case CssProperty::BorderRight:
    case CssProperty::BorderBottom:
    case CssProperty::BorderLeft:
    case CssProperty::Outline:
    case CssProperty::Background: return Form::AnyOrder;
    default: return Form::Repeating;
  }
}

/// What a shorthand gives a longhand that it does not mention.
CssValue GetOmittedValue(CssProperty longhand) {
  using enum CssProperty;
  const auto is_one_of = [&](CssProperty shorthand) { return std::ranges::count(GetLonghands(shorthand), longhand); };
  if (is_one_of(BorderWidth) || longhand == OutlineWidth) return CssValue::FromKeyword(CssKeyword::Medium);
  if (is_one_of(BorderColor)) return CssValue::FromKeyword(CssKeyword::CurrentColor);
  if (is_one_of(Font)) return CssValue::FromKeyword(CssKeyword::Normal);
  switch (longhand) {
    case OutlineColor: return CssValue::FromKeyword(CssKeyword::Invert);
    case BackgroundColor: return CssValue::FromKeyword(CssKeyword::Transparent);
    case BackgroundRepeat: return CssValue::FromKeyword(CssKeyword::Repeat);
    case BackgroundAttachment: return CssValue::FromKeyword(CssKeyword::Scroll);
    case BackgroundPosition:
      return CssValue::FromItems(CssValue::Type::List, Values(2, CssValue::FromNumber(0, CssUnit::Percent)));
    case ListStyleType: return CssValue::FromKeyword(CssKeyword::Disc);
    case ListStylePosition: return CssValue::FromKeyword(CssKeyword::Outside);
    default: return CssValue::FromKeyword(CssKeyword::None);
  }
}

/// The earlier value that a missing one repeats: the opposite side's, else the first.
size_t RepeatedIndex(size_t index) { return index == 3 ? 1 : 0; }

Values ParseRepeating(std::span<const CssProperty> longhands, ValueParser& parser) {
  Values values;
  for (const CssProperty longhand : longhands) {
    CssValue value = parser.Read(longhand);
    if (value.IsEmpty() && values.empty()) return {};
    if (value.IsEmpty()) value = values[RepeatedIndex(values.size())];
    values.push_back(std::move(value));
  }
  return values;
}

/// Reads the next term into the first of the longhands that takes it and has no value yet.
bool ReadIntoFreeSlot(std::span<const CssProperty> longhands, ValueParser& parser, Values& values) {
  for (size_t index = 0; index < longhands.size(); ++index)
    if (values[index].IsEmpty() && !(values[index] = parser.Read(longhands[index])).IsEmpty()) return true;
  return false;
}

Values ParseAnyOrder(std::span<const CssProperty> longhands, ValueParser& parser) {
  Values values(longhands.size());
  do {
    if (!ReadIntoFreeSlot(longhands, parser, values)) return {};
  } while (!parser.AtEnd());
  return values;
}

Values ParseBorder(ValueParser& parser) {
  const Values side = ParseAnyOrder(GetLonghands(CssProperty::BorderTop), parser);
  Values values;
  for (int count = 0; count < 4; ++count) values.insert(values.end(), side.begin(), side.end());
  return values;
}

/// "none" goes to whichever of the type and the image is not given otherwise.
Values ParseListStyle(std::span<const CssProperty> longhands, ValueParser& parser) {
  Values values(longhands.size());
  int nones = 0;
  do {
    if (parser.tokens().TakeWord("none"))
      ++nones;
    else if (!ReadIntoFreeSlot(longhands, parser, values))
      return {};
  } while (!parser.AtEnd());
  CssValue& type = values.front();
  if (nones > type.IsEmpty() + values.back().IsEmpty()) return {};
  if (nones && type.IsEmpty()) type = CssValue::FromKeyword(CssKeyword::None);
  return values;
}

Values ParseFont(std::span<const CssProperty> longhands, ValueParser& parser) {
  using enum CssKeyword;
  static constexpr ValueGrammar kSystemFont{{}, {Caption, Icon, Menu, MessageBox, SmallCaption, StatusBar}};
  Values values(kFontPartCount);
  if (!parser.Read(kSystemFont).IsEmpty()) {
    values[kSize] = CssValue::FromNumber(kSystemFontPixels, CssUnit::Px);
    values[kFamily] = CssValue::FromItems(CssValue::Type::CommaList, {CssValue::FromKeyword(SansSerif)});
    return values;
  }
  for (int part = kStyle; part < kSize; ++part)
    if (!parser.tokens().TakeWord("normal") && !ReadIntoFreeSlot(longhands.first(kSize), parser, values)) break;
  const auto read = [&](FontPart part) { return !(values[part] = parser.Read(longhands[part])).IsEmpty(); };
  if (!read(kSize) || (parser.tokens().TakeDelimiter('/') && !read(kLineHeight)) || !read(kFamily)) return {};
  return values;
}

Values ParseWrittenParts(CssProperty shorthand, ValueParser& parser) {
  const auto longhands = GetLonghands(shorthand);
  switch (GetForm(shorthand)) {
    case Form::Repeating: return ParseRepeating(longhands, parser);
    case Form::AnyOrder: return ParseAnyOrder(longhands, parser);
    case Form::Border: return ParseBorder(parser);
    case Form::ListStyle: return ParseListStyle(longhands, parser);
    case Form::Font: return ParseFont(longhands, parser);
  }
  return {};
}

WideString ToText(const CssValue& value) {
  WideString text;
  value.Serialize(text);
  return text;
}

WideString SerializeRepeating(Values values) {
  while (values.size() > 1 && values.back() == values[RepeatedIndex(values.size() - 1)]) values.pop_back();
  return ToText(CssValue::FromItems(CssValue::Type::List, std::move(values)));
}

/// Leaves out what would be the same if it were omitted.
WideString SerializeGivenParts(std::span<const CssProperty> longhands, const Values& values) {
  WideString text;
  for (size_t index = 0; index < longhands.size(); ++index) {
    if (values[index] == GetOmittedValue(longhands[index])) continue;
    if (!text.empty()) text += longhands[index] == CssProperty::LineHeight ? u'/' : u' ';
    values[index].Serialize(text);
  }
  return text.empty() ? ToText(values.front()) : text;
}

}  // namespace

std::vector<CssValue> ParseShorthand(CssProperty shorthand, ValueParser& parser) {
  Values values = ParseWrittenParts(shorthand, parser);
  for (size_t index = 0; index < values.size(); ++index)
    if (values[index].IsEmpty()) values[index] = GetOmittedValue(GetLonghands(shorthand)[index]);
  return values;
}

WideString SerializePropertyValue(CssProperty property, const std::function<CssValue(CssProperty)>& get_longhand) {
  const auto longhands = GetLonghands(property);
  if (longhands.empty()) return ToText(get_longhand(property));
  Values values;
  for (const CssProperty longhand : longhands)
    if (values.emplace_back(get_longhand(longhand)).IsEmpty()) return {};
  if (const size_t inherited = std::ranges::count(values, CssValue::FromKeyword(CssKeyword::Inherit)))
    return inherited == values.size() ? ToText(values.front()) : WideString();

  if (GetForm(property) == Form::Repeating) return SerializeRepeating(std::move(values));
  if (GetForm(property) != Form::Border) return SerializeGivenParts(longhands, values);
  const bool sides_agree = std::equal(values.begin() + kPartsOfBorderSide, values.end(), values.begin());
  return sides_agree ? SerializeGivenParts(longhands.first(kPartsOfBorderSide), values) : WideString();
}

}  // namespace torvi
