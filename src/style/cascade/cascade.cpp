/*
 * Resolves the style of one element, compares it with the cached one and reports the difference as
 * work for layout. Each property that was added, dropped or changed contributes its own cost, and
 * the costs are united.
 */
#include "style/cascade.h"

#include "document/html_element.h"
#include "style/cascade/style_resolver.h"

namespace torvi {
namespace {

StyleChanges GetCostOf(CssProperty property) {
  const CssPropertyInfo& info = GetPropertyInfo(property);
  switch (info.cost) {
    case PropertyCost::Paint: return StyleChange::Repaint;
    case PropertyCost::Layout:
      // Children may take an inherited value, so their layout is stale too.
      return info.inherited ? StyleChanges{StyleChange::Relayout, StyleChange::Subtree} : StyleChange::Relayout;
    case PropertyCost::Text: return {StyleChange::Relayout, StyleChange::Subtree, StyleChange::RecheckBoxes};
    case PropertyCost::Boxes: break;
  }
  return StyleChange::NewProperties;
}

/// The cost of the declarations of `style` that `other` lacks.
StyleChanges GetCostOfExtras(const CascadedStyle& style, const CascadedStyle& other) {
  StyleChanges changes;
  for (const CssDeclaration& declaration : style.declarations()) {
    const CssDeclaration* counterpart = other.Find(declaration.property);
    if (!counterpart || *counterpart != declaration) changes |= GetCostOf(declaration.property);
  }
  return changes;
}

// Compared both ways, because a declaration that vanished matters as much as one that appeared.
// The same object means no change, and no earlier style means everything is new.
StyleChanges Compare(const CascadedStyle* before, const CascadedStyle& after) {
  if (before == &after) return {};
  if (!before || before->pseudo_styles() != after.pseudo_styles()) return StyleChange::NewProperties;
  return GetCostOfExtras(*before, after) | GetCostOfExtras(after, *before);
}

}  // namespace

StyleChanges CascadeElement(HtmlElement& element, DocumentProfile& profile, MediaType media_type) {
  StyleChanges changes;
  if (element.IsElement()) {
    StyleResolver& resolver = StyleResolver::Of(profile);
    const bool is_root_element = element.parent() && element.parent()->IsRoot();
    // Refresh() runs for the root element only, and before the resolver is used, so that the whole
    // pass sees the same settings.
    if (is_root_element && resolver.Refresh(profile)) changes = StyleChange::NewProperties;
    resolver.UseMediaType(media_type, profile);

    const Ref<CascadedStyle> style = resolver.Resolve(element, profile);
    // Must come before SetCascadeCache(), which replaces the style compared with.
    changes |= Compare(element.cascade_cache(), *style);
    element.SetCascadeCache(style.get());
    element.SetFlag(ElementFlag::HasBeforeRules, style->Generates(PseudoElement::Before));
    element.SetFlag(ElementFlag::HasAfterRules, style->Generates(PseudoElement::After));
    element.SetFlag(ElementFlag::HasFirstLineRules, style->ForPseudoElement(PseudoElement::FirstLine));
    element.SetFlag(ElementFlag::HasFirstLetterRules, style->ForPseudoElement(PseudoElement::FirstLetter));
  }
  // Nodes that are not elements get no style but are marked all the same.
  element.SetFlag(ElementFlag::StyleValid);
  element.ClearFlag(ElementFlag::DescendantsNeedStyle);
  return changes;
}

}  // namespace torvi
