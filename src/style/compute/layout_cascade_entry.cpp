/*
 * Computes the properties of an element by walking down to it from the document's defaults, one
 * chain entry per ancestor. Each step inherits from the nearest entry that has an element and is
 * not inactive, so the order of entries is the order of inheritance. The chain owns the entries
 * and reuses those left from an earlier descent.
 */
#include "style/layout_cascade_entry.h"

#include <vector>

#include "document/document_profile.h"
#include "document/html_element.h"
#include "document/tree_layout.h"
#include "style/layout_properties.h"

namespace torvi {

LayoutCascadeEntry::LayoutCascadeEntry(LayoutCascadeChain& chain)
    : chain_(chain), props_(std::make_unique<LayoutProperties>()) {}

LayoutCascadeEntry::~LayoutCascadeEntry() = default;

LayoutCascadeEntry& LayoutCascadeEntry::StartChain(LayoutCascadeChain& chain, DocumentProfile& profile) {
  LayoutCascadeEntry& entry = chain.Append(std::make_unique<LayoutCascadeEntry>(chain));
  entry.props().Reset(profile);
  return entry;
}

LayoutCascadeEntry& LayoutCascadeEntry::EnterChild(DocumentProfile& profile, HtmlElement& child) {
  LayoutCascadeEntry& entry = Next() ? *Next() : chain_.Append(std::make_unique<LayoutCascadeEntry>(chain_));
  // A reused entry and those after it may still describe another branch, so they are emptied
  // before the new element is set.
  entry.ClearFollowing(true);
  entry.element_ = &child;
  entry.ComputeProperties(profile);
  return entry;
}

LayoutCascadeEntry& LayoutCascadeEntry::DescendTo(DocumentProfile& profile, HtmlElement& descendant) {
  std::vector<HtmlElement*> path;
  // The path is collected upwards and entered in reverse. The entry from StartChain has no
  // element, so from there the climb takes in the whole ancestry.
  for (HtmlElement* step = &descendant; step && step != element_; step = step->parent()) path.push_back(step);
  LayoutCascadeEntry* entry = this;
  for (auto step = path.rbegin(); step != path.rend(); ++step) {
    entry = &entry->EnterChild(profile, **step);
    // Neither the table parts that layout adds nor misnested elements that have ended pass anything on.
    const HtmlElement* end = (*step)->GetAuxLink();
    const bool is_wrapper = (*step)->IsGenerated() && (*step)->generated_role() == GeneratedRole::None;
    // The target is never made inactive; its ancestors are computed first and then skipped by
    // FindPreviousReal when deeper entries look for a parent.
    if (*step != &descendant && (is_wrapper || (end && end->Precedes(&descendant)))) entry->SetInactive();
  }
  return *entry;
}

void LayoutCascadeEntry::ComputeProperties(DocumentProfile& profile) {
  const LayoutCascadeEntry* parent = FindPreviousReal();
  // With no real ancestor, the first entry supplies the document's defaults.
  props_->Compute(*element_, (parent ? parent : chain_.First())->props(), profile);
}

void LayoutCascadeEntry::ClearFollowing(bool include_self) {
  // Entries in use stand together at the front, so the first one without an element ends the work.
  for (LayoutCascadeEntry* entry = include_self ? this : Next(); entry && entry->element_; entry = entry->Next()) {
    entry->element_ = nullptr;
    entry->inactive_ = false;
  }
}

LayoutCascadeEntry* LayoutCascadeEntry::FindPreviousReal() const {
  LayoutCascadeEntry* entry = Previous();
  while (entry && (!entry->element_ || entry->inactive_)) entry = entry->Previous();
  return entry;
}

LayoutCascadeEntry* LayoutCascadeEntry::FindContainingEntry() const {
  if (element_->IsAnyOf(ElementType::Html, ElementType::Body) || props_->position == Position::Fixed) return nullptr;
  for (LayoutCascadeEntry* entry = FindPreviousReal(); entry; entry = entry->FindPreviousReal()) {
    const HtmlElement& ancestor = *entry->element_;
    if (ancestor.IsRoot()) break;
    // A cell or table contains an ordinary descendant, but a positioned one looks past it to a
    // positioned ancestor or the body.
    const bool is_table_part = ancestor.IsAnyOf(ElementType::Th, ElementType::Td, ElementType::Table);
    if (entry->props().IsPositioned() || ancestor.IsMatchingType(ElementType::Body)) return entry;
    if (!props_->IsPositioned() && is_table_part && !ancestor.IsGenerated()) return entry;
  }
  return nullptr;
}

LayoutCascadeEntry& LayoutCascadeInit(HtmlElement& element, LayoutCascadeChain& chain, DocumentProfile& profile) {
  // Pending restyling is done first, so that the descent does not read outdated cascades. The
  // returned entry belongs to `chain` and lives no longer than it.
  if (TreeLayout* layout = profile.GetTreeLayout()) layout->RestylePending();
  return LayoutCascadeEntry::StartChain(chain, profile).DescendTo(profile, element);
}

}  // namespace torvi
