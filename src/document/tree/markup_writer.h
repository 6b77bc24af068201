// A subtree as markup or as text, for innerHTML, outerHTML and innerText.
#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

class HtmlElement;

enum class MarkupForm {
  Html,  ///< Known names in upper case, no prefixes, and no end tags for empty elements.
  Xml,
  Text,  ///< No tags at all; a BR is a line feed.
};
enum class MarkupExtent { Content, Element };

WideString WriteMarkup(const HtmlElement& element, MarkupForm form, MarkupExtent extent);

}  // namespace torvi
