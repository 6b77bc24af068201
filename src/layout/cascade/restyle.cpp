// How LayoutWorkplace keeps the cascade up to date and turns its outcome into dirty marks.

#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/layout_mode.h"
#include "document/svg_support.h"
#include "forms/form_values.h"
#include "layout/boxes/layout_box.h"
#include "layout/interaction/html_document.h"
#include "layout/layout_workplace.h"
#include "style/cascade.h"
#include "style/document_style_sheets.h"

namespace torvi {
namespace {

/// What an attribute can change beyond the cascade. Computed styles are compared anyway, so laying out again is
/// enough for every attribute that only feeds them.
StyleChanges AttributeChangeEffect(const HtmlElement& element, AttrKey attribute) {
  if (attribute.IsInternal()) return {};
  // Generated content may show any attribute.
  if (element.HasFlag({ElementFlag::HasBeforeRules, ElementFlag::HasAfterRules})) return StyleChange::NewProperties;
  if (attribute.vocabulary != NamespaceType::Html || attribute.IsNamed()) {
    return element.IsWml() ? StyleChange::Relayout : StyleChanges();
  }
  switch (attribute.AsHtml()) {
    // Rules that match on these are dealt with by AttributeChanged, which asks for a restyle
    // whatever is returned here.
    case HtmlAttr::Id:
    case HtmlAttr::Class:
    case HtmlAttr::Style: return {};
    // For form elements these can alter the box itself, for others only its layout.
    case HtmlAttr::Type:
    case HtmlAttr::Size:
    case HtmlAttr::Disabled:
      return element.IsFormControl() || element.IsAnyOf(ElementType::Option, ElementType::Optgroup)
                 ? StyleChange::NewProperties
                 : StyleChange::Relayout;
    case HtmlAttr::Href:
    case HtmlAttr::Title:
    case HtmlAttr::Width:
    case HtmlAttr::Height:
    case HtmlAttr::Align:
    case HtmlAttr::Valign:
    case HtmlAttr::Color:
    case HtmlAttr::Bgcolor:
    case HtmlAttr::Background:
    case HtmlAttr::Clear:
    case HtmlAttr::Nowrap:
    case HtmlAttr::Noshade:
    case HtmlAttr::Vspace:
    case HtmlAttr::Hspace:
    case HtmlAttr::Direction:
    case HtmlAttr::Topmargin:
    case HtmlAttr::Leftmargin:
    case HtmlAttr::Marginwidth:
    case HtmlAttr::Marginheight:
    case HtmlAttr::Cellspacing:
    case HtmlAttr::Frameborder: return StyleChange::Relayout;
    // An attribute that is not listed gets the stronger treatment.
    default: return StyleChange::NewProperties;
  }
}

/// Brings the element's pointer and focus states up to date; true if one of them changed.
bool UpdateStates(const DocumentRendering& document, HtmlElement& element, PseudoClassChanges changed) {
  const HtmlDocument* interaction = document.GetHtmlDocument();
  const HtmlElement* hovered = interaction ? interaction->GetHoverElement() : nullptr;
  const HtmlElement* pressed = interaction ? interaction->GetActiveElement() : nullptr;
  bool differs = false;
  const auto set = [&](PseudoClassChange state, ElementFlag flag, bool on) {
    // States that the caller did not name are left alone, even if they are out of date.
    if (!changed.Has(state) || element.HasFlag(flag) == on) return;
    element.SetFlag(flag, on);
    differs = true;
  };
  // With nothing hovered this is false, so that a null `pressed` equal to a null `hovered` does
  // not count as active. Moving the pointer from the pressed element to another one also ends the
  // active state.
  const bool is_hovered = hovered && element.IsAncestorOf(hovered);
  set(PseudoClassChange::Hover, ElementFlag::Hover, is_hovered);
  set(PseudoClassChange::Active, ElementFlag::Active, is_hovered && pressed == hovered);
  set(PseudoClassChange::Focus, ElementFlag::Focus, document.IsFocusedOrHighlighted(element));
  return differs;
}

}  // namespace

// Walks the tree in document order without recursion and passes over subtrees in which nothing is
// marked. If the root's own style is not valid, every element is restyled.
void LayoutWorkplace::RestylePending() {
  HtmlElement* root = Root();
  if (!root) return;
  const bool is_forced = !root->HasFlag(ElementFlag::StyleValid);
  // Below an element marked SubtreeNeedsStyle everything is stale, up to the node that follows its subtree.
  bool in_stale_subtree = false;
  // Null if the subtree is the last in the document, in which case it stays stale to the end of
  // the walk; that is why a separate flag tells whether the walk is inside one.
  const HtmlElement* stale_subtree_end = nullptr;
  for (HtmlElement* element = root; element;) {
    // Comes before the next test, because the node that ends one stale subtree may start another.
    // A marked element inside a stale subtree does not move the end.
    if (in_stale_subtree && element == stale_subtree_end) in_stale_subtree = false;
    if (!in_stale_subtree && element->HasFlag(ElementFlag::SubtreeNeedsStyle)) {
      in_stale_subtree = true;
      stale_subtree_end = element->NextSibling();
    }
    element->ClearFlag(ElementFlag::SubtreeNeedsStyle);
    const bool is_stale = is_forced || in_stale_subtree || !element->HasFlag(ElementFlag::StyleValid);
    // Decided before the flag is cleared below. The children of a stale element are visited too,
    // but outside a stale subtree they are restyled only if their own flags ask for it.
    const bool descends = is_stale || element->HasFlag(ElementFlag::DescendantsNeedStyle) || !element->IsStyled();
    if (is_stale) {
      const StyleChanges changes = ApplyStyle(*element);
      // Boxes do not reach inside an SVG drawing, which draws its own elements in their new style.
      if (SvgSupport* svg = SvgSupport::TryGet(); svg && element->IsSvg() && !changes.IsEmpty())
        svg->OnElementRestyled(frames_doc_, *element);
    }
    element->ClearFlag(ElementFlag::DescendantsNeedStyle);
    // Next enters the subtree, while NextSibling passes it over.
    element = descends ? element->Next() : element->NextSibling();
  }
}

StyleChanges LayoutWorkplace::ApplyStyle(HtmlElement& element) {
  StyleChanges changes;
  if (Profile() && element.IsElement() && !element.IsGenerated()) {
    changes = CascadeElement(element, *Profile(), rendering_->GetDisplayMode().GetMode().GetMediaType());
    ApplyStyleChange(element, changes);
  }
  // Set also for texts and generated elements, which are not cascaded here; otherwise each walk
  // would find them stale again.
  element.SetFlag(ElementFlag::StyleValid);
  return changes;
}

void LayoutWorkplace::ApplyStyleChange(HtmlElement& element, StyleChanges changes) {
  // The stronger mark wins when several changes come together, and no change leaves the element as
  // it is.
  if (changes.Has(StyleChange::NewProperties)) {
    element.MarkPropsDirty(rendering_);
  } else if (!changes.IsEmpty()) {
    element.MarkDirty(rendering_);
  }
}

void LayoutWorkplace::UpdatePseudoClasses(HtmlElement& element, PseudoClassChanges changed, bool with_range) {
  using enum PseudoClassChange;
  if (!element.parent() || !Profile()) return;
  // Form states are refreshed before anything is marked for restyling.
  if (FormValue* value = changed.Has(FormStates) ? element.GetFormValue() : nullptr)
    value->RefreshPseudoClassFlags(frames_doc_, element);
  const int siblings = with_range ? Profile()->style_sheets().MaxEnabledOrder() : 0;
  const PseudoClassChanges states = changed & PseudoClassChanges{Hover, Active, Focus};
  // An empty set, as AttributeChanged passes it, means that any rule may now match differently, so
  // the element is marked without asking for dynamic rules. Hover, Active and Focus alone are left
  // to the loop below: {Hover} skips this, while {Hover, FormStates} goes through both.
  if (changed.IsEmpty() || (changed != states && element.HasFlag(ElementFlag::HasDynamicRules))) {
    element.MarkSiblingsForRestyle(rendering_, siblings);
  }
  // Needs no dynamic rules on the element, unlike the other states.
  if (changed.Has({Link, Visited})) element.MarkSiblingsForRestyle(rendering_, siblings);

  // Hovering an element also concerns its ancestors, so the walk goes up to the child of the root.
  // An ancestor whose states stay the same is skipped but does not end it.
  for (HtmlElement* ancestor = &element; !states.IsEmpty() && ancestor->parent(); ancestor = ancestor->parent()) {
    if (!UpdateStates(*rendering_, *ancestor, states)) continue;
    if (ancestor->HasFlag(ElementFlag::HasDynamicRules)) ancestor->MarkSiblingsForRestyle(rendering_, siblings);
    // These two look pressed without any rule.
    if (states.Has(Active) && ancestor->IsAnyOf(ElementType::A, ElementType::Button)) {
      ancestor->MarkDirty(rendering_);
    }
  }
}

void LayoutWorkplace::AttributeChanged(HtmlElement& element, AttrKey attribute) {
  // An element outside a tree has nothing to bring up to date.
  if (!element.parent()) return;
  UpdatePseudoClasses(element, {});
  ApplyStyleChange(element, AttributeChangeEffect(element, attribute));
}

}  // namespace torvi
