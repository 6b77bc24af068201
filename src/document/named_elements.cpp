#include "document/named_elements.h"

#include "document/tree/element_range.h"

namespace torvi {

std::span<HtmlElement* const> NamedElements::Find(WideView text, const HtmlElement& root) {
  if (!built_) {
    NamedElements all;
    all.built_ = true;
    for (HtmlElement& element : ActualSubtree(root)) all.Add(element);
    *this = std::move(all);
  }
  const auto found = elements_.find(text);
  return found != elements_.end() ? found->second : std::span<HtmlElement* const>();
}

void NamedElements::Add(HtmlElement& element) {
  if (!built_ || !element.IsActual()) return;
  const WideView id = element.GetId();
  const WideView name = element.GetNameAttr();
  if (!id.empty()) elements_[WideString(id)].push_back(&element);
  if (!name.empty() && name != id) elements_[WideString(name)].push_back(&element);
}

void NamedElements::Remove(const HtmlElement& element) {
  if (!built_) return;
  for (WideView key : {element.GetId(), element.GetNameAttr()}) {
    const auto found = elements_.find(key);
    if (found == elements_.end()) continue;
    std::erase(found->second, &element);
    if (found->second.empty()) elements_.erase(found);
  }
}

}  // namespace torvi
