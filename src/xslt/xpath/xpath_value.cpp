/*
 * Holds the result of an expression as one of several kinds and converts it to boolean, number or
 * string by XPath's rules. A node-set converts through the string value of its first node, and
 * from there to a number like any other string. That makes the order set up by XPathSortNodes part
 * of the result, not just of its presentation. The free functions below do the text and number
 * work that the conversions share.
 */
#include "xslt/xpath/xpath_value.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/numbers/double_conversion.h"
#include "xml/names/xml_characters.h"

namespace torvi {

// The sort is skipped when the nodes are already in order, and repeated neighbours count as in
// order. Only neighbours are compared when dropping duplicates, so the sort has to come first: A,
// C, A, B becomes A, A, B, C and then A, B, C.
void XPathSortNodes(XPathNodeSet& nodes) {
  const auto before = [](const XPathTreeNode& a, const XPathTreeNode& b) { return a.Precedes(b); };
  if (!std::is_sorted(nodes.begin(), nodes.end(), before)) std::stable_sort(nodes.begin(), nodes.end(), before);
  nodes.erase(std::unique(nodes.begin(), nodes.end(),
                          [](const XPathTreeNode& a, const XPathTreeNode& b) { return a.Equals(b); }),
              nodes.end());
}

XPathValue XPathValue::Number(double number) {
  XPathValue value;
  value.kind_ = XPathValueKind::Number;
  value.number_ = number;
  return value;
}

XPathValue XPathValue::Boolean(bool boolean) {
  XPathValue value;
  value.kind_ = XPathValueKind::Boolean;
  value.boolean_ = boolean;
  return value;
}

XPathValue XPathValue::String(WideString text) {
  XPathValue value;
  value.kind_ = XPathValueKind::String;
  value.string_ = std::make_shared<const WideString>(std::move(text));
  return value;
}

XPathValue XPathValue::Nodes(XPathNodeSet nodes) {
  return Nodes(std::make_shared<const XPathNodeSet>(std::move(nodes)));
}

// A null pointer is accepted and reads as an empty set through nodes().
XPathValue XPathValue::Nodes(std::shared_ptr<const XPathNodeSet> nodes) {
  XPathValue value;
  value.kind_ = XPathValueKind::NodeSet;
  value.nodes_ = std::move(nodes);
  return value;
}

// A value of another kind holds no string and yields a shared empty one. Otherwise the reference
// lives only as long as some copy of the value does.
const WideString& XPathValue::string() const {
  static const WideString kNone;
  return string_ ? *string_ : kNone;
}

const XPathNodeSet& XPathValue::nodes() const {
  static const XPathNodeSet kNone;
  return nodes_ ? *nodes_ : kNone;
}

// A string is true whenever it has characters, so "false" and "0" are both true. Of the numbers
// only NaN and the two zeros are false.
bool XPathValue::ToBoolean() const {
  switch (kind_) {
    case XPathValueKind::NodeSet:
    case XPathValueKind::SingleNode: return !nodes().empty();
    case XPathValueKind::Number: return number_ != 0 && !std::isnan(number_);
    case XPathValueKind::Boolean: return boolean_;
    case XPathValueKind::String: return !string().empty();
    case XPathValueKind::Empty: return false;
  }
  return false;
}

double XPathValue::ToNumber() const {
  switch (kind_) {
    case XPathValueKind::Number: return number_;
    case XPathValueKind::Boolean: return boolean_ ? 1 : 0;
    case XPathValueKind::String: return XPathStringToNumber(string());
    // A node-set goes through its first node's text. An empty set or an empty value gives an empty
    // string, and so NaN rather than 0.
    default: return XPathStringToNumber(ToString());
  }
}

WideString XPathValue::ToString() const {
  switch (kind_) {
    case XPathValueKind::Number: return XPathNumberToString(number_);
    case XPathValueKind::Boolean: return WideString(XPathBooleanText(boolean_));
    case XPathValueKind::String: return string();
    case XPathValueKind::NodeSet:
    // The first element is the first node in document order only because node-sets are kept
    // sorted.
    case XPathValueKind::SingleNode: return nodes().empty() ? WideString() : nodes().front().GetStringValue();
    case XPathValueKind::Empty: return {};
  }
  return {};
}

double XPathStringToNumber(WideView text) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  size_t start = 0;
  while (start < text.size() && XmlIsSpace(text[start])) ++start;
  size_t end = text.size();
  while (end > start && XmlIsSpace(text[end - 1])) --end;
  // A sign, digits with a fraction and an exponent, or the words Infinity and NaN; nothing else may follow.
  const WideView number = text.substr(start, end - start);
  // Without this an empty text could pass the length check below with 0 == 0 and come out as a
  // number.
  if (number.empty()) return kNaN;
  size_t length = 0;
  const double value = UniStrToDouble(number, &length);
  // The whole trimmed text must have been consumed: " 12 " gives 12, while "12px" stops after 2 of
  // 4 characters and gives NaN.
  return length == number.size() ? value : kNaN;
}

// Neither trims nor checks how much was consumed, so the text has to be a well-formed number
// already.
double XPathTextToNumber(WideView text) { return UniStrToDouble(text); }

WideString XPathNumberToString(double number) {
  if (std::isnan(number)) return u"NaN";
  // Negative zero compares equal to 0 as well and so loses its sign.
  if (number == 0) return u"0";
  if (std::isinf(number)) return number < 0 ? u"-Infinity" : u"Infinity";
  // The shortest digits d1 d2 ... with the value 0.d1d2... x 10^point, written out without an exponent.
  const Decimal decimal = DoubleToDecimal(number);
  WideString text;
  if (decimal.negative) text += u'-';
  const int digits = static_cast<int>(decimal.digits.size());
  // No digit stands before the point. 0.00123 has the digits 123 and point -2, so "0." is followed
  // by two zeros and then 123.
  if (decimal.point <= 0) {
    text += u"0.";
    text.append(static_cast<size_t>(-decimal.point), u'0');
    for (char digit : decimal.digits) text += static_cast<char16_t>(digit);
    return text;
  }
  // Runs to the larger of the two counts. 123.45 has five digits and point 3, so the dot goes in
  // before the fourth digit. 1500 has the digits 15 and point 4: two zeros fill up, and no dot
  // appears because the index never reaches 4.
  for (int index = 0; index < std::max(digits, decimal.point); ++index) {
    if (index == decimal.point) text += u'.';
    text += index < digits ? static_cast<char16_t>(decimal.digits[static_cast<size_t>(index)]) : u'0';
  }
  return text;
}

// The length is checked before anything is appended, so a number that does not fit leaves the
// buffer unchanged. The frame turns the raised error into the returned status.
Status XPathAppendFixedNumber(WideString& buffer, double number, int digits) {
  return TrapFrame::Run([&] {
    const NarrowString text = DoubleToFixedText(number, digits);
    if (text.empty() || text.size() > 31) RaiseError(STATUS_ERROR);
    buffer += FromLatin1(text);
  });
}

double XPathRound(double number) {
  if (!std::isfinite(number) || number == 0) return number;
  // The floor below would give +0 here and lose the sign: -0.5 + 0.5 is 0.
  if (number >= -0.5 && number < 0) return -0.0;
  // Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
  return std::floor(number + 0.5);
}

WideView XPathKindName(XPathValueKind kind) {
  switch (kind) {
    case XPathValueKind::Number: return u"number";
    case XPathValueKind::Boolean: return u"boolean";
    case XPathValueKind::String: return u"string";
    // A single node and an empty value are also named node-set.
    default: return u"node-set";
  }
}

}  // namespace torvi
