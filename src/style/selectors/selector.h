#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/strings/wide_string.h"
#include "style/pseudo_element.h"
#include "style/style_sheet.h"
#include "xml/names/xml_namespace_table.h"

namespace torvi {

enum class PseudoClass : uint8_t {
  Link,
  Visited,
  Active,
  Hover,
  Focus,
  NavigationHighlight,
  Lang,
  Root,
  Empty,
  FirstChild,
  LastChild,
  OnlyChild,
  NthChild,
  NthLastChild,
  FirstOfType,
  LastOfType,
  OnlyOfType,
  NthOfType,
  NthLastOfType,
  // The states of form controls, in the order of their flags.
  Default,
  Invalid,
  Valid,
  InRange,
  OutOfRange,
  Required,
  Optional,
  ReadOnly,
  ReadWrite,
  Enabled,
  Disabled,
  Checked,
  Indeterminate,
};

std::optional<PseudoClass> LookUpPseudoClass(WideView name);
std::optional<PseudoElement> LookUpPseudoElement(WideView name);
/// Whether the pseudo-class is written with an "an+b" argument.
bool TakesPosition(PseudoClass pseudo_class);

/// How a compound selector relates to the one on its left. The values are the characters that they are written as.
enum class Combinator : uint8_t { None = 0, Descendant = ' ', Child = '>', NextSibling = '+', LaterSibling = '~' };

/// How an attribute's value is compared. The values are the characters that stand before the "=".
enum class AttributeTest : uint8_t {
  Present = 0,
  Equals = '=',
  HasWord = '~',
  HasLanguage = '|',
  StartsWith = '^',
  EndsWith = '$',
  Contains = '*'
};

/// One test of an element.
struct SimpleSelector {
  enum class Kind : uint8_t { Type, Id, Class, Attribute, PseudoClass };

  /// The parts that few selectors have.
  struct Details {
    /// The namespace that the element or attribute must be in.
    std::optional<CssNamespace> name_space;
    NamespaceType vocabulary = NamespaceType::Other;
    /// What stood before the "|", if there was one.
    std::optional<WideString> written_prefix;
    AttributeTest test = AttributeTest::Present;
    WideString value;
    /// The a and b of "an+b".
    int step = 0;
    int offset = 0;
  };

  Kind kind = Kind::Type;
  PseudoClass pseudo_class = PseudoClass::Link;
  /// It stands inside :not().
  bool negated = false;
  /// Set on the last test of each compound but the leftmost.
  Combinator combinator = Combinator::None;
  /// Empty for the universal selector; the argument of :lang().
  WideString name;
  std::unique_ptr<Details> details;
};

/// A selector without commas. Its compounds are held from right to left, the order in which they are matched, and
/// within each the pseudo-classes come last.
class Selector {
 public:
  Selector(std::vector<SimpleSelector> tests, PseudoElement pseudo_element);

  std::span<const SimpleSelector> tests() const { return tests_; }
  PseudoElement pseudo_element() const { return pseudo_element_; }
  /// A greater number wins the cascade (CSS 2.1 §6.4.3).
  uint32_t specificity() const { return specificity_; }

  /// How many following siblings a change to an element can affect through this selector.
  int SiblingReach() const;
  WideString ToText() const;

 private:
  std::vector<SimpleSelector> tests_;
  uint32_t specificity_ = 0;
  PseudoElement pseudo_element_;
};

}  // namespace torvi
