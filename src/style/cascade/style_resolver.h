#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "style/cascade/ancestor_filter.h"
#include "style/cascade/declaration_contest.h"
#include "style/cascade/rule_index.h"
#include "style/cascade/style_pool.h"
#include "style/cascade/style_settings.h"
#include "style/compute/font_resolver.h"

namespace torvi {

/// Runs the cascade for the elements of one document, and keeps what makes that quick.
class StyleResolver {
 public:
  /// The document's resolver, with its rules up to date.
  static StyleResolver& Of(DocumentProfile& profile);

  /// The document's sheets have changed.
  void Invalidate() { is_current_ = false; }
  /// Reads the preferences and the view again. True when the same declarations may now compute differently.
  bool Refresh(DocumentProfile& profile);
  /// Styles for another medium than the document's own, until the next Refresh.
  void UseMediaType(MediaType type, DocumentProfile& profile);

  Ref<CascadedStyle> Resolve(HtmlElement& element, DocumentProfile& profile);

  const StyleSettings& settings() const { return settings_; }
  FontResolver& fonts() { return fonts_; }
  int sibling_reach() const { return index_.sibling_reach(); }

 private:
  void UpdateIndex(DocumentProfile& profile, bool media_changed);
  Ref<CascadedStyle> ResolveDisplayOnly(CssKeyword display);
  Ref<CascadedStyle> ResolveFromRules(HtmlElement& element, DocumentProfile& profile);
  Ref<CascadedStyle> ResolvePseudoElement(const HtmlElement& element, PseudoElement pseudo);
  void EnterMatches(const HtmlElement& element, PseudoElement pseudo);
  void Enter(std::span<const CssDeclaration> declarations, StyleOrigin origin, const HtmlElement& element);
  void HideIfPlacedOffPage();
  void KeepTheSizeOfAnImage();

  bool is_current_ = false;
  uint64_t sheet_revision_ = 0;
  StyleSettings settings_;
  /// What the index borrows from.
  std::vector<Ref<StyleSheet>> sheets_;
  RuleIndex index_;
  AncestorFilter ancestors_;
  StylePool pool_;
  FontResolver fonts_;

  // Kept between elements for their capacity.
  std::vector<const IndexedRule*> matches_;
  std::vector<CssDeclaration> hints_;
  DeclarationContest contest_;
  /// The page's own placement, which a single column drops but still asks about.
  DeclarationContest placement_;
};

}  // namespace torvi
