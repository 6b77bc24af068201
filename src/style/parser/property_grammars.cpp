#include "style/parser/property_grammars.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "foundation/strings/ascii.h"
#include "style/svg_properties.h"

namespace torvi {
namespace {

using enum CssKeyword;
using Kind = ValueGrammar::Kind;
using Token = CssToken::Type;
using Type = CssValue::Type;

constexpr Flags<Kind> kSignedLength{Kind::Length, Kind::Negative};
constexpr Flags<Kind> kSignedLengthOrPercent{Kind::Length, Kind::Percentage, Kind::Negative};
constexpr Flags<Kind> kUnsignedLengthOrPercent{Kind::Length, Kind::Percentage};

// Properties that take a single term.

constexpr ValueGrammar kLength{kSignedLength};
constexpr ValueGrammar kPositiveLength{Kind::Length};
constexpr ValueGrammar kLengthOrPercent{kSignedLengthOrPercent};
constexpr ValueGrammar kPositiveLengthOrPercent{kUnsignedLengthOrPercent};
constexpr ValueGrammar kOffset{kSignedLengthOrPercent, {Auto}};
constexpr ValueGrammar kSize{kUnsignedLengthOrPercent, {Auto, Skin}};
constexpr ValueGrammar kSizeLimit{kUnsignedLengthOrPercent, {None}};
constexpr ValueGrammar kNumber{{Kind::Number, Kind::Negative}};
constexpr ValueGrammar kInteger{{Kind::Integer, Kind::Negative}};
constexpr ValueGrammar kIntegerOrAuto{{Kind::Integer, Kind::Negative}, {Auto}};
constexpr ValueGrammar kString{Kind::String};
constexpr ValueGrammar kIdentifier{Kind::Identifier};
constexpr ValueGrammar kColor{Kind::Color};
constexpr ValueGrammar kImage{Kind::Image, {None}};
constexpr ValueGrammar kBoolean{{}, {True, False}};
constexpr ValueGrammar kDisplay{
    {},
    {None, WapMarquee, Inline, Block, ListItem, RunIn, Compact, Table, InlineTable, TableRowGroup, TableColumnGroup,
     TableHeaderGroup, TableFooterGroup, TableRow, TableCell, TableCaption, TableColumn, InlineBlock}};
constexpr ValueGrammar kPosition{{}, {Static, Relative, Absolute, Fixed}};
constexpr ValueGrammar kFloat{{}, {None, Left, Right}};
constexpr ValueGrammar kClear{{}, {None, Left, Right, Both}};
constexpr ValueGrammar kBoxSizing{{}, {ContentBox, BorderBox}};
constexpr ValueGrammar kBorderWidth{Kind::Length, {Thin, Medium, Thick}};
constexpr ValueGrammar kBorderStyle{{}, {None, Hidden, Dotted, Dashed, Solid, Double, Groove, Ridge, Inset, Outset}};
constexpr ValueGrammar kOutlineStyle{{}, {None, Dotted, Dashed, Solid, Double, Groove, Ridge, Inset, Outset}};
constexpr ValueGrammar kOutlineColor{Kind::Color, {Invert}};
constexpr ValueGrammar kOverflow{{}, {Visible, Hidden, Scroll, Auto}};
constexpr ValueGrammar kVisibility{{}, {Visible, Hidden, Collapse}};
constexpr ValueGrammar kBackgroundRepeat{{}, {Repeat, RepeatX, RepeatY, NoRepeat}};
constexpr ValueGrammar kBackgroundAttachment{{}, {Scroll, Fixed}};
constexpr ValueGrammar kFontSize{kUnsignedLengthOrPercent,
                                 {XxSmall, XSmall, Small, Medium, Large, XLarge, XxLarge, Smaller, Larger}};
constexpr ValueGrammar kFontStyle{{}, {Normal, Italic, Oblique}};
constexpr ValueGrammar kFontVariant{{}, {Normal, SmallCaps}};
constexpr ValueGrammar kLineHeight{kUnsignedLengthOrPercent | Kind::Number, {Normal}};
constexpr ValueGrammar kSpacing{kSignedLength, {Normal}};
constexpr ValueGrammar kWhiteSpace{{}, {Normal, Nowrap, Pre, PreWrap, PreLine}};
constexpr ValueGrammar kTextAlign{{}, {Left, Right, Center, Justify, LegacyLeft, LegacyCenter, LegacyRight, Default}};
constexpr ValueGrammar kTextTransform{{}, {None, Capitalize, Uppercase, Lowercase}};
constexpr ValueGrammar kTextOverflow{{}, {Clip, Ellipsis}};
constexpr ValueGrammar kVerticalAlign{kSignedLengthOrPercent,
                                      {Baseline, Sub, Super, TextTop, Middle, TextBottom, Top, Bottom}};
constexpr ValueGrammar kDirection{{}, {Ltr, Rtl}};
constexpr ValueGrammar kUnicodeBidi{{}, {Normal, Embed, BidiOverride}};
constexpr ValueGrammar kListStyleType{{},
                                      {None,
                                       Disc,
                                       Circle,
                                       Square,
                                       Box,
                                       Decimal,
                                       LowerRoman,
                                       UpperRoman,
                                       LowerAlpha,
                                       UpperAlpha,
                                       LowerGreek,
                                       Armenian,
                                       Georgian,
                                       LowerLatin,
                                       UpperLatin,
                                       Hebrew,
                                       DecimalLeadingZero,
                                       CjkIdeographic,
                                       Hiragana,
                                       Katakana,
                                       HiraganaIroha,
                                       KatakanaIroha}};
constexpr ValueGrammar kListStylePosition{{}, {Inside, Outside}};
constexpr ValueGrammar kTableLayout{{}, {Auto, Fixed}};
constexpr ValueGrammar kBorderCollapse{{}, {Separate, Collapse}};
constexpr ValueGrammar kCaptionSide{{}, {Top, Bottom}};
constexpr ValueGrammar kEmptyCells{{}, {Show, Hide}};
constexpr ValueGrammar kPageBreak{{}, {Auto, Always, Avoid, Left, Right}};
constexpr ValueGrammar kPageBreakInside{{}, {Auto, Avoid}};
constexpr ValueGrammar kPageName{Kind::Identifier, {Auto}};
constexpr ValueGrammar kMarqueeStyle{{}, {Scroll, Slide, Alternate}};
constexpr ValueGrammar kMarqueeDirection{{}, {Ltr, Rtl, Up, Down}};
constexpr ValueGrammar kMarqueeLoop{Kind::Integer, {Infinite}};
constexpr ValueGrammar kMarqueeSpeed{{}, {Slow, Normal, Fast}};
// Of the SVG colour properties only viewport-fill may be none, as may a paint's fallback colour.
constexpr ValueGrammar kSvgColorOrNone{Kind::Color, {None}};
constexpr ValueGrammar kSvgReference{Kind::Image, {None}};
// SVG takes a plain number as a length in user units.
constexpr ValueGrammar kSvgLength{kSignedLengthOrPercent | Kind::Number};
constexpr ValueGrammar kSvgStrokeWidth{kUnsignedLengthOrPercent | Kind::Number};
constexpr ValueGrammar kSvgKerning{kSignedLength | Kind::Number, {Auto}};
constexpr ValueGrammar kSvgBaselineShift{kSignedLengthOrPercent | Kind::Number, {Baseline, Sub, Super}};
constexpr ValueGrammar kSvgLineIncrement{Kind::Number, {Auto}};
constexpr ValueGrammar kSvgAudioLevel{Kind::Number};

// Properties that take several.

/// As many values of the grammar as there are; empty when there is none.
CssValue ReadList(ValueParser& parser, const ValueGrammar& item) {
  std::vector<CssValue> items;
  for (CssValue value; !(value = parser.Read(item)).IsEmpty();) items.push_back(std::move(value));
  return items.empty() ? CssValue() : CssValue::FromItems(Type::List, std::move(items));
}

CssValue ReadCommaList(ValueParser& parser, CssValue (*read_item)(ValueParser&)) {
  std::vector<CssValue> items;
  do {
    if (items.emplace_back(read_item(parser)).IsEmpty()) return {};
  } while (parser.tokens().TakeDelimiter(','));
  return CssValue::FromItems(Type::CommaList, std::move(items));
}

CssValue ParsePositiveInteger(ValueParser& parser) {
  const CssValue value = parser.Read(kInteger);
  return value.number() >= 1 ? value : CssValue();
}

CssValue ParseFontWeight(ValueParser& parser) {
  const CssValue value = parser.Read(kInteger);
  return value.number() >= 100 && value.number() <= 900 && std::fmod(value.number(), 100) == 0 ? value : CssValue();
}

CssValue ParseFamilyName(ValueParser& parser) {
  if (CssValue quoted = parser.Read(kString); !quoted.IsEmpty()) return quoted;
  const std::optional<CssKeyword> keyword = parser.PeekKeyword();
  WideString name;
  int words = 0;
  for (; parser.tokens().Peek().type == Token::Identifier; ++words) {
    if (words) name += u' ';
    name += parser.tokens().Take().text;
  }
  if (words == 0 || (words == 1 && (keyword == Inherit || keyword == Default))) return {};
  if (words == 1 && keyword >= Serif && keyword <= Monospace) return CssValue::FromKeyword(*keyword);
  return CssValue::FromText(Type::String, name);
}

CssValue ParseFontFamily(ValueParser& parser) { return ReadCommaList(parser, ParseFamilyName); }

CssValue ParseBackgroundPosition(ValueParser& parser) {
  static constexpr ValueGrammar kTerm{kSignedLengthOrPercent, {Left, Center, Right, Top, Bottom}};
  const auto is_vertical = [](const CssValue& value) { return value.Is(Top) || value.Is(Bottom); };
  const auto is_horizontal = [](const CssValue& value) { return value.Is(Left) || value.Is(Right); };
  CssValue x = parser.Read(kTerm);
  if (x.IsEmpty()) return {};
  CssValue y = parser.Read(kTerm);
  if (y.IsEmpty()) y = CssValue::FromKeyword(Center);
  if (x.IsKeyword() && y.IsKeyword() && (is_vertical(x) || is_horizontal(y))) std::swap(x, y);
  return is_vertical(x) || is_horizontal(y) ? CssValue() : CssValue::FromItems(Type::List, {x, y});
}

CssValue ParseBorderSpacing(ValueParser& parser) {
  const CssValue lengths = ReadList(parser, kPositiveLength);
  return lengths.items().size() <= 2 ? lengths : CssValue();
}

CssValue ParseClip(ValueParser& parser) {
  static constexpr ValueGrammar kEdge{kSignedLength, {Auto}};
  const CssToken& function = parser.tokens().Take();
  if (!function.IsFunction("rect")) return {};
  ValueParser arguments = parser.For(CssTokenRange::Inside(function));
  std::vector<CssValue> edges;
  int commas = 0;
  while (edges.size() < 4) {
    if (!edges.empty()) commas += arguments.tokens().TakeDelimiter(',');
    if (edges.emplace_back(arguments.Read(kEdge)).IsEmpty()) return {};
  }
  if (!arguments.AtEnd() || (commas != 0 && commas != 3)) return {};
  return CssValue::FromFunction(CssKeyword::Rect, std::move(edges));
}

/// Cursor images are read and dropped: a touch screen shows none.
CssValue ParseCursor(ValueParser& parser) {
  static constexpr ValueGrammar kShape{{},
                                       {Auto, Crosshair, Default, Pointer, Move, EResize, NeResize, NwResize, NResize,
                                        SeResize, SwResize, SResize, WResize, CssKeyword::Text, Wait, Help, Progress}};
  while (GetUrlText(parser.tokens().Peek())) {
    parser.tokens().Take();
    if (!parser.tokens().TakeDelimiter(',')) return {};
  }
  return parser.Read(kShape);
}

CssValue ParseTextDecoration(ValueParser& parser) {
  static constexpr ValueGrammar kLine{{}, {Underline, Overline, LineThrough, Blink}};
  const CssValue lines = ReadList(parser, kLine);
  for (const CssValue& line : lines.items())
    if (std::ranges::count(lines.items(), line) > 1) return {};
  return lines;
}

/// Gives the colour, x, y and perhaps the blur radius.
CssValue ParseShadow(ValueParser& parser) {
  CssValue color = parser.Read(kColor);
  const CssValue lengths = ReadList(parser, kLength);
  if (lengths.items().size() < 2 || lengths.items().size() > 3) return {};
  if (color.IsEmpty()) color = parser.Read(kColor);
  std::vector<CssValue> terms{color.IsEmpty() ? CssValue::FromKeyword(CurrentColor) : color};
  terms.insert(terms.end(), lengths.items().begin(), lengths.items().end());
  return CssValue::FromItems(Type::List, std::move(terms));
}

CssValue ParseTextShadow(ValueParser& parser) { return ReadCommaList(parser, ParseShadow); }

CssValue ParseCounterName(ValueParser& parser) {
  return parser.PeekKeyword() == None ? CssValue() : parser.Read(kIdentifier);
}

/// attr(name), counter(name, style?) or counters(name, separator, style?).
CssValue ParseContentFunction(ValueParser& parser) {
  const CssToken& function = parser.tokens().Take();
  const auto name = function.type == Token::Function ? CssValueKeywordLookup(function.text) : std::nullopt;
  if (name != Attr && name != Counter && name != Counters) return {};
  ValueParser arguments = parser.For(CssTokenRange::Inside(function));
  std::vector<CssValue> values{name == Attr ? arguments.Read(kIdentifier) : ParseCounterName(arguments)};
  if (name == Counters) values.push_back(arguments.tokens().TakeDelimiter(',') ? arguments.Read(kString) : CssValue());
  if (name != Attr && arguments.tokens().TakeDelimiter(',')) values.push_back(arguments.Read(kListStyleType));
  if (!arguments.AtEnd() || std::ranges::any_of(values, &CssValue::IsEmpty)) return {};
  return CssValue::FromFunction(*name, std::move(values));
}

CssValue ParseContent(ValueParser& parser) {
  static constexpr ValueGrammar kItem{
      {Kind::String, Kind::Image}, {OpenQuote, CloseQuote, NoOpenQuote, NoCloseQuote}, ParseContentFunction};
  return ReadList(parser, kItem);
}

CssValue ParseQuotes(ValueParser& parser) {
  const CssValue marks = ReadList(parser, kString);
  return marks.items().size() % 2 == 0 ? marks : CssValue();
}

template <int kDefaultAmount>
CssValue ParseCounters(ValueParser& parser) {
  std::vector<CssValue> items;
  do {
    if (items.emplace_back(ParseCounterName(parser)).IsEmpty()) return {};
    if (items.emplace_back(parser.Read(kInteger)).IsEmpty()) items.back() = CssValue::FromNumber(kDefaultAmount);
  } while (!parser.AtEnd());
  return CssValue::FromItems(Type::List, std::move(items));
}

/// Keys are written as words, digits, "*" or "#", with or without commas between them.
CssValue ParseAccessKeys(ValueParser& parser) {
  std::vector<CssValue> keys;
  do {
    const CssToken& token = parser.tokens().Take();
    WideView key = token.type == Token::Number ? token.source : token.text;
    if (token.IsDelimiter('*') || token.IsDelimiter('#')) key = WideView(&token.delimiter, 1);
    if (key.empty()) return {};
    keys.push_back(CssValue::FromText(Type::String, key));
    parser.tokens().TakeDelimiter(',');
  } while (!parser.AtEnd());
  return CssValue::FromItems(Type::CommaList, std::move(keys));
}

/// A paint server, perhaps with what stands in for it.
CssValue ParsePaintServer(ValueParser& parser) {
  const CssValue server = parser.Read(kImage);
  if (server.IsEmpty() || parser.AtEnd()) return server;
  return CssValue::FromItems(Type::List, {server, parser.Read(kSvgColorOrNone)});
}

/// An opacity is a number or a percentage, kept as a number from 0 to 1.
CssValue ParseOpacity(ValueParser& parser) {
  static constexpr ValueGrammar kTerm{Flags{Kind::Number, Kind::Percentage, Kind::Negative}};
  const CssValue value = parser.Read(kTerm);
  if (value.IsEmpty()) return value;
  const float number = value.unit() == CssUnit::Percent ? value.number() / 100 : value.number();
  return CssValue::FromNumber(std::clamp(number, 0.0f, 1.0f));
}

CssValue ParseMiterLimit(ValueParser& parser) {
  const CssValue value = parser.Read(kNumber);
  return value.number() >= 1 ? value : CssValue();
}

/// One of the words that the property's values are written as, without regard to case; kept as written in the table.
template <class Value>
CssValue ParseSvgWord(ValueParser& parser) {
  const CssToken& token = parser.tokens().Peek();
  if (token.type != Token::Identifier) return {};
  for (const std::u16string_view word : SvgWords(Value{})) {
    if (!EqualsIgnoreCase(token.text, word)) continue;
    parser.tokens().Take();
    return CssValue::FromText(Type::Identifier, word);
  }
  return {};
}

/// Degrees, written as a plain number or with deg, grad or rad.
CssValue ParseAngle(ValueParser& parser) {
  const CssToken& token = parser.tokens().Peek();
  double degrees = token.number;
  if (token.type == Token::Dimension) {
    constexpr double kPi = 3.14159265358979323846;
    if (EqualsIgnoreCase(token.text, u"grad"))
      degrees *= 0.9;
    else if (EqualsIgnoreCase(token.text, u"rad"))
      degrees *= 180 / kPi;
    else if (!EqualsIgnoreCase(token.text, u"deg"))
      return {};
  } else if (token.type != Token::Number) {
    return {};
  }
  parser.tokens().Take();
  return CssValue::FromNumber(static_cast<float>(degrees));
}

/// Lengths that are not negative, apart by commas, spaces or both.
CssValue ParseDashArray(ValueParser& parser) {
  std::vector<CssValue> lengths;
  do {
    if (lengths.emplace_back(parser.Read(kSvgStrokeWidth)).IsEmpty()) return {};
    parser.tokens().TakeDelimiter(',');
  } while (!parser.AtEnd());
  return CssValue::FromItems(Type::List, std::move(lengths));
}

CssValue ParseAnyTerms(ValueParser& parser) {
  static constexpr ValueGrammar kTerm{
      kSignedLengthOrPercent | Flags{Kind::Number, Kind::String, Kind::Identifier, Kind::Image}, {Auto, None, Normal}};
  return ReadList(parser, kTerm);
}

CssValue ParseAnyValue(ValueParser& parser) { return ReadCommaList(parser, ParseAnyTerms); }

constexpr ValueGrammar kPositiveInteger{.parse = ParsePositiveInteger};
constexpr ValueGrammar kFontWeight{{}, {Normal, Bold, Bolder, Lighter}, ParseFontWeight};
constexpr ValueGrammar kFontFamily{.parse = ParseFontFamily};
constexpr ValueGrammar kBackgroundPosition{.parse = ParseBackgroundPosition};
constexpr ValueGrammar kBorderSpacing{.parse = ParseBorderSpacing};
constexpr ValueGrammar kClip{{}, {Auto}, ParseClip};
constexpr ValueGrammar kCursor{.parse = ParseCursor};
constexpr ValueGrammar kTextDecoration{{}, {None}, ParseTextDecoration};
constexpr ValueGrammar kTextShadow{{}, {None}, ParseTextShadow};
constexpr ValueGrammar kContent{{}, {Normal, None}, ParseContent};
constexpr ValueGrammar kQuotes{{}, {None}, ParseQuotes};
constexpr ValueGrammar kCounterReset{{}, {None}, ParseCounters<0>};
constexpr ValueGrammar kCounterIncrement{{}, {None}, ParseCounters<1>};
constexpr ValueGrammar kAccessKeys{{}, {None}, ParseAccessKeys};
constexpr ValueGrammar kSvgPaint{Kind::Color, {None}, ParsePaintServer};
constexpr ValueGrammar kAnyValue{.parse = ParseAnyValue};
constexpr ValueGrammar kSvgOpacity{.parse = ParseOpacity};
constexpr ValueGrammar kSvgMiterLimit{.parse = ParseMiterLimit};
template <class Value>
constexpr ValueGrammar kSvgWord{.parse = ParseSvgWord<Value>};
constexpr ValueGrammar kSvgAngle{.parse = ParseAngle};
constexpr ValueGrammar kSvgOrientation{{}, {Auto}, ParseAngle};
constexpr ValueGrammar kSvgDashArray{{}, {None}, ParseDashArray};

constexpr auto kGrammars = [] {
  std::array<const ValueGrammar*, kCssPropertyLimit> table{};
#define CSS_PROPERTY(number, name, text, inheritance, cost, grammar, ...) table[number] = &grammar;
#define CSS_UNCOMPUTED_PROPERTY(number, name, text, inheritance, grammar) table[number] = &grammar;
#define CSS_SVG_PROPERTY(number, name, text, inheritance, grammar, ...) table[number] = &grammar;
#define CSS_SHORTHAND(...)
#include "style/values/css_properties.def"
  return table;
}();

}  // namespace

const ValueGrammar& GetGrammar(CssProperty longhand) { return *kGrammars[static_cast<size_t>(longhand)]; }

}  // namespace torvi
