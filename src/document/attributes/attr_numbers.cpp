/*
 * Turns the keywords of enumerated HTML attributes into stored numbers and stored numbers back
 * into text. KeywordsOf chooses a constant table by element type and attribute, and both
 * directions go through it, so a number is written with the table that read it. An attribute
 * without a table falls to a second switch in AttrNumberToText, which writes colours, lengths and
 * plain decimals. InputTypeName reads the INPUT table directly, and HtmlAttrIsUrl uses no table.
 * The only shared data are constants, so the functions can be called in any order.
 */
#include "document/attributes/attr_numbers.h"

#include <algorithm>
#include <span>

#include "document/attributes/attr_keywords.h"
#include "document/attributes/css_keyword.h"
#include "document/names/color_names.h"
#include "document/tree/element_type_set.h"
#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

// The enums differ from table to table. Casting each value to int32_t gives the rows one type, so
// a single search serves all tables.
struct Keyword {
  constexpr Keyword(WideView keyword, auto stored) : text(keyword), value(static_cast<int32_t>(stored)) {}
  WideView text;
  int32_t value;
};

/// The keywords of one attribute. Of those with the same value, the first is the one that is written.
struct KeywordTable {
  // The default argument lets `return {}` make a table without keywords, which AttrNumberToText
  // takes to mean that the attribute is not enumerated.
  constexpr KeywordTable(std::span<const Keyword> list = {}) : keywords(list) {}
  constexpr KeywordTable(std::span<const Keyword> list, auto unknown)
      : keywords(list), fallback(static_cast<int32_t>(unknown)) {}
  std::span<const Keyword> keywords;
  // What an unknown keyword stores. Where a table names no fallback this is 0, which is
  // BreakClear::None, FormMethod::Get and the Unset of the marquee and table enums.
  int32_t fallback = 0;
};

using Css = CssKeyword;

// Each InputType has one row here, so InputTypeName finds a name for every enumerator. A new type
// needs a row too, or its name comes back empty.
constexpr Keyword kInputTypes[] = {{u"text", InputType::Text},
                                   {u"checkbox", InputType::Checkbox},
                                   {u"radio", InputType::Radio},
                                   {u"submit", InputType::Submit},
                                   {u"reset", InputType::Reset},
                                   {u"hidden", InputType::Hidden},
                                   {u"image", InputType::Image},
                                   {u"password", InputType::Password},
                                   {u"button", InputType::Button},
                                   {u"pushbutton", InputType::PushButton},
                                   {u"file", InputType::File},
                                   {u"url", InputType::Url},
                                   {u"date", InputType::Date},
                                   {u"week", InputType::Week},
                                   {u"time", InputType::Time},
                                   {u"email", InputType::Email},
                                   {u"number", InputType::Number},
                                   {u"range", InputType::Range},
                                   {u"month", InputType::Month},
                                   {u"datetime", InputType::DateTime},
                                   {u"datetime-local", InputType::DateTimeLocal},
                                   {u"add", InputType::Add},
                                   {u"remove", InputType::Remove},
                                   {u"move-up", InputType::MoveUp},
                                   {u"move-down", InputType::MoveDown}};
// What BUTTON accepts. Other input types are unknown to it: type="checkbox" on a BUTTON stores
// Submit, the fallback given in KeywordsOf.
constexpr Keyword kButtonTypes[] = {{u"submit", InputType::Submit},     {u"reset", InputType::Reset},
                                    {u"button", InputType::Button},     {u"add", InputType::Add},
                                    {u"remove", InputType::Remove},     {u"move-up", InputType::MoveUp},
                                    {u"move-down", InputType::MoveDown}};
// "a" and "A" are different values here, as are "i" and "I", so this table depends on the exact
// match that KeywordToStoredValue makes for one-letter text.
constexpr Keyword kListTypes[] = {{u"disc", Css::Disc},    {u"circle", Css::Circle}, {u"square", Css::Square},
                                  {u"1", Css::Decimal},    {u"a", Css::LowerAlpha},  {u"A", Css::UpperAlpha},
                                  {u"i", Css::LowerRoman}, {u"I", Css::UpperRoman}};
constexpr Keyword kRuleAlignments[] = {{u"left", Css::Left}, {u"right", Css::Right}, {u"center", Css::Center}};
constexpr Keyword kAlignments[] = {
    {u"left", Css::Left}, {u"right", Css::Right}, {u"center", Css::Center}, {u"bottom", Css::Bottom}};
constexpr Keyword kTextAlignments[] = {{u"left", Css::Left},
                                       {u"right", Css::Right},
                                       {u"center", Css::Center},
                                       {u"bottom", Css::Bottom},
                                       {u"justify", Css::Justify}};
// "middle" stores Center, and "center" stands before it, so align="middle" on a TD is written back
// as "center".
constexpr Keyword kCellAlignments[] = {{u"left", Css::Left},     {u"right", Css::Right},     {u"center", Css::Center},
                                       {u"bottom", Css::Bottom}, {u"justify", Css::Justify}, {u"middle", Css::Center}};
// "middle" must stay before "absmiddle": both store Middle, and the first is the one written.
// "absbottom" has a value of its own and keeps its spelling.
constexpr Keyword kObjectAlignments[] = {
    {u"left", Css::Left},     {u"right", Css::Right},   {u"center", Css::Center},    {u"top", Css::Top},
    {u"bottom", Css::Bottom}, {u"middle", Css::Middle}, {u"absmiddle", Css::Middle}, {u"absbottom", Css::TextBottom}};
// "middle" precedes "center" here, so valign="center" is written back as "middle", the reverse of
// what the cell alignments do.
constexpr Keyword kVerticalAlignments[] = {{u"middle", Css::Middle},
                                           {u"center", Css::Middle},
                                           {u"top", Css::Top},
                                           {u"bottom", Css::Bottom},
                                           {u"baseline", Css::Baseline}};
constexpr Keyword kTextDirections[] = {{u"ltr", Css::Ltr}, {u"rtl", Css::Rtl}};
// "both" reads as All and is written as "all".
constexpr Keyword kClears[] = {{u"none", BreakClear::None},
                               {u"left", BreakClear::Left},
                               {u"right", BreakClear::Right},
                               {u"all", BreakClear::All},
                               {u"both", BreakClear::All}};
constexpr Keyword kShapes[] = {{u"default", AreaShape::Default}, {u"rect", AreaShape::Rect},
                               {u"circle", AreaShape::Circle},   {u"circ", AreaShape::Circle},
                               {u"poly", AreaShape::Poly},       {u"polygon", AreaShape::Poly}};
// Head, Connect and Put have no row. method="put" therefore stores Get, and a stored Put, 4, has
// no text.
constexpr Keyword kMethods[] = {{u"get", FormMethod::Get}, {u"post", FormMethod::Post}};
// Unset has no row, so an unknown behavior stores 0 and AttrNumberToText gives nothing for it. The
// direction, frame and rules tables work the same way.
constexpr Keyword kBehaviors[] = {{u"slide", MarqueeBehavior::Slide},
                                  {u"scroll", MarqueeBehavior::Scroll},
                                  {u"alternate", MarqueeBehavior::Alternate}};
constexpr Keyword kMarqueeDirections[] = {{u"left", MarqueeDirectionAttr::Left},
                                          {u"right", MarqueeDirectionAttr::Right},
                                          {u"up", MarqueeDirectionAttr::Up},
                                          {u"down", MarqueeDirectionAttr::Down}};
constexpr Keyword kScrollings[] = {
    {u"no", FrameScrolling::No}, {u"yes", FrameScrolling::Yes}, {u"auto", FrameScrolling::Auto}};
constexpr Keyword kFrames[] = {
    {u"box", TableFrame::Box},       {u"lhs", TableFrame::Lhs},       {u"rhs", TableFrame::Rhs},
    {u"void", TableFrame::Void},     {u"above", TableFrame::Above},   {u"below", TableFrame::Below},
    {u"hsides", TableFrame::Hsides}, {u"vsides", TableFrame::Vsides}, {u"border", TableFrame::Border}};
constexpr Keyword kRules[] = {{u"all", TableRules::All},
                              {u"none", TableRules::None},
                              {u"rows", TableRules::Rows},
                              {u"cols", TableRules::Cols},
                              {u"groups", TableRules::Groups}};

KeywordTable AlignmentsOf(ElementType type) {
  using enum ElementType;
  constexpr ElementTypeSet kObjects{Img, Input, Embed, Object, Canvas, Applet, Iframe, Legend, Caption};
  constexpr ElementTypeSet kCells{Th, Tr, Td, Tbody, Tfoot, Thead};
  if (type == Hr) return {kRuleAlignments};
  // An unknown align on these elements stores Bottom, so it is written back as "bottom" and not as
  // the text that was given.
  if (kObjects.Has(type)) return {kObjectAlignments, Css::Bottom};
  if (kCells.Has(type)) return {kCellAlignments};
  // Shares its keywords with COL and COLGROUP but not the fallback: an unknown align stores Left
  // on a P and 0 on a COL.
  if (type == P || type == Div || IsHeadingType(type)) return {kTextAlignments, Css::Left};
  if (type == Col || type == Colgroup) return {kTextAlignments};
  return {kAlignments};
}

/// Empty for an attribute that is not enumerated.
KeywordTable KeywordsOf(ElementType type, HtmlAttr attr) {
  switch (attr) {
    case HtmlAttr::Type:
      if (type == ElementType::Input) return {kInputTypes, InputType::Text};
      if (type == ElementType::Button) return {kButtonTypes, InputType::Submit};
      // Every element other than INPUT and BUTTON gets the list types. Css::None has no row in
      // them, so an unknown type has no text to be written.
      return {kListTypes, Css::None};
    case HtmlAttr::Align: return AlignmentsOf(type);
    case HtmlAttr::Valign: return {kVerticalAlignments};
    case HtmlAttr::Dir: return {kTextDirections};
    case HtmlAttr::Clear: return {kClears};
    // An unknown shape is a Rect, although the enum's 0 is Default, so the fallback has to be
    // named.
    case HtmlAttr::Shape: return {kShapes, AreaShape::Rect};
    case HtmlAttr::Method: return {kMethods};
    case HtmlAttr::Behavior: return {kBehaviors};
    case HtmlAttr::Direction: return {kMarqueeDirections};
    case HtmlAttr::Scrolling: return {kScrollings, FrameScrolling::Auto};
    case HtmlAttr::Frame: return {kFrames};
    case HtmlAttr::Rules: return {kRules};
    default: return {};
  }
}

}  // namespace

WideView InputTypeName(InputType type) {
  const Keyword* found = std::ranges::find(kInputTypes, static_cast<int32_t>(type), &Keyword::value);
  // Empty for a number without a row, such as 0, since InputType starts at 1.
  return found != std::end(kInputTypes) ? found->text : WideView();
}

int32_t KeywordToStoredValue(ElementType type, HtmlAttr attr, WideView keyword) {
  // A CAPTION shares the object alignments, but "middle" and "absmiddle" store 0 for it instead of
  // Middle. That 0 is neither the keyword nor the table's fallback, Bottom.
  const KeywordTable table = KeywordsOf(type, attr);
  // The one-letter list types differ only in their case.
  for (const Keyword& candidate : table.keywords)
    if (keyword.size() == 1 ? keyword == candidate.text : EqualsIgnoreCase(keyword, candidate.text))
      return type == ElementType::Caption && candidate.value == static_cast<int32_t>(Css::Middle) ? 0 : candidate.value;
  // Empty text ends here as well, because no keyword is empty. For an attribute that is not
  // enumerated the result is 0.
  return table.fallback;
}

std::optional<WideString> AttrNumberToText(ElementType type, AttrKey key, int32_t number) {
  using enum HtmlAttr;
  // The using-declaration above makes the bare Text, Link and Color in the switch below mean
  // attributes, not element types.
  const HtmlAttr attr = key.AsHtml();
  if (const KeywordTable table = KeywordsOf(type, attr); !table.keywords.empty()) {
    // The search takes the first row with the number, so synonyms are not kept: shape="circ"
    // stores 2, which comes back as "circle". A number without a row gives nothing instead of its
    // decimal form.
    const auto found = std::ranges::find(table.keywords, number, &Keyword::value);
    return found != table.keywords.end() ? std::optional(WideString(found->text)) : std::nullopt;
  }
  switch (attr) {
    case Text:
    case Link:
    case Vlink:
    case Alink:
    case Color:
    case Bgcolor:
      // kNoColor marks the absence of a colour and must be caught before ColorToText would write
      // it as one.
      if (static_cast<ColorValue>(number) == kNoColor) return std::nullopt;
      return ColorToText(static_cast<ColorValue>(number), ColorForm::Hex);
    case Width:
    case Height:
    // A negative number is a percentage: -50 becomes "50%", while 50 becomes "50". Widening to 64
    // bits before negating keeps INT32_MIN from overflowing.
    case Charoff: return number < 0 ? ToWideString(-int64_t{number}) + u'%' : ToWideString(number);
    default: return ToWideString(number);
  }
}

bool HtmlAttrIsUrl(ElementType type, HtmlAttr attr) {
  using enum ElementType;
  // The same attribute is an address on some elements only: src counts on an IMG but not on an
  // EMBED. The cases spell out HtmlAttr because names such as Link exist in both enums.
  switch (attr) {
    case HtmlAttr::Src: return ElementTypeSet{Input, Img, Script, Frame, Iframe}.Has(type);
    case HtmlAttr::Href: return ElementTypeSet{A, Area, Base, Link}.Has(type);
    case HtmlAttr::Cite: return ElementTypeSet{Q, Del, Ins}.Has(type);
    case HtmlAttr::Usemap: return ElementTypeSet{Img, Input, Object}.Has(type);
    case HtmlAttr::Data: return type == Object;
    case HtmlAttr::Codebase: return type == Object || type == Applet;
    case HtmlAttr::Longdesc: return ElementTypeSet{Img, Frame, Iframe}.Has(type);
    default: return false;
  }
}

}  // namespace torvi
