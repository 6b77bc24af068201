#include "style/cascade/narrow_screen.h"

#include <algorithm>
#include <cmath>

#include "document/html_element.h"
#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

/// The most that a margin, padding or border may take from a column, in pixels.
constexpr float kWidestSideSpace = 3;
constexpr float kTallestSpace = 8;
constexpr float kWidestIndent = 12;
constexpr float kNominalFontSize = 12;

/// Whether the element has a size of its own, which the page may set and layout shrinks to fit.
bool IsShareOfTable(const HtmlElement& element, const CssValue& width) {
  return element.IsMatchingType(ElementType::Table) && width.IsNumber() && width.unit() == CssUnit::Percent;
}

bool IsReplaced(const HtmlElement& element) {
  using enum ElementType;
  return element.IsSvg() || element.IsAnyOf(Img, Object, Embed, Applet, Canvas, Iframe, Input, Select, Textarea);
}

CssValue Limit(const CssValue& length, float most) {
  if (!length.IsNumber()) return length;
  const auto pixels = static_cast<float>(CssLengthToPixels(length.number(), length.unit(), 100, kNominalFontSize));
  return CssValue::FromNumber(std::clamp(pixels, 0.0f, most), CssUnit::Px);
}

/// A mode that leaves sizes to the page still has its own for the keywords.
CssValue SizeKeyword(const CssValue& size, const NarrowScreenSettings& settings) {
  using enum CssKeyword;
  constexpr CssKeyword kKeywords[] = {Small, Medium, Large, XLarge, XxLarge};
  for (size_t step = 0; step < std::size(kKeywords); ++step)
    if (size.Is(kKeywords[step]))
      return CssValue::FromNumber(static_cast<float>(settings.font_sizes[step]), CssUnit::Px);
  return size;
}

/// The value that keeps a page in one column; empty when the declaration has no place there.
CssValue FitToColumn(const CssDeclaration& declaration, StyleOrigin origin, const HtmlElement& element,
                     const NarrowScreenSettings& settings) {
  using enum CssProperty;
  const CssValue& value = declaration.value;
  const auto keep_if = [&](bool wanted) { return wanted ? value : CssValue(); };
  switch (declaration.property) {
    case Position:
    case Top:
    case Right:
    case Bottom:
    case Left:
    case ZIndex:
    case Clip:
    case MinWidth:
    case MaxWidth:
    case MinHeight:
    case MaxHeight:
    case OverflowX:
    case OverflowY:
    case LineHeight:
    case LetterSpacing:
    case WordSpacing:
    case BackgroundImage: return keep_if(origin == StyleOrigin::Browser);
    // A table without a width is as narrow as what it holds, so the share of the column that it asks for stays:
    // tables that ask for all of it stay as wide as each other.
    case Width: return keep_if(IsReplaced(element) || IsShareOfTable(element, value));
    // A frame is stacked with its page there, as high as what it shows.
    case Height: return keep_if(IsReplaced(element) && !element.IsMatchingType(ElementType::Iframe));
    case Float: return keep_if(settings.float_images && element.IsMatchingType(ElementType::Img));
    case MarginLeft:
    case MarginRight:
    case PaddingLeft:
    case PaddingRight: return origin == StyleOrigin::Browser ? value : Limit(value, kWidestSideSpace);
    case BorderLeftWidth:
    case BorderRightWidth:
    case BorderTopWidth:
    case BorderBottomWidth: return Limit(value, kWidestSideSpace);
    case MarginTop:
    case MarginBottom:
    case PaddingTop:
    case PaddingBottom: return Limit(value, kTallestSpace);
    case TextIndent: return Limit(value, kWidestIndent);
    case TextAlign: return keep_if(!value.Is(CssKeyword::Justify));
    case WhiteSpace:
      if (value.Is(CssKeyword::Pre)) return CssValue::FromKeyword(CssKeyword::PreWrap);
      return keep_if(!value.Is(CssKeyword::Nowrap));
    default: return value;
  }
}

const CssValue* FindValue(std::span<const CssDeclaration> declarations, CssProperty property) {
  const auto found = std::ranges::find(declarations, property, &CssDeclaration::property);
  return found == declarations.end() ? nullptr : &found->value;
}

/// Whether a box that starts `offset` from the edge, with the given size along that axis, ends before the edge. Sizes
/// in percent are compared only with offsets in percent, since both take the same base.
bool EndsBeforeEdge(const CssValue* offset, const CssValue* size) {
  // Further out than any handheld screen is wide or tall, whatever size the box has.
  constexpr double kFarOff = -2000;
  if (!offset || !offset->IsNumber() || offset->number() >= 0) return false;
  const auto in_pixels = [](const CssValue& value) {
    return CssLengthToPixels(value.number(), value.unit(), 0, kNominalFontSize);
  };
  const bool offset_is_percent = offset->unit() == CssUnit::Percent;
  if (!offset_is_percent && in_pixels(*offset) <= kFarOff) return true;
  if (!size || !size->IsNumber() || (size->unit() == CssUnit::Percent) != offset_is_percent) return false;
  if (offset_is_percent) return offset->number() + size->number() <= 0;
  return in_pixels(*offset) + in_pixels(*size) <= 0;
}

}  // namespace

bool IsPlacement(CssProperty property) {
  using enum CssProperty;
  return property == Position || property == Left || property == Top || property == Width || property == Height ||
         property == Opacity;
}

bool IsPlacedOffPage(std::span<const CssDeclaration> placement) {
  using enum CssProperty;
  const CssValue* position = FindValue(placement, Position);
  if (!position || !(position->Is(CssKeyword::Absolute) || position->Is(CssKeyword::Fixed))) return false;
  // Wholly transparent, such as a control laid over the picture that stands for it.
  if (const CssValue* opacity = FindValue(placement, Opacity); opacity && opacity->IsNumber() && opacity->number() <= 0)
    return true;
  return EndsBeforeEdge(FindValue(placement, Left), FindValue(placement, Width)) ||
         EndsBeforeEdge(FindValue(placement, Top), FindValue(placement, Height));
}

std::optional<CssDeclaration> AdaptToNarrowScreen(const CssDeclaration& declaration, StyleOrigin origin,
                                                  const HtmlElement& element, const NarrowScreenSettings& settings) {
  if (origin == StyleOrigin::User) return declaration;
  if (declaration.property == CssProperty::MinWidth) return std::nullopt;
  CssDeclaration adapted = declaration;
  if (declaration.property == CssProperty::FontSize && origin == StyleOrigin::Author &&
      settings.font_sizing == NarrowScreenSettings::FontSizing::Page)
    adapted.value = SizeKeyword(declaration.value, settings);
  else if (settings.single_column)
    adapted.value = FitToColumn(declaration, origin, element, settings);
  return adapted.value.IsEmpty() ? std::nullopt : std::optional(std::move(adapted));
}

float AdaptFontSize(float size, int normal_size, const NarrowScreenSettings& settings) {
  using enum NarrowScreenSettings::FontSizing;
  if (settings.font_sizing == Page) return size;
  // Where medium, large, x-large and xx-large start.
  constexpr float kSteps[] = {0.85f, 1.1f, 1.3f, 1.75f};
  const auto step = std::ranges::count_if(kSteps, [&](float start) { return size >= start * normal_size; });
  const auto fixed = static_cast<float>(settings.font_sizes[step]);
  return settings.font_sizing == Fixed ? fixed : std::lerp(fixed, size, settings.band_percent / 100.0f);
}

}  // namespace torvi
