/*
 * Keeps a stack of the elements from the root down to the one last entered, each level with a
 * filter of the names gathered so far. Enter() cuts the stack back to the parent, or rebuilds it,
 * and Push() hashes the element's own names.
 */
#include "style/cascade/ancestor_filter.h"

#include "document/html_element.h"
#include "foundation/strings/name_index.h"
#include "style/selectors/selector_matcher.h"

namespace torvi {
namespace {

using Kind = SimpleSelector::Kind;

/// Each kind of name starts from its own seed, so that an id and a class of one name differ.
SelectorKey MakeKey(Kind kind, WideView name) {
  return HashIgnoringCase(name, kFnvOffsetBasis + static_cast<uint32_t>(kind) * 256);
}

}  // namespace

// Negated tests give 0 too, since they ask for a name's absence.
SelectorKey GetSelectorKey(const SimpleSelector& test) {
  const bool is_name = test.kind == Kind::Type || test.kind == Kind::Id || test.kind == Kind::Class;
  return is_name && !test.negated && !test.name.empty() ? MakeKey(test.kind, test.name) : 0;
}

void AncestorFilter::Enter(const HtmlElement& element) {
  const HtmlElement* parent = element.ParentStyled();
  while (!path_.empty() && path_.back().element != parent) path_.pop_back();
  // The parent was not on the path, as after Clear(), so its ancestors are pushed again, outermost
  // first.
  if (path_.empty()) {
    std::vector<const HtmlElement*> ancestors;
    for (; parent; parent = parent->ParentStyled()) ancestors.push_back(parent);
    for (; !ancestors.empty(); ancestors.pop_back()) Push(*ancestors.back());
  }
  Push(element);
}

void AncestorFilter::Push(const HtmlElement& element) {
  keys_.assign(1, MakeKey(Kind::Type, element.GetName()));
  if (!element.attributes().empty()) {
    if (const WideView id = element.GetId(); !id.empty()) keys_.push_back(MakeKey(Kind::Id, id));
    ForEachClassName(element.GetClassAttr(), [this](WideView name) { keys_.push_back(MakeKey(Kind::Class, name)); });
  }
  // Copied before the element's own names go in, so MayHave() speaks of ancestors only.
  ancestors_ = path_.empty() ? Bits() : path_.back().with_ancestors;
  path_.push_back({&element, ancestors_});
  for (const SelectorKey key : keys_) {
    path_.back().with_ancestors.Add(key);
    // Two bits for each key, the same two that MayHave() tests.
    path_.back().with_ancestors.Add(key >> 16);
  }
}

}  // namespace torvi
