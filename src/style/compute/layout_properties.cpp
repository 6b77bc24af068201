/*
 * Turns the declarations that won the cascade into the properties layout works with. Compute picks
 * the source: plain inheritance for nodes that are not elements, the owner's rules for generated
 * elements, and the element's own cascade otherwise. ComputeFrom then inherits, applies the
 * declarations in stages, and makes the adjustments that depend on several properties at once. Its
 * order matters, because later steps read what earlier ones have settled.
 */
#include "style/layout_properties.h"

#include <algorithm>
#include <cmath>

#include "document/html_element.h"
#include "style/cascade/style_resolver.h"
#include "style/compute/property_fields.h"

namespace torvi {
namespace {

// The width borders and outlines start with; AdjustEdges takes it away again where no style is
// set.
constexpr int kMediumBorderWidth = 3;

/// Lengths depend on the font, colours on the text's colour and vertical-align on the line height.
enum class Stage { Font, Text, Rest };

Stage GetStage(CssProperty property) {
  switch (property) {
    case CssProperty::FontFamily:
    case CssProperty::FontSize:
    case CssProperty::FontWeight:
    case CssProperty::FontStyle: return Stage::Font;
    case CssProperty::Color:
    case CssProperty::LineHeight: return Stage::Text;
    default: return Stage::Rest;
  }
}

/// True when any declaration belongs to the stage.
bool ApplyStage(const CascadedStyle& style, Stage stage, const ComputeContext& context) {
  bool any = false;
  // Declarations are sorted by property, not by dependence, so every stage goes through the whole
  // list and picks its own.
  for (const CssDeclaration& declaration : style.declarations()) {
    if (GetStage(declaration.property) != stage) continue;
    ApplyDeclaration(declaration, context);
    any = true;
  }
  return any;
}

auto EdgesOf(LayoutProperties& own) {
  return std::array{&own.border.top, &own.border.right, &own.border.bottom, &own.border.left};
}

/// CSS 2.1 §9.7.
void AdjustDisplay(LayoutProperties& own, bool is_root_element) {
  // An absolutely positioned box cannot float as well, so the position wins.
  if (own.IsAbsolutelyPositioned()) own.float_side = Float::None;
  // Floats, absolutely positioned boxes and the root element become block-level; anything else in
  // flow keeps its display.
  if (own.display == Display::None || (own.IsInFlow() && !is_root_element)) return;
  // Must be noted before the display is overwritten below.
  own.was_inline = IsInlineLevel(own.display);
  if (IsTable(own.display))
    own.display = Display::Table;
  else if (own.display != Display::ListItem && own.display != Display::WapMarquee)
    own.display = Display::Block;
}

void AdjustEdges(LayoutProperties& own) {
  for (BorderEdge* edge : EdgesOf(own)) {
    // Without this, an element that declares no border would keep the medium width and take up 3
    // pixels on each side.
    if (edge->style == BorderStyle::None || edge->style == BorderStyle::Hidden) edge->width = 0;
    // Done here and not while declarations are applied, so that the border follows the final text
    // colour.
    if (edge->follows_text_color) edge->color = own.color;
  }
  if (own.outline.style == BorderStyle::None) own.outline.width = 0;
  // Visible cannot be combined with another value on the other axis, so visible and hidden become
  // auto and hidden.
  if ((own.overflow_x == Overflow::Visible) != (own.overflow_y == Overflow::Visible))
    (own.overflow_x == Overflow::Visible ? own.overflow_x : own.overflow_y) = Overflow::Auto;
}

/// Decorations reach the text of in-flow descendants, but not into floats and atomic inlines (CSS 2.1 §16.3.1).
void AdjustDecorations(LayoutProperties& own) {
  // What was inherited is dropped before the element's own decorations are added, so an underlined
  // float loses its parent's line but keeps its own.
  if (!own.IsInFlow() || own.display == Display::InlineBlock || own.display == Display::InlineTable) {
    own.decoration_colors = {};
    own.blinks = false;
  }
  // The colour is fixed by the element that declares the line; a descendant with another text
  // colour still gets the line in this one.
  if (own.text_decoration.underline) own.decoration_colors.underline = own.color;
  if (own.text_decoration.overline) own.decoration_colors.overline = own.color;
  if (own.text_decoration.line_through) own.decoration_colors.line_through = own.color;
  own.blinks = own.blinks || own.text_decoration.blink;
}

/// CENTER and the align attributes move narrower blocks as well as text, but stop at a table.
void AdjustAlignment(const CascadedStyle& style, LayoutProperties& own, const LayoutProperties& parent) {
  const CssDeclaration* declared = style.Find(CssProperty::TextAlign);
  // Clearing both flags here lets the direction choose the table's text alignment further down.
  if (!declared && own.aligns_blocks && IsTable(own.display)) own.aligns_blocks = own.has_text_align = false;
  // A heading cell is centred only when nothing above it says otherwise.
  if (declared && declared->origin == StyleOrigin::Browser && own.display == Display::TableCell &&
      parent.has_text_align)
    own.text_align = parent.text_align;
  if (!own.has_text_align) own.text_align = own.IsRtl() ? TextAlign::Right : TextAlign::Left;

  const bool is_narrow_block = own.display == Display::Table || (own.display == Display::Block && !own.width.IsAuto());
  if (!parent.aligns_blocks || !is_narrow_block || !own.IsInFlow()) return;
  // A margin other than zero on either side takes precedence over the parent's alignment.
  if (!own.margin.left.IsZero() || !own.margin.right.IsZero()) return;
  // Auto margins do the moving: a left parent frees the right margin, a right parent the left one,
  // and a centring parent both, which splits the space evenly.
  if (parent.text_align != TextAlign::Left) own.margin.left = Length::Auto();
  if (parent.text_align != TextAlign::Right) own.margin.right = Length::Auto();
}

void NoteOrigins(const CascadedStyle& style, bool quirks, LayoutProperties& own) {
  for (const CssDeclaration& declaration : style.declarations()) {
    const bool is_default = declaration.origin == StyleOrigin::Browser;
    switch (declaration.property) {
      // Set just for margins that come from the browser's own sheet in quirks mode; a margin the
      // page declares clears it.
      case CssProperty::MarginTop: own.quirky_margin_top = quirks && is_default; break;
      case CssProperty::MarginBottom: own.quirky_margin_bottom = quirks && is_default; break;
      case CssProperty::BackgroundColor:
      case CssProperty::BackgroundImage: own.has_author_background |= !is_default; break;
      case CssProperty::BorderTopStyle:
      case CssProperty::BorderRightStyle:
      case CssProperty::BorderBottomStyle:
      case CssProperty::BorderLeftStyle: own.has_author_border |= !is_default; break;
      // A border of no width asks for no frame, whether or not the page named a style.
      case CssProperty::BorderTopWidth:
      case CssProperty::BorderRightWidth:
      case CssProperty::BorderBottomWidth:
      case CssProperty::BorderLeftWidth:
        own.has_author_border |= !is_default && declaration.value.IsNumber() && declaration.value.number() == 0;
        break;
      case CssProperty::BorderTopColor:
      case CssProperty::BorderRightColor:
      case CssProperty::BorderBottomColor:
      case CssProperty::BorderLeftColor: own.has_author_border_color |= !is_default; break;
      default: break;
    }
  }
}

void ComputeFrom(const CascadedStyle& style, const ComputeContext& context, StyleResolver& resolver,
                 bool is_root_element) {
  LayoutProperties& own = context.own;
  // Also puts the non-inherited properties back to their initial values, so nothing is left from
  // an earlier use of the same object.
  own.InheritFrom(context.parent);
  for (BorderEdge* edge : EdgesOf(own)) edge->width = kMediumBorderWidth;
  own.outline.width = kMediumBorderWidth;

  // Without a font declaration the face, drawn size and metrics copied from the parent still hold,
  // and the lookup is saved. They must be settled before lengths relative to the font are applied.
  if (ApplyStage(style, Stage::Font, context)) resolver.fonts().Resolve(own, resolver.settings());
  ApplyStage(style, Stage::Text, context);
  ApplyStage(style, Stage::Rest, context);

  // Display is settled first, since the decoration and alignment steps test it.
  AdjustDisplay(own, is_root_element);
  AdjustEdges(own);
  AdjustDecorations(own);
  AdjustAlignment(style, own, context.parent);
  NoteOrigins(style, resolver.settings().quirks, own);
  // A translucent background is blended with what lies behind it, or with white when nothing does.
  // A fully transparent one leaves the backdrop as it is.
  if (!own.background.color.IsTransparent())
    own.backdrop_color = own.background.color.Over(own.backdrop_color.IsTransparent() ? kCssWhite : own.backdrop_color);
  own.has_before = style.Generates(PseudoElement::Before);
  own.has_after = style.Generates(PseudoElement::After);
  // A matching rule is enough here, whereas ::before and ::after must really generate something.
  own.has_first_line = style.ForPseudoElement(PseudoElement::FirstLine);
  own.has_first_letter = style.ForPseudoElement(PseudoElement::FirstLetter);
}

const CascadedStyle& GetCascade(HtmlElement& element, DocumentProfile& profile) {
  // Resolved once and kept on the element, so later calls read the cache. The reference is good as
  // long as the element keeps that cache.
  if (!element.cascade_cache()) element.SetCascadeCache(StyleResolver::Of(profile).Resolve(element, profile).get());
  return *element.cascade_cache();
}

/// The pseudo-element that a generated element stands for, and the element that has its rules.
std::pair<HtmlElement*, PseudoElement> FindPseudoElementOwner(const HtmlElement& element) {
  // ::before and ::after sit directly under their owner. A first letter may lie deeper, so the
  // climb goes on to the nearest ancestor with first-letter rules; if there is none, the owner is
  // null and Compute uses the ordinary cascade.
  HtmlElement* owner = element.ParentStyled();
  if (element.generated_role() == GeneratedRole::Before) return {owner, PseudoElement::Before};
  if (element.generated_role() == GeneratedRole::After) return {owner, PseudoElement::After};
  if (element.generated_role() != GeneratedRole::FirstLetter) return {};
  while (owner && !owner->HasFlag(ElementFlag::HasFirstLetterRules)) owner = owner->ParentStyled();
  return {owner, PseudoElement::FirstLetter};
}

}  // namespace

void LayoutProperties::Reset(DocumentProfile& profile) {
  StyleResolver& resolver = StyleResolver::Of(profile);
  const StyleSettings& settings = resolver.settings();
  *this = {};
  display = Display::Block;
  color = settings.text_color;
  specified_font_size = static_cast<float>(settings.font.size);
  font_weight = settings.font.weight;
  font_style = settings.font.italic ? FontSlant::Italic : FontSlant::Normal;
  // Comes last, as it reads the size, weight and style set above.
  resolver.fonts().Resolve(*this, settings);
}

void LayoutProperties::Compute(HtmlElement& element, const LayoutProperties& parent, DocumentProfile& profile) {
  if (!element.IsElement()) {
    // No rules apply to these nodes. The root acts as a block, text and groups as inline, and
    // other kinds, such as comments, are not shown.
    InheritFrom(parent, element.IsRoot() ? Display::Block : element.IsTextOrGroup() ? Display::Inline : Display::None);
    return;
  }
  if (element.generated_role() != GeneratedRole::None) {
    if (const auto [owner, pseudo] = FindPseudoElementOwner(element); owner)
      return ComputePseudoElement(*owner, pseudo, parent, profile);
  }
  const bool is_root_element = element.parent() && element.parent()->IsRoot();
  ComputeFrom(GetCascade(element, profile), {*this, parent}, StyleResolver::Of(profile), is_root_element);
}

void LayoutProperties::ComputePseudoElement(HtmlElement& owner, PseudoElement pseudo, const LayoutProperties& parent,
                                            DocumentProfile& profile) {
  // The rules come from `owner` but the inherited values from `parent`, which may be a different
  // element, as with a first letter inside a nested inline.
  if (const CascadedStyle* style = GetCascade(owner, profile).ForPseudoElement(pseudo))
    ComputeFrom(*style, {*this, parent}, StyleResolver::Of(profile), false);
  else
    InheritFrom(parent);
}

void LayoutProperties::InheritFrom(const LayoutProperties& parent, Display anonymous_display) {
  // The two base parts are assigned separately: one is copied from the parent, the other starts
  // afresh with the given display.
  static_cast<InheritedProperties&>(*this) = parent;
  static_cast<OwnProperties&>(*this) = {.display = anonymous_display};
}

int LayoutProperties::GetLineHeightPixels() const {
  if (line_height.kind == LineHeight::Kind::Normal) return ascent + descent;
  // A factor is multiplied by the drawn font size, so 1.5 at 16 pixels gives 24; other kinds are
  // already in pixels. The cap is applied before rounding to keep the result within int.
  const float pixels = line_height.value * (line_height.kind == LineHeight::Kind::Factor ? font_size : 1);
  return static_cast<int>(std::lround(std::min<float>(pixels, kMaxLengthPixels)));
}

TextShadow LayoutProperties::GetTextShadow(size_t index) const {
  const auto terms = text_shadow.items()[index].items();
  // Lengths left out at the end of a shadow read as 0. Term 0 is the colour, so the lengths start
  // at 1.
  const auto pixels = [&](size_t term) { return term < terms.size() ? static_cast<int>(terms[term].number()) : 0; };
  return {ComputeColor(terms[0], color), pixels(1), pixels(2), pixels(3)};
}

int LayoutProperties::GetTextShadowExtent() const {
  int extent = 0;
  for (size_t index = 0; index < GetTextShadowCount(); ++index) {
    const TextShadow shadow = GetTextShadow(index);
    // The larger offset counts whatever its direction: shadows at (2, 2) and (-5, 1) give 5.
    // Without shadows the extent is 0.
    extent = std::max({extent, std::abs(shadow.x), std::abs(shadow.y)});
  }
  return extent;
}

bool LayoutProperties::WantsShrinkToFit(const HtmlElement& element) const {
  if (!width.IsAuto()) return false;
  // With both left and right given, the width follows from them; if either is auto, the content
  // decides.
  if (IsAbsolutelyPositioned()) return offset.left.IsAuto() || offset.right.IsAuto();
  return display == Display::InlineBlock || IsFloating() || element.IsMatchingType(ElementType::Legend) ||
         ((has_before || has_after) && element.IsAnyOf(ElementType::Input, ElementType::Select, ElementType::Textarea));
}

}  // namespace torvi
