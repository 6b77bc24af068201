/*
 * Gives keyword-valued properties types of their own whose enumerators take their numbers from
 * CssKeyword. Order and gaps therefore come from that enum: moving a line here changes no value,
 * and the numbers need not start at 0 or be consecutive, so they do not suit array indexes. The
 * casts check nothing, so a keyword must be known to belong to the property first;
 * CssKeyword::Auto becomes Overflow::Auto, but as a Float it matches no enumerator. The predicates
 * at the end answer layout questions about Display and WhiteSpace.
 */
#pragma once

#include <cstdint>

#include "document/attributes/css_keyword.h"

namespace torvi {

// The values of the properties that take a keyword. Each has its keyword's number, so a cast converts either way.
#define CSS_VALUE(name) name = static_cast<uint16_t>(CssKeyword::name)

enum class Display : uint16_t {
  CSS_VALUE(None),
  CSS_VALUE(WapMarquee),
  CSS_VALUE(Inline),
  CSS_VALUE(Block),
  CSS_VALUE(ListItem),
  CSS_VALUE(RunIn),
  CSS_VALUE(Compact),
  CSS_VALUE(Table),
  CSS_VALUE(InlineTable),
  CSS_VALUE(TableRowGroup),
  CSS_VALUE(TableColumnGroup),
  CSS_VALUE(TableHeaderGroup),
  CSS_VALUE(TableFooterGroup),
  CSS_VALUE(TableRow),
  CSS_VALUE(TableCell),
  CSS_VALUE(TableCaption),
  CSS_VALUE(TableColumn),
  CSS_VALUE(InlineBlock)
};
enum class Position : uint16_t { CSS_VALUE(Static), CSS_VALUE(Relative), CSS_VALUE(Absolute), CSS_VALUE(Fixed) };
enum class Float : uint16_t { CSS_VALUE(None), CSS_VALUE(Left), CSS_VALUE(Right) };
enum class Clear : uint16_t { CSS_VALUE(None), CSS_VALUE(Left), CSS_VALUE(Right), CSS_VALUE(Both) };
// LayoutProperties keeps one of these for each axis, and its ClipsOverflow reads only the
// horizontal one because both are visible or neither is.
enum class Overflow : uint16_t { CSS_VALUE(Visible), CSS_VALUE(Hidden), CSS_VALUE(Scroll), CSS_VALUE(Auto) };
// Collapse counts as not visible in LayoutProperties::IsVisible, which accepts Visible alone.
enum class Visibility : uint16_t { CSS_VALUE(Visible), CSS_VALUE(Hidden), CSS_VALUE(Collapse) };
enum class BoxSizing : uint16_t { CSS_VALUE(ContentBox), CSS_VALUE(BorderBox) };
enum class BorderStyle : uint16_t {
  CSS_VALUE(None),
  CSS_VALUE(Hidden),
  CSS_VALUE(Dotted),
  CSS_VALUE(Dashed),
  CSS_VALUE(Solid),
  CSS_VALUE(Double),
  CSS_VALUE(Groove),
  CSS_VALUE(Ridge),
  CSS_VALUE(Inset),
  CSS_VALUE(Outset)
};
enum class BackgroundRepeat : uint16_t {
  CSS_VALUE(Repeat),
  CSS_VALUE(RepeatX),
  CSS_VALUE(RepeatY),
  CSS_VALUE(NoRepeat)
};
enum class BackgroundAttachment : uint16_t { CSS_VALUE(Scroll), CSS_VALUE(Fixed) };
enum class FontSlant : uint16_t { CSS_VALUE(Normal), CSS_VALUE(Italic), CSS_VALUE(Oblique) };
enum class FontVariant : uint16_t { CSS_VALUE(Normal), CSS_VALUE(SmallCaps) };
enum class WhiteSpace : uint16_t {
  CSS_VALUE(Normal),
  CSS_VALUE(Nowrap),
  CSS_VALUE(Pre),
  CSS_VALUE(PreWrap),
  CSS_VALUE(PreLine)
};
// There is no value for "not given"; InheritedProperties records that in has_text_align.
enum class TextAlign : uint16_t { CSS_VALUE(Left), CSS_VALUE(Right), CSS_VALUE(Center), CSS_VALUE(Justify) };
enum class TextTransform : uint16_t {
  CSS_VALUE(None),
  CSS_VALUE(Capitalize),
  CSS_VALUE(Uppercase),
  CSS_VALUE(Lowercase)
};
enum class TextOverflow : uint16_t { CSS_VALUE(Clip), CSS_VALUE(Ellipsis) };
enum class Direction : uint16_t { CSS_VALUE(Ltr), CSS_VALUE(Rtl) };
enum class UnicodeBidi : uint16_t { CSS_VALUE(Normal), CSS_VALUE(Embed), CSS_VALUE(BidiOverride) };
// LowerAlpha and LowerLatin, like UpperAlpha and UpperLatin, are distinct values although CSS
// numbers them alike, so a switch has to name both.
enum class ListStyleType : uint16_t {
  CSS_VALUE(None),
  CSS_VALUE(Disc),
  CSS_VALUE(Circle),
  CSS_VALUE(Square),
  CSS_VALUE(Box),
  CSS_VALUE(Decimal),
  CSS_VALUE(LowerRoman),
  CSS_VALUE(UpperRoman),
  CSS_VALUE(LowerAlpha),
  CSS_VALUE(UpperAlpha),
  CSS_VALUE(LowerGreek),
  CSS_VALUE(Armenian),
  CSS_VALUE(Georgian),
  CSS_VALUE(LowerLatin),
  CSS_VALUE(UpperLatin),
  CSS_VALUE(Hebrew),
  CSS_VALUE(DecimalLeadingZero),
  CSS_VALUE(CjkIdeographic),
  CSS_VALUE(Hiragana),
  CSS_VALUE(Katakana),
  CSS_VALUE(HiraganaIroha),
  CSS_VALUE(KatakanaIroha)
};
enum class ListStylePosition : uint16_t { CSS_VALUE(Inside), CSS_VALUE(Outside) };
enum class TableLayoutMode : uint16_t { CSS_VALUE(Auto), CSS_VALUE(Fixed) };
enum class BorderCollapse : uint16_t { CSS_VALUE(Separate), CSS_VALUE(Collapse) };
enum class CaptionSide : uint16_t { CSS_VALUE(Top), CSS_VALUE(Bottom) };
enum class EmptyCells : uint16_t { CSS_VALUE(Show), CSS_VALUE(Hide) };
// Shared by page-break-before, -after and -inside, though CSS 2.1 gives the last only auto and
// avoid.
enum class PageBreak : uint16_t {
  CSS_VALUE(Auto),
  CSS_VALUE(Always),
  CSS_VALUE(Avoid),
  CSS_VALUE(Left),
  CSS_VALUE(Right)
};
enum class MarqueeStyle : uint16_t { CSS_VALUE(Scroll), CSS_VALUE(Slide), CSS_VALUE(Alternate) };
enum class MarqueeDirection : uint16_t { CSS_VALUE(Rtl), CSS_VALUE(Ltr), CSS_VALUE(Up), CSS_VALUE(Down) };
// A length or percentage has no enumerator: VerticalAlignment stores it in raise, beside Baseline.
enum class VerticalAlign : uint16_t {
  CSS_VALUE(Baseline),
  CSS_VALUE(Sub),
  CSS_VALUE(Super),
  CSS_VALUE(TextTop),
  CSS_VALUE(Middle),
  CSS_VALUE(TextBottom),
  CSS_VALUE(Top),
  CSS_VALUE(Bottom)
};

#undef CSS_VALUE

// RunIn, Compact and WapMarquee are not counted as inline-level.
constexpr bool IsInlineLevel(Display display) {
  return display == Display::Inline || display == Display::InlineBlock || display == Display::InlineTable;
}
// InlineTable satisfies both this and IsInlineLevel, so the order of tests matters where the two
// are treated differently.
constexpr bool IsTable(Display display) { return display == Display::Table || display == Display::InlineTable; }
/// Rows, columns, their groups, cells and captions: the boxes that exist only inside a table.
constexpr bool IsInsideTable(Display display) {
  // This compares CssKeyword numbers, so there the table parts must lie between TableRowGroup and
  // TableColumn, with every other Display value outside.
  return display >= Display::TableRowGroup && display <= Display::TableColumn;
}

// PreLine is left out because it collapses spaces and keeps only the line breaks.
constexpr bool PreservesSpaces(WhiteSpace mode) { return mode == WhiteSpace::Pre || mode == WhiteSpace::PreWrap; }
constexpr bool PreservesNewlines(WhiteSpace mode) { return PreservesSpaces(mode) || mode == WhiteSpace::PreLine; }
// Independent of the two above: PreWrap passes all three tests, Nowrap none, and Normal only this
// one.
constexpr bool WrapsLines(WhiteSpace mode) { return mode != WhiteSpace::Pre && mode != WhiteSpace::Nowrap; }

}  // namespace torvi
