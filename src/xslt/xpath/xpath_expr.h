// The compiled form of XPath expressions and what their evaluation keeps.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xslt/xpath/xpath_host.h"
#include "xslt/xpath/xpath_lexer.h"

namespace torvi {

/// What XPath operations answer besides the failures.
inline constexpr Status XPATH_DONE = static_cast<Status>(3);
/// A host cannot deliver yet: call again later. Raised through the trap frames like a failure.
inline constexpr Status XPATH_PAUSED = static_cast<Status>(2);

enum class XPathExprFlag : uint32_t {
  UsesSize = 0x1,
  UsesPosition = 0x2,
  NodeSetExpr = 0x8,  ///< Yields a node-set that a path or predicate can continue.
  Constant = 0x10,    ///< Does not depend on the context; may be evaluated while compiling.
  NumberTyped = 0x20,
  BooleanTyped = 0x40,
  StringTyped = 0x80,
  NamedFunction = 0x200,
  EmbedsProducer = 0x400,  ///< A variable or extension call: its kind is known only when evaluated.
  UsesContextNode = 0x800,
  ShortPath = 0x1000,
  LongPath = 0x2000,
};
using XPathExprFlags = Flags<XPathExprFlag>;
/// What a composite expression passes up from its operands.
inline constexpr XPathExprFlags kXPathDependencies{XPathExprFlag::UsesSize, XPathExprFlag::UsesPosition,
                                                   XPathExprFlag::UsesContextNode, XPathExprFlag::ShortPath,
                                                   XPathExprFlag::LongPath};

/// The kinds of room that evaluating a compiled expression keeps for its objects, in the order of their counts.
enum class XPathSlotKind : uint8_t {
  StateWord,
  Value,
  Number,
  StringBuffer,
  Node,
  NodeSet,
  NodeList,
  ValueList,
  StringSet,
  Position,
  VariableState,
  CallState,
};
inline constexpr size_t kXPathSlotKinds = 12;
/// An expression that needs more of any kind than this is compiled but refused when it is to run.
inline constexpr uint32_t kXPathMostSlots = 1024;

/// How much of each kind the objects of one compiled expression keep while it is evaluated.
struct XPathSlotCounts {
  std::array<uint32_t, kXPathSlotKinds> counts{};

  void Reserve(XPathSlotKind kind, uint32_t count = 1) { counts[static_cast<size_t>(kind)] += count; }
  uint32_t Of(XPathSlotKind kind) const { return counts[static_cast<size_t>(kind)]; }
  bool WithinLimit() const {
    return std::all_of(counts.begin(), counts.end(), [](uint32_t count) { return count <= kXPathMostSlots; });
  }
};

/// Everything that changes while a compiled expression is evaluated, so that one expression serves many
/// evaluations. What hosts keep, and the variables fetched in a run, survive a pause.
class XPathEvalState {
 public:
  uintptr_t host_argument = 0;
  /// Where evaluation errors are written; null when no messages are wanted.
  WideString* error_text = nullptr;
  /// What the expression was compiled from, to quote in messages.
  WideView source_text;

  /// Forgets the variables fetched and what hosts delivered and kept, for a new run.
  void Reset() {
    variables.clear();
    if (!host_results.empty()) host_results.clear();
    if (!host_states.empty()) host_states.clear();
  }

  /// One host call: its object and the context it was made in.
  struct HostCallKey {
    const void* object;
    XPathTreeNode node;
    uint32_t position;
    uint32_t size;

    bool operator<(const HostCallKey& other) const;
  };

  /// An evaluation that paused is run again from its start. What the hosts delivered before, and what a host kept
  /// in the call that paused, are found again by the call's object and context, so that no call that finished is
  /// made twice in one run and the paused one goes on where it stopped.
  /// The variables fetched, by binding. An expression names few, so a list searched in order finds them soonest.
  std::vector<std::pair<const XPathVariableBinding*, XPathValue>> variables;
  std::map<HostCallKey, XPathValue> host_results;
  std::map<HostCallKey, std::unique_ptr<XPathHostState>> host_states;
};

struct XPathContext {
  XPathEvalState& state;
  /// Null only for an expression evaluated while compiling.
  const XPathTreeNode* node;
  uint32_t position;
  uint32_t size;
};

/// "evaluation error (LOCATION): MESSAGE", the location being `range` in `source`, with "%s" in the message replaced
/// by the kind's name.
WideString XPathEvaluationErrorText(std::string_view message, XPathSourceRange range, WideView source,
                                    XPathValueKind kind = XPathValueKind::NodeSet);
/// Writes the evaluation error text of the expression being evaluated, and raises STATUS_ERROR.
[[noreturn]] void XPathRaiseError(const XPathContext& context, std::string_view message, XPathSourceRange range,
                                  XPathValueKind kind = XPathValueKind::NodeSet);

/// A compiled expression. It is never changed by evaluation.
class XPathValueExpr {
 public:
  virtual ~XPathValueExpr() = default;

  virtual XPathValue Evaluate(const XPathContext& context) const = 0;
  /// Empty when the kind is known only once evaluated.
  virtual XPathValueKind ResultKind() const = 0;
  virtual XPathExprFlags GetFlags() const = 0;
  /// The name of a called core function.
  virtual std::optional<WideView> FunctionName() const { return std::nullopt; }

  double EvaluateNumber(const XPathContext& context) const { return Evaluate(context).ToNumber(); }
  bool EvaluateBoolean(const XPathContext& context) const { return Evaluate(context).ToBoolean(); }
  WideString EvaluateString(const XPathContext& context) const { return Evaluate(context).ToString(); }
  /// Raises "expected node-set" for any other value; for a variable or an extension call the message names the kind
  /// that it gave.
  XPathValue EvaluateNodeSet(const XPathContext& context) const;

  bool Has(XPathExprFlags flags) const { return GetFlags().Has(flags); }
  /// Whether the expression is known to yield a node-set, or may.
  bool CanYieldNodeSet() const { return Has({XPathExprFlag::NodeSetExpr, XPathExprFlag::EmbedsProducer}); }
  /// The flags as a predicate: a number compares with the position, so it depends on it.
  XPathExprFlags PredicateFlags() const;

  XPathSourceRange range() const { return range_; }
  void set_range(XPathSourceRange range) { range_ = range; }
  /// How many expressions deep the tree below is, this one included: evaluating it recurses that deep.
  int depth() const { return depth_; }
  void set_depth(int depth) { depth_ = depth; }

 private:
  XPathSourceRange range_;
  int depth_ = 1;
};

using XPathExprList = std::vector<std::unique_ptr<XPathValueExpr>>;

/// The axes, by the numbers that steps carry.
enum class XPathAxis : uint8_t {
  Ancestor = 0,
  AncestorOrSelf = 1,
  Attribute = 2,
  Child = 3,
  Descendant = 4,
  DescendantOrSelf = 5,
  Following = 6,
  FollowingSibling = 7,
  Namespace = 8,
  Parent = 9,
  Preceding = 10,
  PrecedingSibling = 11,
  Self = 12,
};

/// The node test of a step.
struct XPathNodeTest {
  /// The kinds that pass; empty for node().
  XPathNodeKinds kinds;
  /// A name test: with an empty local part, any name in the namespace.
  std::optional<XmlExpandedName> name;
  std::optional<WideString> target;

  bool Accepts(const XPathTreeNode& node) const;
};

struct XPathStep {
  XPathAxis axis = XPathAxis::Child;
  XPathNodeTest test;
  XPathExprList predicates;
  /// What the tree remembers of the name test.
  mutable XmlTreeNameCache name_cache;
};

}  // namespace torvi
