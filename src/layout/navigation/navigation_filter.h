// Which elements directional navigation stops at.
#pragma once

#include <cstdint>

#include "foundation/containers/flags.h"

namespace torvi {

class DocumentParts;
class HtmlElement;

/// The embedder sees these numbers.
enum class NavigationTarget : uint8_t {
  /// Everything that the user can act on, and images.
  Default = 1,
  Headings = 2,
  Paragraphs = 4,
  FormControls = 8,
  Links = 16,
  Images = 32,
  NonLinks = 64,
};
/// Accepts an element that any of its members stands for.
using NavigationFilter = Flags<NavigationTarget>;

bool FilterAccepts(NavigationFilter filter, DocumentParts& document, const HtmlElement& element);

bool IsHeadingElement(const HtmlElement& element);
/// The element if it is a link, else a link around it in the same block.
HtmlElement* FindInlineLink(DocumentParts& document, const HtmlElement& element);
bool IsFocusableFormControl(DocumentParts& document, const HtmlElement& element);
/// Whether the element itself has a click or mouseover handler.
bool HasOwnActivationHandler(DocumentParts& document, const HtmlElement& element);

}  // namespace torvi
