/*
 * Answers what value a property has for an element or one of its pseudo-elements, or gives
 * nothing. Layout is brought up to date first, then the cascade is run down to the element and the
 * computed value is taken from the resulting properties. Depending on the reading asked for, that
 * value gives way to the declared one or to one measured on the laid-out box. UsedValues does the
 * measuring and returns an empty value wherever the computed one should stand.
 */
#include "style/computed_style.h"

#include <algorithm>

#include "document/document_profile.h"
#include "document/element_box.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "style/cascaded_style.h"
#include "style/compute/property_fields.h"
#include "style/layout_cascade_entry.h"

namespace torvi {
namespace {

// For PseudoElement::None the lookup gives the style itself, so a plain element passes.
bool HasPseudoElement(const CascadedStyle& style, PseudoElement pseudo) {
  const bool needs_content = pseudo == PseudoElement::Before || pseudo == PseudoElement::After;
  return needs_content ? style.Generates(pseudo) : style.ForPseudoElement(pseudo) != nullptr;
}

/// The element whose box shows `element` or its pseudo-element; null when there is none.
const HtmlElement* FindBoxOwner(const HtmlElement& element, PseudoElement pseudo) {
  if (pseudo == PseudoElement::None) return &element;
  if (pseudo != PseudoElement::Before && pseudo != PseudoElement::After) return nullptr;
  const bool before = pseudo == PseudoElement::Before;
  const HtmlElement* child = before ? element.first_child() : element.last_child();
  return child && child->generated_role() == (before ? GeneratedRole::Before : GeneratedRole::After) ? child : nullptr;
}

/// The answers for the properties that are accepted and have no effect.
CssValue GetFixedValue(CssProperty property) {
  // Asked after GetComputedValue has come back empty. An empty answer from here as well makes
  // GetStyleDeclaration return nothing.
  switch (property) {
    case CssProperty::Marks:
    case CssProperty::FontSizeAdjust: return CssValue::FromKeyword(CssKeyword::None);
    case CssProperty::Size: return CssValue::FromKeyword(CssKeyword::Portrait);
    case CssProperty::FontStretch: return CssValue::FromKeyword(CssKeyword::Normal);
    default: return {};
  }
}

/// Reads used values off a computed style and the laid-out box that it belongs to.
class UsedValues {
 public:
  UsedValues(const LayoutProperties& properties, const HtmlElement* box_owner, LogicalDocument& document)
      : properties_(properties), box_owner_(box_owner), document_(document) {}

  /// Empty when the computed value is the answer.
  CssValue Get(CssProperty property, const CssValue& computed) const {
    using enum CssProperty;
    const Sides<BorderEdge>& border = properties_.border;
    const Sides<Length>& padding = properties_.padding;
    switch (property) {
      case Width: return GetExtent(BoxSize().width, border.left, padding.left, padding.right, border.right);
      case Height: return GetExtent(BoxSize().height, border.top, padding.top, padding.bottom, border.bottom);
      case Top:
      case Right:
      case Bottom:
      // An offset that is still a keyword, such as auto, is answered with an edge of the box's
      // rectangle; a length or percentage stays as computed.
      case Left: return computed.IsKeyword() ? GetEdge(property) : CssValue();
      case MarginTop:
      case MarginRight:
      case MarginBottom:
      case MarginLeft:
      case PaddingTop:
      case PaddingRight:
      case PaddingBottom:
      case PaddingLeft:
        // An auto margin reads as 0 pixels, except that margin-top keeps its keyword. Percentages,
        // the vertical ones included, are taken of the container's content width: 10% in 400
        // pixels gives 40.
        if (computed.IsKeyword()) return property == MarginTop ? CssValue() : PixelValue(0);
        return computed.unit() == CssUnit::Percent
                   ? PixelValue(Length::Percent(computed.number()).Resolve(ContainingWidth()))
                   : CssValue();
      case LineHeight: return computed.IsNumber() ? PixelValue(properties_.GetLineHeightPixels()) : CssValue();
      case FontSize: return PixelValue(properties_.font_size);
      case BackgroundPosition:
        return CssValue::FromItems(CssValue::Type::List,
                                   {PixelValue(properties_.background.position.x.Resolve(BoxSize().width)),
                                    PixelValue(properties_.background.position.y.Resolve(BoxSize().height))});
      default: return {};
    }
  }

 private:
  torvi::Size BoxSize() const {
    const ElementBox* box = box_owner_ ? box_owner_->element_box() : nullptr;
    return box ? torvi::Size{box->GetWidth(), box->GetHeight()} : torvi::Size{};
  }

  // The container's padding and borders are subtracted, which takes another cascade down to it.
  // The chain owns the properties being read, so it has to live until the sum is done.
  int ContainingWidth() const {
    HtmlElement* container = box_owner_ ? box_owner_->FindLayoutAncestor() : nullptr;
    if (!container || !container->element_box()) return 0;
    LayoutCascadeChain chain;
    const int width = container->element_box()->GetWidth();
    return std::max(
        0, width - LayoutCascadeInit(*container, chain, document_.profile()).props().GetPaddingBorderSum(width));
  }

  CssValue GetExtent(int outer, const BorderEdge& start, Length start_padding, Length end_padding,
                     const BorderEdge& end) const {
    // Under border-box sizing the width property already covers padding and border, so the outer
    // size is the answer.
    if (outer == 0 || properties_.box_sizing == BoxSizing::BorderBox) return PixelValue(outer);
    // The containing width costs a cascade, so it is fetched just for percentage paddings. A 200
    // pixel box with 2 pixel borders and 10 pixel paddings on both sides gives 176.
    const int base = start_padding.IsPercent() || end_padding.IsPercent() ? ContainingWidth() : 0;
    return PixelValue(
        std::max(0, outer - start.width - start_padding.Resolve(base) - end_padding.Resolve(base) - end.width));
  }

  CssValue GetEdge(CssProperty side) const {
    const Rect rect = box_owner_ ? document_.GetElementRect(*box_owner_).value_or(Rect{}) : Rect{};
    if (side == CssProperty::Top || side == CssProperty::Left)
      return PixelValue(side == CssProperty::Top ? rect.y : rect.x);
    return PixelValue(side == CssProperty::Bottom ? rect.y + rect.height : rect.x + rect.width);
  }

  const LayoutProperties& properties_;
  const HtmlElement* box_owner_;
  LogicalDocument& document_;
};

}  // namespace

std::optional<CssDeclaration> GetStyleDeclaration(HtmlElement& element, CssProperty property, PseudoElement pseudo,
                                                  DocumentProfile& profile, StyleReading reading) {
  if (!element.IsElement()) return std::nullopt;
  LogicalDocument& document = profile.logical_document();
  // The boxes measured below must match the current styles and tree, so layout runs before
  // anything is read.
  if (document.Contains(element)) document.UpdateLayout();

  LayoutCascadeChain chain;
  // The properties live in the chain, so `chain` must stay in scope as long as `own` is used. The
  // run down also fills the element's cascade cache, which is why the cache is read afterwards.
  const LayoutProperties& own = LayoutCascadeInit(element, chain, profile).props();
  const Ref<CascadedStyle> cascade = element.cascade_cache();
  if (!cascade || !HasPseudoElement(*cascade, pseudo)) return std::nullopt;
  // A copy, because computing the pseudo-element overwrites it while still inheriting from `own`.
  LayoutProperties properties = own;
  if (pseudo != PseudoElement::None) properties.ComputePseudoElement(element, pseudo, own, profile);

  CssValue value = GetComputedValue(properties, property);
  if (value.IsEmpty()) {
    value = GetFixedValue(property);
  } else if (reading == StyleReading::Specified) {
    const CssDeclaration* declared = cascade->ForPseudoElement(pseudo)->Find(property);
    // A declared inherit says nothing by itself, so the computed value, which already holds the
    // parent's, is kept.
    if (declared && !declared->value.Is(CssKeyword::Inherit)) value = declared->value;
  } else if (CssValue used = UsedValues(properties, FindBoxOwner(element, pseudo), document).Get(property, value);
             !used.IsEmpty()) {
    value = std::move(used);
  }
  // A face is drawn upright or slanted, and a slanted one is the italic, whichever keyword asked for it.
  if (property == CssProperty::FontStyle && value.Is(CssKeyword::Oblique))
    value = CssValue::FromKeyword(CssKeyword::Italic);
  return value.IsEmpty() ? std::nullopt : std::optional(CssDeclaration{property, std::move(value)});
}

// Takes the profile from the element's own document; an element without one has no answer.
std::optional<CssDeclaration> GetSvgStyleDeclaration(HtmlElement& element, CssProperty property, StyleReading reading) {
  LogicalDocument* document = element.GetRootDocument();
  if (!document) return std::nullopt;
  return GetStyleDeclaration(element, property, PseudoElement::None, document->profile(), reading);
}

}  // namespace torvi
