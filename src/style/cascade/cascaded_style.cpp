/*
 * Holds the winning declarations of an element and the styles of its pseudo-elements, and answers
 * lookups by property.
 */
#include "style/cascaded_style.h"

#include <algorithm>

namespace torvi {

// The declarations must come sorted by property, as DeclarationContest::Finish() leaves them,
// since Find() searches by halves.
CascadedStyle::CascadedStyle(std::span<const CssDeclaration> declarations, PseudoStyles pseudo_styles)
    : declarations_(declarations.begin(), declarations.end()), pseudo_styles_(std::move(pseudo_styles)) {}

const CssDeclaration* CascadedStyle::Find(CssProperty property) const {
  const auto found = std::ranges::lower_bound(declarations_, property, {}, &CssDeclaration::property);
  return found != declarations_.end() && found->property == property ? &*found : nullptr;
}

CssKeyword CascadedStyle::GetKeyword(CssProperty property, CssKeyword fallback) const {
  const CssDeclaration* declaration = Find(property);
  return declaration && declaration->value.IsKeyword() ? declaration->value.keyword() : fallback;
}

// The position in kPseudoElements is also the index into pseudo_styles_, so the pseudo-element
// must be listed there.
const CascadedStyle* CascadedStyle::ForPseudoElement(PseudoElement pseudo) const {
  if (pseudo == PseudoElement::None) return this;
  return pseudo_styles_[std::ranges::find(kPseudoElements, pseudo) - kPseudoElements.begin()].get();
}

// Generated content needs a `content` that is no keyword and a `display` other than none; a
// missing `display` counts as inline.
bool CascadedStyle::Generates(PseudoElement pseudo) const {
  const CascadedStyle* style = ForPseudoElement(pseudo);
  const CssDeclaration* content = style ? style->Find(CssProperty::Content) : nullptr;
  return content && !content->value.IsKeyword() &&
         style->GetKeyword(CssProperty::Display, CssKeyword::Inline) != CssKeyword::None;
}

}  // namespace torvi
