/*
 * Builds and raises evaluation errors that quote the source, and holds the checks that compiled
 * expressions share. An error's text is written through the evaluation state, when that has a
 * buffer, before RaiseError leaves the evaluation. The rest orders host calls for the maps that
 * let a paused run resume, and decides whether a node passes a step's test.
 */
#include "xslt/xpath/xpath_expr.h"

#include <tuple>

#include "foundation/unicode/character_class.h"

namespace torvi {

WideString XPathEvaluationErrorText(std::string_view message, XPathSourceRange range, WideView source,
                                    XPathValueKind kind) {
  WideString location;
  if (!range.IsKnown()) {
    location = u"unknown location";
  } else if (range.start == range.end) {
    location = FromUtf8("character " + std::to_string(range.start + 1u));
  } else {
    // Offsets count from zero with the end exclusive, so only the start gets one added: 4 and 7
    // print as "characters 5-7".
    location = FromUtf8("characters " + std::to_string(range.start + 1u) + "-" + std::to_string(range.end));
  }
  // A known range may still not fit the source, which is empty by default; the message then goes
  // without the quote.
  if (range.IsKnown() && range.start < source.size() && range.end <= source.size() && range.start <= range.end)
    location += Concat(u", \"", source.substr(range.start, range.end - range.start), u"\"");
  WideString text = FromUtf8(message);
  if (const size_t at = text.find(u"%s"); at != WideString::npos) text.replace(at, 2, XPathKindName(kind));
  return Concat(u"evaluation error (", location, u"): ", text);
}

void XPathRaiseError(const XPathContext& context, std::string_view message, XPathSourceRange range,
                     XPathValueKind kind) {
  WideString* holder = context.state.error_text;
  if (!holder) RaiseError(STATUS_ERROR);
  *holder = XPathEvaluationErrorText(message, range, context.state.source_text, kind);
  RaiseError(STATUS_ERROR);
}

bool XPathEvalState::HostCallKey::operator<(const HostCallKey& other) const {
  const auto fixed = [](const HostCallKey& key) {
    return std::tuple(key.object, key.node.tree, key.node.handle, key.node.kind, key.position, key.size);
  };
  // Attributes of one element share its handle, so ties go on to the names; otherwise one
  // attribute would find another's stored result.
  if (fixed(*this) != fixed(other)) return fixed(*this) < fixed(other);
  return std::tie(node.name.uri, node.name.local_part) < std::tie(other.node.name.uri, other.node.name.local_part);
}

XPathValue XPathValueExpr::EvaluateNodeSet(const XPathContext& context) const {
  XPathValue value = Evaluate(context);
  if (value.IsNodeSet()) return value;
  // A variable or an extension call is typed only by what its host delivered, so the message names that.
  if (Has(XPathExprFlag::EmbedsProducer)) XPathRaiseError(context, "expected node-set, got %s", range(), value.kind());
  XPathRaiseError(context, "expected node-set", range());
}

XPathExprFlags XPathValueExpr::PredicateFlags() const {
  XPathExprFlags flags = GetFlags();
  // An Empty kind may turn out to be a number, so [$n] counts as depending on the position too.
  if (ResultKind() == XPathValueKind::Empty || ResultKind() == XPathValueKind::Number)
    flags |= XPathExprFlag::UsesPosition;
  return flags;
}

namespace {

bool SameLocalPart(WideView a, WideView b, bool case_sensitive) {
  if (case_sensitive || a.size() != b.size()) return a == b;
  for (size_t index = 0; index < a.size(); ++index)
    if (UnicodeToLower(a[index]) != UnicodeToLower(b[index])) return false;
  return true;
}

}  // namespace

bool XPathNodeTest::Accepts(const XPathTreeNode& node) const {
  if (!kinds.IsEmpty() && !kinds.Has(node.kind)) return false;
  if (name) {
    const XmlNameRef actual = node.GetExpandedName();
    // A node in no namespace fails here, even against an empty URI.
    if (name->local_part.empty()) return !actual.uri.empty() && actual.uri == name->uri;
    if (!SameLocalPart(actual.local_part, name->local_part, node.tree->IsCaseSensitive())) return false;
    if (actual.uri != name->uri) return false;
  }
  return !target ||
         (node.kind == XPathNodeKind::ProcessingInstruction && node.tree->GetPITarget(node.handle) == *target);
}

}  // namespace torvi
