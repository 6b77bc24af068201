#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "style/border_edge.h"
#include "style/computed_values.h"
#include "style/pseudo_element.h"
#include "style/svg_properties.h"

namespace torvi {

class DocumentProfile;
class HtmlElement;

/// The computed values that an element takes from its parent unless it is given its own.
struct InheritedProperties {
  CssColor color = kCssBlack;
  /// The background colour that text here is seen against; transparent while no ancestor has one.
  CssColor backdrop_color;
  DecorationColors decoration_colors;
  bool blinks = false;
  /// Whether any text-align was given; `text_align` otherwise follows `direction`.
  bool has_text_align = false;
  /// The alignment came from CENTER or an align attribute. Compute gives child blocks the auto margins for it.
  bool aligns_blocks = false;

  int font_number = 0;
  /// The size at which text is drawn, in pixels, within the user's limits. At 0, text takes no room.
  int font_size = 16;
  /// The size that the page asked for, which em units and children build on.
  float specified_font_size = 16;
  /// 1 to 9; 4 is normal and 7 bold.
  int font_weight = 4;
  FontSlant font_style = FontSlant::Normal;
  FontVariant font_variant = FontVariant::Normal;
  /// A comma list of names and generic keywords; empty for the default font.
  CssValue font_family;
  /// The font's metrics in pixels, filled in by Compute.
  int ascent = 0;
  int descent = 0;
  int internal_leading = 0;
  int average_char_width = 0;
  float x_height = 0;

  LineHeight line_height;
  int letter_spacing = 0;
  int word_spacing = 0;
  Length text_indent;
  TextAlign text_align = TextAlign::Left;
  TextTransform text_transform = TextTransform::None;
  WhiteSpace white_space = WhiteSpace::Normal;
  Direction direction = Direction::Ltr;
  Visibility visibility = Visibility::Visible;
  CssKeyword cursor = CssKeyword::Auto;
  /// Read through GetTextShadow.
  CssValue text_shadow;

  ListStyleType list_style_type = ListStyleType::Disc;
  ListStylePosition list_style_position = ListStylePosition::Outside;
  StyleImage list_style_image;
  /// A list of strings or the keyword none; empty when never given.
  CssValue quotes;

  BorderCollapse border_collapse = BorderCollapse::Separate;
  CaptionSide caption_side = CaptionSide::Top;
  EmptyCells empty_cells = EmptyCells::Show;
  BorderSpacing border_spacing;

  int orphans = 2;
  int widows = 2;
  CssValue page;
  StyleScrollbarColors scrollbar_colors;
  SvgInheritedProperties svg;

  friend bool operator==(const InheritedProperties&, const InheritedProperties&) = default;
};

/// The computed values that start afresh at every element.
struct OwnProperties {
  /// Adjusted to each other as CSS 2.1 §9.7 says: floats, absolute boxes and the root element are block-level.
  Display display = Display::Inline;
  Position position = Position::Static;
  Float float_side = Float::None;
  Clear clear = Clear::None;
  /// The display was inline-level before that adjustment, which decides the static position of an absolute box.
  bool was_inline = false;

  /// top, right, bottom and left.
  Sides<Length> offset{Length::Auto(), Length::Auto(), Length::Auto(), Length::Auto()};
  /// Nothing: auto.
  std::optional<int> z_index;

  Length width = Length::Auto();
  Length height = Length::Auto();
  Length min_width;
  Length min_height;
  /// Auto: no limit.
  Length max_width = Length::Auto();
  Length max_height = Length::Auto();
  BoxSizing box_sizing = BoxSizing::ContentBox;

  Sides<Length> margin;
  Sides<Length> padding;
  Sides<BorderEdge> border;
  /// In quirks mode, a margin that the page did not ask for. It vanishes at the edge of BODY or of a cell.
  bool quirky_margin_top = false;
  bool quirky_margin_bottom = false;
  /// The page gave a background, or a border (a style, or a width of 0), so a form control drops its own look.
  bool has_author_background = false;
  bool has_author_border = false;
  /// The page chose a border colour; a FIELDSET without one takes the skin's.
  bool has_author_border_color = false;

  /// Either both are visible or neither is.
  Overflow overflow_x = Overflow::Visible;
  Overflow overflow_y = Overflow::Visible;
  /// Pixels or auto, measured from the top left corner of the border box. Only absolute boxes are clipped.
  std::optional<Sides<Length>> clip;
  uint8_t opacity = 255;
  Background background;
  Outline outline;

  VerticalAlignment vertical_align;
  UnicodeBidi unicode_bidi = UnicodeBidi::Normal;
  TextOverflow text_overflow = TextOverflow::Clip;
  /// The element's own; `decoration_colors` holds what is drawn.
  TextDecoration text_decoration;

  TableLayoutMode table_layout = TableLayoutMode::Auto;
  /// The row, from 1, that gives an inline table its baseline.
  int table_baseline = 1;
  PageBreak page_break_before = PageBreak::Auto;
  PageBreak page_break_after = PageBreak::Auto;
  PageBreak page_break_inside = PageBreak::Auto;

  /// What is shown in place of the children (see CounterList::ResolveContent); empty for normal and none.
  CssValue content;
  /// Lists of names, each followed by its number.
  CssValue counter_reset;
  CssValue counter_increment;
  /// The element has a ::before or an ::after that generates a box, or rules for ::first-line or ::first-letter.
  bool has_before = false;
  bool has_after = false;
  bool has_first_line = false;
  bool has_first_letter = false;

  MarqueeMotion marquee;
  /// -wap-accesskey: items() are the keys, as texts.
  CssValue access_keys;
  /// -wap-input-format: text() is the mask.
  CssValue input_format;
  std::optional<bool> input_required;
  SvgOwnProperties svg_own;

  friend bool operator==(const OwnProperties&, const OwnProperties&) = default;
};

/// The computed style of one element: a plain value, made from its parent's on the way down the tree.
/// Percentages stay percentages, so the record does not depend on any box. `parent` is never this record itself.
class LayoutProperties : public InheritedProperties, public OwnProperties {
 public:
  /// Becomes the parent of the document node: initial values, with the user's font and colour.
  void Reset(DocumentProfile& profile);

  /// Computes any node of the tree, cascading it first if it never was. The document node is a block, and a text
  /// inherits. An element that layout generated is styled by its role: ::before and ::after from its parent's rules,
  /// ::first-letter from the nearest ancestor that has such rules, a table part with its type's display alone.
  void Compute(HtmlElement& element, const LayoutProperties& parent, DocumentProfile& profile);

  /// Computes a pseudo-element of `owner`. `parent` is what it inherits from, as a rule the owner's own record.
  void ComputePseudoElement(HtmlElement& owner, PseudoElement pseudo, const LayoutProperties& parent,
                            DocumentProfile& profile);

  /// Becomes the style of a text or an anonymous box: inherited values from `parent`, the rest initial.
  void InheritFrom(const LayoutProperties& parent, Display anonymous_display = Display::Inline);

  /// Normal is ascent plus descent.
  int GetLineHeightPixels() const;

  size_t GetTextShadowCount() const { return text_shadow.items().size(); }
  TextShadow GetTextShadow(size_t index) const;
  /// How far the shadows reach beyond the text, in any direction.
  int GetTextShadowExtent() const;

  bool IsFloating() const { return float_side != Float::None; }
  bool IsPositioned() const { return position != Position::Static; }
  bool IsAbsolutelyPositioned() const { return position == Position::Absolute || position == Position::Fixed; }
  bool IsInFlow() const { return !IsFloating() && !IsAbsolutelyPositioned(); }
  bool IsRtl() const { return direction == Direction::Rtl; }
  bool IsVisible() const { return visibility == Visibility::Visible; }
  bool ClipsOverflow() const { return overflow_x != Overflow::Visible; }
  bool HasContent() const { return !content.IsEmpty(); }

  /// The left and right borders and paddings together, with percentages taken of `containing_width`.
  int GetPaddingBorderSum(int containing_width = 0) const {
    return border.left.width + padding.left.Resolve(containing_width) + padding.right.Resolve(containing_width) +
           border.right.width;
  }

  /// Whether the width is auto and follows the content instead of the containing block (CSS 2.1 §10.3).
  bool WantsShrinkToFit(const HtmlElement& element) const;

  friend bool operator==(const LayoutProperties&, const LayoutProperties&) = default;
};

}  // namespace torvi
