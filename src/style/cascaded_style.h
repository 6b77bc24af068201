#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "document/html_element.h"
#include "foundation/containers/ref.h"
#include "style/css_declaration.h"
#include "style/pseudo_element.h"

namespace torvi {

/// The declarations that won the cascade for an element and its pseudo-elements: what an element keeps as its cascade
/// cache. It is immutable, outlives the sheets it came from, and is shared by the elements with the same outcome.
class CascadedStyle final : public CascadeCache {
 public:
  static constexpr std::array kPseudoElements{PseudoElement::FirstLine, PseudoElement::FirstLetter,
                                              PseudoElement::After, PseudoElement::Before};
  /// In the order of kPseudoElements; null where no rule matched.
  using PseudoStyles = std::array<Ref<CascadedStyle>, kPseudoElements.size()>;

  /// `declarations` are sorted by property.
  CascadedStyle(std::span<const CssDeclaration> declarations, PseudoStyles pseudo_styles);

  std::span<const CssDeclaration> declarations() const { return declarations_; }
  const PseudoStyles& pseudo_styles() const { return pseudo_styles_; }

  /// Null when no declaration sets the property.
  const CssDeclaration* Find(CssProperty property) const;
  /// The declared keyword, or `fallback` when the property is not declared as one.
  CssKeyword GetKeyword(CssProperty property, CssKeyword fallback) const;
  /// This style itself for PseudoElement::None; null when no rule matched.
  const CascadedStyle* ForPseudoElement(PseudoElement pseudo) const;
  /// Whether ::before or ::after has content and is displayed.
  bool Generates(PseudoElement pseudo) const;

 private:
  std::vector<CssDeclaration> declarations_;
  PseudoStyles pseudo_styles_;
};

inline CascadedStyle* HtmlElement::cascade_cache() const { return static_cast<CascadedStyle*>(cascade_cache_.get()); }

}  // namespace torvi
