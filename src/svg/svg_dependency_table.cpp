/*
 * Records references in two mirrored maps, one keyed by target and one by dependent, and walks
 * outwards from changed elements to what relies on them. Adding writes both maps, and removal uses
 * one side's list to find the entries to erase on the other, so neither keeps a pointer to a
 * removed element. The closure is seeded first, then Run works through it in rounds.
 */
#include "svg/svg_dependency_table.h"

#include <algorithm>

#include "document/html_element.h"

namespace torvi {

void SvgDependencyTable::AddTo(Lists& lists, const HtmlElement& key, HtmlElement& element) {
  std::vector<HtmlElement*>& list = lists[&key];
  if (std::ranges::find(list, &element) == list.end()) list.push_back(&element);
}

void SvgDependencyTable::RemoveFrom(Lists& lists, const HtmlElement& key, const HtmlElement& element) {
  const auto found = lists.find(&key);
  if (found == lists.end()) return;
  std::erase(found->second, &element);
  if (found->second.empty()) lists.erase(found);
}

std::span<HtmlElement* const> SvgDependencyTable::Find(const Lists& lists, const HtmlElement& key) {
  const auto found = lists.find(&key);
  return found == lists.end() ? std::span<HtmlElement* const>() : std::span<HtmlElement* const>(found->second);
}

void SvgDependencyTable::AddReference(HtmlElement& dependent, HtmlElement& target) {
  AddTo(dependents_, target, dependent);
  AddTo(references_, dependent, target);
}

std::span<HtmlElement* const> SvgDependencyTable::GetDependents(const HtmlElement& target) const {
  return Find(dependents_, target);
}

std::span<HtmlElement* const> SvgDependencyTable::GetReferences(const HtmlElement& dependent) const {
  return Find(references_, dependent);
}

void SvgDependencyTable::ForgetTarget(HtmlElement& target) {
  const auto found = dependents_.find(&target);
  if (found == dependents_.end()) return;
  // The loop reads one map while RemoveFrom changes the other, so the list being walked stays
  // intact even for an element that refers to itself.
  for (const HtmlElement* dependent : found->second) RemoveFrom(references_, *dependent, target);
  dependents_.erase(found);
}

void SvgDependencyTable::RemoveNode(HtmlElement& element) {
  ForgetTarget(element);
  const auto found = references_.find(&element);
  if (found == references_.end()) return;
  for (const HtmlElement* target : found->second) RemoveFrom(dependents_, *target, element);
  references_.erase(found);
}

void SvgDependencyTable::Clear() {
  dependents_.clear();
  references_.clear();
}

void SvgDependencyClosure::AddWithAncestors(HtmlElement& element) {
  for (HtmlElement* node = &element; node; node = node->parent()) work_.push_back(node);
}

void SvgDependencyClosure::Run() {
  std::vector<HtmlElement*> next;
  while (!work_.empty()) {
    while (!work_.empty()) {
      HtmlElement* node = work_.back();
      work_.pop_back();
      // The visit may change the table, so the dependents are copied first.
      const auto dependents = table_.GetDependents(*node);
      for (HtmlElement* dependent : std::vector(dependents.begin(), dependents.end())) {
        // Seeds are not marked as visited, so a seed is itself visited if a reference leads back
        // to it.
        if (!visited_.insert(dependent).second) continue;
        visit_(*dependent);
        next.push_back(dependent);
        if (!with_ancestors_) continue;
        // If A inside G refers to T, and B refers to G, seeding T visits A, queues A and G, and
        // visits B next round. The climb stops at a visited ancestor, whose own ancestors were
        // queued at its visit.
        for (HtmlElement* ancestor = dependent->parent(); ancestor && !visited_.contains(ancestor);
             ancestor = ancestor->parent())
          next.push_back(ancestor);
      }
    }
    std::swap(work_, next);
  }
}

}  // namespace torvi
