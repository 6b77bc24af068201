#include "dom/nodes/collection_walker.h"

#include <algorithm>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "forms/form_elements.h"

namespace torvi {
namespace {

/// The node after `node` in document order, past its children unless `descend`, or null once that leaves the
/// subtree of `bound` (with no bound, the tree). It climbs no higher than `bound`, so that a step costs what lies
/// between the two nodes and not the depth of the tree.
HtmlElement* StepWithin(const HtmlElement* bound, const HtmlElement* node, bool descend) {
  if (descend && node->first_child()) return node->first_child();
  for (; node && node != bound; node = node->parent())
    if (HtmlElement* sibling = node->next()) return sibling;
  return nullptr;
}

/// As StepWithin, looking through nodes that scripts do not see into their children.
HtmlElement* NextWithin(const HtmlElement* bound, const HtmlElement& node, bool descend) {
  HtmlElement* next = StepWithin(bound, &node, descend);
  while (next && !next->IsActual()) next = StepWithin(bound, next, true);
  return next;
}

/// A form's collection runs on to the end of the document; every other ends with the subtree of its start.
const HtmlElement* WalkBound(const CollectionScope& scope) { return scope.form ? nullptr : scope.start; }

}  // namespace

void CollectionWalker::ResetCaches() {
  cached_length_.reset();
  cached_position_.reset();
  recent_misses_.fill(std::nullopt);
}

bool CollectionWalker::IsMember(const CollectionScope& scope, const DomCollectionFilter& filter,
                                const HtmlElement& element) const {
  if (!filter.Visit(element, scope.document).include) return false;
  return !scope.form || FormAttributeListsForm(scope.document_parts, *scope.form, element);
}

HtmlElement* CollectionWalker::First(const CollectionScope& scope) const {
  if (!scope.start) return nullptr;
  return scope.include_start ? scope.start : NextWithin(WalkBound(scope), *scope.start, true);
}

HtmlElement* CollectionWalker::Following(const CollectionScope& scope, const DomCollectionFilter& filter,
                                         HtmlElement& element) const {
  const bool descend =
      &element == scope.start && !scope.include_start ? true : filter.Visit(element, scope.document).descend;
  return NextWithin(WalkBound(scope), element, descend);
}

HtmlElement* CollectionWalker::Forward(const CollectionScope& scope, HtmlElement* from, bool from_is_candidate,
                                       size_t count) const {
  HtmlElement* candidate = from_is_candidate ? from : (from ? Following(scope, *filter_, *from) : nullptr);
  for (; candidate; candidate = Following(scope, *filter_, *candidate)) {
    if (!IsMember(scope, *filter_, *candidate)) continue;
    if (count == 0) return candidate;
    --count;
  }
  return nullptr;
}

HtmlElement* CollectionWalker::Backward(const CollectionScope& scope, HtmlElement* from, size_t count) const {
  HtmlElement* element = from;
  while (count > 0) {
    // Walking back from inside the subtree meets its start before anything outside it.
    if (element == scope.start) return nullptr;
    element = element->PrevActual();
    if (!element || (element == scope.start && !scope.include_start)) return nullptr;
    if (filter_->MayStopDescent()) {
      // A member inside an element that the forward walk does not enter is none: judge that element instead.
      HtmlElement* highest = nullptr;
      for (HtmlElement* ancestor = element->ParentActual(); ancestor; ancestor = ancestor->ParentActual()) {
        if (ancestor == scope.start && !scope.include_start) break;
        if (!filter_->Visit(*ancestor, scope.document).descend) highest = ancestor;
        if (ancestor == scope.start) break;
      }
      if (highest) element = highest;
    }
    if (IsMember(scope, *filter_, *element)) --count;
  }
  return element;
}

size_t CollectionWalker::Length(const CollectionScope& scope) {
  if (filter_->Contradicts(nullptr) || !scope.start) return 0;
  if (cached_length_) return *cached_length_;
  size_t count = 0;
  const std::optional<WideView> name = filter_->GetName();
  if (scope.in_document && name && !filter_->MayStopDescent()) {
    const HtmlElement* within = scope.form ? nullptr : scope.start;
    for (HtmlElement* candidate : scope.document->SearchNamedElements(*name, {NameKind::Id, NameKind::Name}, within))
      if ((candidate != scope.start || scope.include_start || scope.form) && IsMember(scope, *filter_, *candidate))
        ++count;
  } else {
    for (HtmlElement* candidate = First(scope); candidate; candidate = Following(scope, *filter_, *candidate))
      if (IsMember(scope, *filter_, *candidate)) ++count;
  }
  cached_length_ = count;
  return count;
}

HtmlElement* CollectionWalker::Item(const CollectionScope& scope, size_t index) {
  if (filter_->Contradicts(nullptr) || !scope.start) return nullptr;
  if (cached_length_ && index >= *cached_length_) return nullptr;
  HtmlElement* found = nullptr;
  if (cached_position_ && cached_position_->index == index) return cached_position_->element;
  if (cached_position_ && index > cached_position_->index) {
    found = Forward(scope, cached_position_->element, false, index - cached_position_->index - 1);
  } else if (cached_position_ && cached_position_->index - index < index) {
    found = Backward(scope, cached_position_->element, cached_position_->index - index);
  } else {
    found = Forward(scope, First(scope), true, index);
  }
  if (found) cached_position_ = Position{index, found};
  return found;
}

bool CollectionWalker::IsReachable(const CollectionScope& scope, const DomCollectionFilter& filter,
                                   const HtmlElement& element) const {
  for (HtmlElement* ancestor = element.ParentActual(); ancestor && ancestor != scope.start;
       ancestor = ancestor->ParentActual())
    if (!filter.Visit(*ancestor, scope.document).descend) return false;
  return true;
}

bool CollectionWalker::IsRecentMiss(WideView name) const {
  return std::ranges::any_of(recent_misses_, [name](const auto& miss) { return miss && *miss == name; });
}

HtmlElement* CollectionWalker::NamedItem(const CollectionScope& scope, WideView name, bool match_name, bool match_id,
                                         bool* several) {
  if (several) *several = false;
  if (filter_->Contradicts(nullptr) || !scope.start) return nullptr;
  if (IsRecentMiss(name)) return nullptr;

  // In a document the table of ids and names gives the candidates; the filter is made only when there are some. A
  // name that no element carries is told apart as quickly as a remembered one, so it takes no place among them.
  std::vector<HtmlElement*> candidates;
  if (scope.in_document) {
    Flags<NameKind> kinds;
    if (match_id) kinds.Set(NameKind::Id);
    if (match_name) kinds.Set(NameKind::Name);
    candidates = scope.document->SearchNamedElements(name, kinds, scope.form ? nullptr : scope.start);
    if (candidates.empty()) return nullptr;
  }
  const DomNameFilter by_name(filter_.get(), name, {.name = match_name, .id = match_id});
  HtmlElement* first = nullptr;
  const auto take = [&](HtmlElement& member) {
    if (!first) {
      first = &member;
      return !several;
    }
    *several = true;
    return true;
  };
  if (scope.in_document) {
    for (HtmlElement* candidate : candidates) {
      if (candidate == scope.start && !scope.include_start && !scope.form) continue;
      if (!IsMember(scope, by_name, *candidate)) continue;
      if (!scope.form && filter_->MayStopDescent() && !IsReachable(scope, by_name, *candidate)) continue;
      if (take(*candidate)) break;
    }
  } else {
    for (HtmlElement* candidate = First(scope); candidate; candidate = Following(scope, by_name, *candidate))
      if (IsMember(scope, by_name, *candidate) && take(*candidate)) break;
  }
  if (!first) RememberMiss(name);
  return first;
}

void CollectionWalker::RememberMiss(WideView name) {
  std::shift_right(recent_misses_.begin(), recent_misses_.end(), 1);
  recent_misses_[0] = WideString(name);
}

}  // namespace torvi
