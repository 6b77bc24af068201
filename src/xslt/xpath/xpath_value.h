// The values of XPath expressions and the conversions between their kinds.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "xslt/xpath/xpath_tree_node.h"

namespace torvi {

enum class XPathValueKind : uint8_t { Empty = 0, SingleNode = 1, NodeSet = 2, Number = 4, Boolean = 5, String = 6 };

/// A node-set: unique nodes in document order.
using XPathNodeSet = std::vector<XPathTreeNode>;

/// Sorts the nodes into document order and drops repeated ones.
void XPathSortNodes(XPathNodeSet& nodes);

/// One value. Strings and node-sets are shared between copies, and never changed once made.
class XPathValue {
 public:
  XPathValue() = default;
  static XPathValue Number(double number);
  static XPathValue Boolean(bool boolean);
  static XPathValue String(WideString text);
  static XPathValue Nodes(XPathNodeSet nodes);
  static XPathValue Nodes(std::shared_ptr<const XPathNodeSet> nodes);

  XPathValueKind kind() const { return kind_; }
  bool IsNodeSet() const { return kind_ == XPathValueKind::NodeSet; }
  /// Empty for a value that is no node-set.
  const XPathNodeSet& nodes() const;
  double number() const { return number_; }
  bool boolean() const { return boolean_; }
  const WideString& string() const;

  bool ToBoolean() const;
  double ToNumber() const;
  WideString ToString() const;

 private:
  XPathValueKind kind_ = XPathValueKind::Empty;
  double number_ = 0;
  bool boolean_ = false;
  /// Shared between copies as node-sets are: a value is copied for every reference to the variable that holds it.
  std::shared_ptr<const WideString> string_;
  std::shared_ptr<const XPathNodeSet> nodes_;
};

/// XML white space around a number is allowed, anything else gives NaN.
double XPathStringToNumber(WideView text);
/// A number literal's text, as the lexer took it.
double XPathTextToNumber(WideView text);
/// Never with an exponent: 1e21 is written out in full and 1e-7 as 0.0000001.
WideString XPathNumberToString(double number);
inline WideView XPathBooleanText(bool value) { return value ? u"true" : u"false"; }
/// Round half up, keeping -0 for -0.5 <= x < 0.
double XPathRound(double number);
/// Appends the number in fixed notation, rounded to `digits` after the point, at most 31 characters.
/// STATUS_ERROR when it cannot be written so.
Status XPathAppendFixedNumber(WideString& buffer, double number, int digits);
/// The name of a kind in messages: "number", "boolean", "string" or "node-set".
WideView XPathKindName(XPathValueKind kind);

}  // namespace torvi
