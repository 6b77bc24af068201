#pragma once

#include <memory>
#include <span>
#include <vector>

#include "foundation/containers/ref.h"

namespace torvi {

class HtmlElement;
class StyleResolver;
class StyleSheet;

/// The author style sheets of one document, in cascade order, with what the cascade keeps for that document.
class DocumentStyleSheets {
 public:
  DocumentStyleSheets();
  ~DocumentStyleSheets();

  /// Inserts in document order of the owners, imported sheets before the sheet that imports them.
  /// A sheet that the same element owned before is dropped.
  void AddSheet(Ref<StyleSheet> sheet);
  /// Removes the element's sheet and those it imports; true when there was one.
  bool RemoveForElement(const HtmlElement* element);
  StyleSheet* FindForElement(const HtmlElement* element) const;
  std::span<const Ref<StyleSheet>> sheets() const { return sheets_; }

  /// Call it when the media or rel attribute of an owner changed.
  void MarkChanged();

  /// How many following siblings a change of an element can restyle: the longest chain of "+" in any selector in use,
  /// or the largest int when one has "~" or counts siblings.
  int MaxEnabledOrder() const;

  StyleResolver& resolver() { return *resolver_; }

 private:
  std::vector<Ref<StyleSheet>> sheets_;
  std::unique_ptr<StyleResolver> resolver_;
};

}  // namespace torvi
