#pragma once

#include <span>
#include <unordered_map>
#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

class HtmlElement;

/// The elements of a document by id and by name. Most documents are never asked, so it is built at the first search;
/// from then on an element must be removed before its id or name changes, and added again afterwards.
class NamedElements {
 public:
  /// The elements under `root` whose id or name is `text`, in no order.
  std::span<HtmlElement* const> Find(WideView text, const HtmlElement& root);
  void Add(HtmlElement& element);
  void Remove(const HtmlElement& element);

 private:
  bool built_ = false;
  std::unordered_map<WideString, std::vector<HtmlElement*>, WideHash, std::equal_to<>> elements_;
};

}  // namespace torvi
