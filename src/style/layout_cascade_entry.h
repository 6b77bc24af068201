#pragma once

#include <memory>

#include "foundation/containers/list.h"

namespace torvi {

class DocumentProfile;
class HtmlElement;
class LayoutCascadeEntry;
class LayoutProperties;

/// Owns the entries from the root down to one element.
using LayoutCascadeChain = OwningList<LayoutCascadeEntry>;

/// One level of the path from the root to an element, with the element's computed style. The first entry of a chain
/// has no element and holds the initial values; Next() is the child's level and Previous() the parent's.
///
/// Computed style never depends on boxes or on the size of the containing block: percentages of width, height,
/// margins, padding, offsets and text-indent stay percentages, and layout resolves them.
///
/// Boxes and generated content are made only by a reflow, so whoever changes the tree, the parser included, just
/// marks the element (HtmlElement::MarkDirty, MarkPropsDirty).
class LayoutCascadeEntry : public ListElement<LayoutCascadeEntry> {
 public:
  explicit LayoutCascadeEntry(LayoutCascadeChain& chain);
  ~LayoutCascadeEntry();

  /// Appends the entry without an element that starts every chain.
  static LayoutCascadeEntry& StartChain(LayoutCascadeChain& chain, DocumentProfile& profile);

  HtmlElement* element() const { return element_; }
  LayoutProperties& props() { return *props_; }
  const LayoutProperties& props() const { return *props_; }

  /// An inactive entry belongs to a misnested element that has ended; nothing inherits from it.
  bool IsInactive() const { return inactive_; }
  void SetInactive() { inactive_ = true; }

  /// Makes the next level stand for `child` and computes its style from the element's present cascade.
  LayoutCascadeEntry& EnterChild(DocumentProfile& profile, HtmlElement& child);
  /// Enters every level between this entry's element and `descendant`.
  LayoutCascadeEntry& DescendTo(DocumentProfile& profile, HtmlElement& descendant);
  /// Computes props() again from the nearest real ancestor.
  void ComputeProperties(DocumentProfile& profile);
  /// Empties the entries after this one, and this one too if asked.
  void ClearFollowing(bool include_self);

  /// The nearest earlier entry that has an element and is not inactive.
  LayoutCascadeEntry* FindPreviousReal() const;
  /// The entry of the offset parent, or null.
  LayoutCascadeEntry* FindContainingEntry() const;

 private:
  LayoutCascadeChain& chain_;
  HtmlElement* element_ = nullptr;
  std::unique_ptr<LayoutProperties> props_;
  bool inactive_ = false;
};

/// Brings pending restyles up to date and fills the empty `chain` down to `element`, whose entry it returns.
LayoutCascadeEntry& LayoutCascadeInit(HtmlElement& element, LayoutCascadeChain& chain, DocumentProfile& profile);

}  // namespace torvi
