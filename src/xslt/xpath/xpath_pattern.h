// XSLT match patterns. A pattern made of child and attribute steps is tested on the node itself, walking up through
// parents and ancestors for the steps to its left. One that starts with id() or key(), or whose predicates need the
// context position or size, is selected once per tree instead, and the nodes it selects are kept as an index.
#pragma once

#include <list>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "xslt/xpath/xpath.h"
#include "xslt/xpath/xpath_value.h"

namespace torvi {

/// Runs the expressions of a pattern for its owner, who binds their variables and functions.
class XPathPatternHost {
 public:
  virtual ~XPathPatternHost() = default;
  /// The value with the node as context, position and size 1. Failures are raised.
  virtual XPathValue EvaluateForPattern(const Ref<XPathEvaluation>& evaluation, const XPathTreeNode& context) = 0;
};

/// The nodes that one indexed pattern selects in one tree. Attribute and namespace nodes are recorded by their owner
/// element and expanded name: their nodes are made anew by every walk, so only that identifies them.
class XPathPatternNodeSet {
 public:
  enum class BuildState : uint8_t { New, Filling, Complete };

  void Add(const XPathTreeNode& node);
  bool Contains(const XPathTreeNode& node) const;

  BuildState state() const { return state_; }
  void set_state(BuildState state) { state_ = state; }
  size_t node_count() const { return node_count_; }
  size_t node_capacity() const { return nodes_.size(); }

 private:
  struct ElementEntry {
    XmlTreeNode element = XmlTreeNode::None;
    /// By kind: attribute names, namespace prefixes; each made at its first name.
    std::unique_ptr<std::unordered_set<WideString>> names[2];
  };
  static constexpr size_t kFirstNodeCapacity = 32;
  static constexpr size_t kFirstElementCapacity = 8;

  std::vector<XmlTreeNode> nodes_;
  size_t node_count_ = 0;
  std::vector<ElementEntry> elements_;
  size_t element_count_ = 0;
  BuildState state_ = BuildState::New;
};

/// The indexes of a transformation's indexed patterns, one per pattern and tree, kept until the tree is forgotten.
class XPathPatternIndexCache {
 public:
  /// Null when none is kept. The entries found move to the front of their lists.
  XPathPatternNodeSet* Find(uint64_t pattern, const XmlTreeAccessor& tree);
  XPathPatternNodeSet& FindOrAdd(uint64_t pattern, const XmlTreeAccessor& tree);
  void Clear() { patterns_.clear(); }

 private:
  struct TreeEntry {
    const XmlTreeAccessor* tree;
    std::unique_ptr<XPathPatternNodeSet> set;
  };
  struct PatternEntry {
    uint64_t pattern;
    std::list<TreeEntry> trees;
  };
  std::list<PatternEntry> patterns_;
};

/// How a pattern relates to all nodes of one kind.
enum class XPathPatternFit : uint8_t { Always = 0, Maybe = 1, Never = 2 };

/// One alternative of a pattern, compiled.
class XPathPattern {
 public:
  /// STATUS_ERROR with the message in the request's error text when the text is no pattern.
  static Status Create(std::unique_ptr<XPathPattern>& out, const XPathCompileRequest& request);
  ~XPathPattern();

  /// XSLT 1.0's default priority.
  float GetPriority() const { return priority_; }
  /// Whether the node matches; an indexed pattern first builds its index for the node's tree, unless the cache
  /// holds it. What the host's evaluations raise is raised.
  bool Matches(const XPathTreeNode& node, XPathPatternIndexCache& cache, XPathPatternHost& host) const;
  /// Whether the pattern matches every node that the set admits, some of them, or none: what a dispatcher for the
  /// nodes of one kind, or of one select expression, asks of its template rules.
  XPathPatternFit Classify(const XPathNodeTestSet& set) const;
  /// Whether the pattern is matched by an index rather than by its steps.
  bool IsIndexed() const { return index_ != nullptr; }
  WideView text() const { return text_; }
  /// What the index cache knows the pattern by: unlike its address, never taken by another pattern.
  uint64_t serial() const { return serial_; }

 private:
  enum class Relation : uint8_t { None, Parent, Ancestor };
  struct Step {
    bool attribute_axis = false;
    XPathNodeTest test;
    std::vector<Ref<XPathEvaluation>> predicates;
    /// How this step's node reaches the node of the step to its left, or the root for the first step.
    Relation relation = Relation::None;
  };
  class Parser;

  XPathPattern() = default;
  bool MatchesSteps(size_t index, const XPathTreeNode& node, XPathPatternHost& host) const;
  bool PassesStep(const Step& step, const XPathTreeNode& node, XPathPatternHost& host) const;
  bool MatchesIndex(const XPathTreeNode& node, XPathPatternIndexCache& cache, XPathPatternHost& host) const;

  WideString text_;
  uint64_t serial_ = 0;
  float priority_ = -0.5f;
  /// Left to right.
  std::vector<Step> steps_;
  /// The pattern "/" or an empty text: only a root matches.
  bool root_only_ = false;
  bool never_matches_ = false;
  Ref<XPathEvaluation> index_;
  /// An index that depends on variables is never kept.
  bool index_reads_variables_ = false;
};

}  // namespace torvi
