// A way to find an element again in a tree that was parsed anew from the same markup.
#pragma once

#include <optional>
#include <vector>

#include "document/names/html_names.h"
#include "foundation/strings/wide_string.h"
#include "xml/names/xml_namespace_table.h"

namespace torvi {

class HtmlElement;

/// The path from the document root to an element: at each level its kind and how many like it come before it among
/// the siblings that markup made. Text is found by its run of adjacent texts and an offset into that run.
class ElementLocator {
 public:
  /// The element found, with the offset inside it for text.
  struct Position {
    HtmlElement* element = nullptr;
    int offset = 0;
  };

  ElementLocator() = default;
  /// `offset` counts in the element itself, for text.
  ElementLocator(const HtmlElement& element, int offset = 0);

  bool IsEmpty() const { return steps_.empty(); }
  /// Nothing when the tree has no such element.
  std::optional<Position> Resolve(HtmlElement& root) const;
  /// Whether the locator leads to this element.
  bool Matches(const HtmlElement& element) const;

 private:
  struct ElementLocatorStep {
    NamespaceType ns_type{};
    ElementType type = ElementType::Unknown;
    WideString name;  ///< Only for an element whose name its vocabulary lacks.
    int index = 0;
    int offset = 0;  ///< From the start of the text run, for the last text step.

    bool IsText() const { return type == ElementType::Text; }
    bool Describes(const HtmlElement& element) const;
  };

  static ElementLocatorStep StepFor(const HtmlElement& element, int& offset);

  std::vector<ElementLocatorStep> steps_;
};

}  // namespace torvi
