// The core function library of XPath 1.0.
#include <cmath>
#include <limits>

#include "foundation/unicode/character_class.h"
#include "xml/names/xml_characters.h"
#include "xml/names/xml_names.h"
#include "xslt/xpath/xpath_expressions.h"

namespace torvi {
namespace {

// The constructor takes both the kind and the type flag from this switch, so it has to agree with
// what Evaluate returns for the same id. Ids without a case fall to String, which suits functions
// such as Concat; a new function with another result kind needs its own case here.
XPathValueKind KindOf(XPathCoreFunctionId id) {
  using enum XPathCoreFunctionId;
  switch (id) {
    case Position:
    case Last:
    case Count:
    case Sum:
    case Floor:
    case Ceiling:
    case Round:
    case StringLength:
    case Number: return XPathValueKind::Number;
    case Lang:
    case Not:
    case StartsWith:
    case Contains:
    case Boolean: return XPathValueKind::Boolean;
    case Id: return XPathValueKind::NodeSet;
    default: return XPathValueKind::String;
  }
}

// The default covers NodeSet and any kind without a case, which then gets no Number, Boolean or
// String flag.
XPathExprFlags TypedFlag(XPathValueKind kind) {
  switch (kind) {
    case XPathValueKind::Number: return XPathExprFlag::NumberTyped;
    case XPathValueKind::Boolean: return XPathExprFlag::BooleanTyped;
    case XPathValueKind::String: return XPathExprFlag::StringTyped;
    default: return {XPathExprFlag::NodeSetExpr, XPathExprFlag::LongPath};
  }
}

/// The functions that read the context node when they are given no argument.
bool ReadsContextNodeWithoutArgument(XPathCoreFunctionId id) {
  using enum XPathCoreFunctionId;
  return id == LocalName || id == NamespaceUri || id == Name || id == StringLength || id == NormalizeSpace ||
         id == String || id == Number || id == Lang;
}

// A space is written only when a further character follows it, which collapses runs and drops
// trailing space. Leading space is dropped because pending_space stays false while the result is
// empty: "  a  b " gives "a b".
WideString NormalizedSpace(WideView text) {
  WideString result;
  bool pending_space = false;
  for (char16_t c : text) {
    if (XmlIsSpace(c)) {
      pending_space = !result.empty();
      continue;
    }
    if (pending_space) result += u' ';
    pending_space = false;
    result += c;
  }
  return result;
}

// The first match in `from` decides, so a repeated character there has no effect. A character
// whose place lies beyond the end of `to` is dropped: "abcd" with from "abc" and to "xy" gives
// "xyd", since c sits at 2 and `to` has only places 0 and 1.
WideString Translated(WideView text, WideView from, WideView to) {
  WideString result;
  for (char16_t c : text) {
    const size_t at = from.find(c);
    if (at == WideView::npos) {
      result += c;
    } else if (at < to.size()) {
      result += to[at];
    }
  }
  return result;
}

}  // namespace

XPathCoreFunction::XPathCoreFunction(XPathCoreFunctionId id, WideView name, XPathExprList arguments)
    : id_(id), name_(name), arguments_(std::move(arguments)), kind_(KindOf(id)) {
  flags_ = TypedFlag(kind_);
  // Only the dependency bits pass up from the arguments. Their type flags must not, or a
  // number-valued count() would also claim to be whatever its argument is.
  for (const auto& argument : arguments_) flags_ |= argument->GetFlags() & kXPathDependencies;
  if (id_ == XPathCoreFunctionId::Position) flags_ |= {XPathExprFlag::UsesPosition, XPathExprFlag::NamedFunction};
  if (id_ == XPathCoreFunctionId::Last) flags_ |= {XPathExprFlag::UsesSize, XPathExprFlag::NamedFunction};
  // With no argument, Argument and FirstNode fall back on the context node, so the result changes
  // with it.
  if (arguments_.empty() && ReadsContextNodeWithoutArgument(id_)) flags_ |= XPathExprFlag::UsesContextNode;
  // Even id() of a constant string depends on the context node, because EvaluateId searches the
  // tree that this node belongs to.
  if (id_ == XPathCoreFunctionId::Id) flags_ |= XPathExprFlag::UsesContextNode;
}

// An index past the last argument yields the string value of the context node, or an empty string
// when there is no context node. That is how string(), string-length() and normalize-space() work
// without arguments.
WideString XPathCoreFunction::Argument(const XPathContext& context, size_t index) const {
  if (index < arguments_.size()) return arguments_[index]->EvaluateString(context);
  return context.node ? context.node->GetStringValue() : WideString();
}

// The result points either at the context node or into `holder`, so the caller must keep `holder`
// alive and unchanged while it uses the pointer. Null means an empty node-set or no context node.
const XPathTreeNode* XPathCoreFunction::FirstNode(const XPathContext& context, XPathValue& holder) const {
  if (arguments_.empty()) return context.node;
  holder = arguments_[0]->EvaluateNodeSet(context);
  return holder.nodes().empty() ? nullptr : &holder.nodes().front();
}

XPathValue XPathCoreFunction::Evaluate(const XPathContext& context) const {
  using enum XPathCoreFunctionId;
  XPathValue holder;
  switch (id_) {
    case Position: return XPathValue::Number(context.position);
    case Last: return XPathValue::Number(context.size);
    case Id: return EvaluateId(context);
    case Count: return XPathValue::Number(static_cast<double>(arguments_[0]->EvaluateNodeSet(context).nodes().size()));
    case Sum: {
      // An empty node-set sums to 0, and one node whose text converts to NaN makes the whole sum
      // NaN.
      double sum = 0;
      holder = arguments_[0]->EvaluateNodeSet(context);
      for (const XPathTreeNode& node : holder.nodes()) sum += XPathStringToNumber(node.GetStringValue());
      return XPathValue::Number(sum);
    }
    case LocalName:
    case NamespaceUri:
    case Name: {
      const XPathTreeNode* node = FirstNode(context, holder);
      // An empty node-set gives an empty string rather than an error.
      if (!node) return XPathValue::String({});
      const XmlNameRef name = node->GetExpandedName();
      if (id_ == NamespaceUri) return XPathValue::String(WideString(name.uri));
      // Only elements and attributes answer with their qualified name; for other nodes name()
      // falls through to the local part, just as local-name() does.
      if (id_ == Name && (node->kind == XPathNodeKind::Element || node->kind == XPathNodeKind::Attribute))
        return XPathValue::String(node->GetQualifiedName());
      return XPathValue::String(WideString(name.local_part));
    }
    case Lang: return XPathValue::Boolean(EvaluateLang(context));
    case Not: return XPathValue::Boolean(!arguments_[0]->EvaluateBoolean(context));
    case Floor: return XPathValue::Number(std::floor(arguments_[0]->EvaluateNumber(context)));
    case Ceiling: return XPathValue::Number(std::ceil(arguments_[0]->EvaluateNumber(context)));
    case Round: return XPathValue::Number(XPathRound(arguments_[0]->EvaluateNumber(context)));
    case Concat: {
      WideString text;
      for (const auto& argument : arguments_) text += argument->EvaluateString(context);
      return XPathValue::String(std::move(text));
    }
    case StartsWith:
    case Contains: {
      const WideString text = Argument(context, 0);
      const WideString part = Argument(context, 1);
      // An empty second string is found in any text, so both functions answer true for it.
      return XPathValue::Boolean(id_ == StartsWith ? text.starts_with(part) : text.find(part) != WideString::npos);
    }
    case SubstringBefore:
    case SubstringAfter: {
      const WideString text = Argument(context, 0);
      const WideString part = Argument(context, 1);
      const size_t at = text.find(part);
      // Without this exit `at` would be npos, and substr(0, npos) would return the whole text for
      // substring-before instead of nothing.
      if (at == WideString::npos) return XPathValue::String({});
      // The split is at the first occurrence: for "a=b=c" and "=" the position is 1, giving "a"
      // before and "b=c" after.
      return XPathValue::String(id_ == SubstringBefore ? text.substr(0, at) : text.substr(at + part.size()));
    }
    case Substring: return XPathValue::String(EvaluateSubstring(context));
    case StringLength: return XPathValue::Number(static_cast<double>(Argument(context, 0).size()));
    case NormalizeSpace: return XPathValue::String(NormalizedSpace(Argument(context, 0)));
    case Translate: {
      const WideString from = Argument(context, 1);
      const WideString to = Argument(context, 2);
      return XPathValue::String(Translated(Argument(context, 0), from, to));
    }
    case String: return XPathValue::String(Argument(context, 0));
    case Number:
      // Only the form without an argument goes through a string. An argument is evaluated straight
      // to a number.
      return XPathValue::Number(arguments_.empty() ? XPathStringToNumber(Argument(context, 0))
                                                   : arguments_[0]->EvaluateNumber(context));
    case Boolean: return XPathValue::Boolean(arguments_[0]->EvaluateBoolean(context));
  }
  return {};
}

// A node-set argument contributes the string value of each of its nodes, and any other argument
// its own string. Each of these strings is then split at white space into ids that are looked up
// one by one.
XPathValue XPathCoreFunction::EvaluateId(const XPathContext& context) const {
  if (!context.node) return XPathValue::Nodes(XPathNodeSet());
  const XPathValue argument = arguments_[0]->Evaluate(context);
  std::vector<WideString> sources;
  if (argument.IsNodeSet()) {
    for (const XPathTreeNode& node : argument.nodes()) sources.push_back(node.GetStringValue());
  } else {
    sources.push_back(argument.ToString());
  }
  XmlTreeAccessor& tree = *context.node->tree;
  XPathNodeSet found;
  for (const WideString& source : sources) {
    size_t at = 0;
    while (at < source.size()) {
      while (at < source.size() && XmlIsSpace(source[at])) ++at;
      size_t end = at;
      while (end < source.size() && !XmlIsSpace(source[end])) ++end;
      // An empty token here means that only trailing space was left, as after "b2" in "a1  b2 ".
      if (end == at) break;
      XmlTreeNode element = XmlTreeNode::None;
      // An id that no element has leaves `element` at None and is skipped, whereas a failed lookup
      // raises an error.
      RaiseIfError(tree.GetElementById(element, WideView(source).substr(at, end - at)));
      if (element != XmlTreeNode::None) found.push_back(XPathTreeNode::Of(tree, element));
      at = end;
    }
  }
  // The nodes were gathered in the order of the ids in the text, which need not be their order in
  // the document.
  XPathSortNodes(found);
  return XPathValue::Nodes(std::move(found));
}

// Finds the nearest element, from the context node upwards, that carries xml:lang, and compares
// that one value. An outer xml:lang is not tried when the nearest one does not match.
bool XPathCoreFunction::EvaluateLang(const XPathContext& context) const {
  if (!context.node || context.node->kind == XPathNodeKind::Root) return false;
  const WideString wanted = Argument(context, 0);
  XmlTreeAccessor& tree = *context.node->tree;
  const XmlNameRef lang{kXmlNamespaceUri, u"lang", u"xml"};
  XmlTreeNode element = context.node->handle;
  // For an attribute or namespace node the handle already serves as the starting element; a text
  // node, for example, has to start from its parent.
  if (context.node->kind != XPathNodeKind::Element && !context.node->IsAttributeOrNamespace())
    element = tree.GetParent(element);
  // The filter is state of the shared tree accessor, so it is cleared before use and again after
  // the search, ahead of the returns that follow.
  tree.ResetFilter();
  IgnoreStatus(tree.SetFilterAttribute(lang));
  // The element itself is tested first, because GetNextAncestor looks only above it.
  if (element != XmlTreeNode::None && !tree.MatchesFilter(element)) element = tree.GetNextAncestor(element);
  tree.ResetFilter();
  if (element == XmlTreeNode::None) return false;
  WideString buffer;
  XmlTreeAttribute attribute;
  if (IsError(tree.GetAttribute(element, lang, attribute, buffer))) return false;
  const WideView value = attribute.value;
  // Keeps the loop below from reading past the end of `value`.
  if (value.size() < wanted.size()) return false;
  for (size_t index = 0; index < wanted.size(); ++index)
    if (UnicodeToLower(value[index]) != UnicodeToLower(wanted[index])) return false;
  // The match must end at the end of the value or at a hyphen: "en" accepts "EN" and "en-US", but
  // not "eng", where value[2] is g.
  return value.size() == wanted.size() || value[wanted.size()] == u'-';
}

// Positions count from 1 and are rounded before use. For "12345" with start 1.5 and length 2.6,
// `rounded` is 2 and `first` is 1, the length rounds to 3, and `end` is 3 + 2 - 1 = 4, so the
// result is "234".
WideString XPathCoreFunction::EvaluateSubstring(const XPathContext& context) const {
  const double start = arguments_[1]->EvaluateNumber(context);
  if (std::isnan(start) || start == std::numeric_limits<double>::infinity()) return {};
  std::optional<double> length;
  if (arguments_.size() > 2) {
    length = arguments_[2]->EvaluateNumber(context);
    if (std::isnan(*length)) return {};
    const double last = XPathRound(start) + XPathRound(*length);
    // Written as a negation so that NaN is caught too: a start of minus infinity with an infinite
    // length adds up to NaN, for which `last <= 1` would be false.
    if (!(last > 1)) return {};
  }
  const WideString text = Argument(context, 0);
  const double size = static_cast<double>(text.size());
  double first = 0;
  double rounded = 0;
  if (std::isfinite(start)) {
    rounded = XPathRound(start);
    // Also guarantees first <= size, which std::clamp needs for its bounds below.
    if (rounded > size) return {};
    // A start before the text moves `first` to 0 but leaves `rounded` alone, so the skipped
    // positions still use up length: start 0 and length 3 give end = 3 + 0 - 1 = 2, two
    // characters.
    first = rounded < 1 ? 0 : rounded - 1;
  }
  double end = size;
  // An infinite length keeps `end` at the size of the text.
  if (length && std::isfinite(*length)) end = std::clamp(XPathRound(*length) + rounded - 1, first, size);
  if (end <= first) return {};
  return text.substr(static_cast<size_t>(first), static_cast<size_t>(end - first));
}

}  // namespace torvi
