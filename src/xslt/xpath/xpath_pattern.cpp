/*
 * Compiles the text of one pattern and answers whether a node matches it. Parsing gives either a
 * chain of steps, matched from the node leftwards through its parents, or, where steps can't
 * decide, a whole selection run from the root of the node's tree. The nodes of such a selection go
 * into a hash set that the cache keeps for each pair of pattern and tree, so later matches are
 * lookups; a selection that reads variables is run again for each match instead. Classification
 * compares a pattern's last step with a set of node tests, without any node at hand.
 */
#include "xslt/xpath/xpath_pattern.h"

#include <algorithm>

namespace torvi {

namespace {

/// Deeper patterns are matched by an index: matching by steps recurses once a step.
constexpr size_t kMaxSteps = 256;

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Every code unit from 0x80 up counts as a name character, surrogate halves included, so names are
// scanned unit by unit without decoding. The colon is left out on purpose: TakeName decides
// whether it joins a prefix to a name or begins "::".
bool IsNameStart(char16_t c) { return c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x80; }

bool IsNameChar(char16_t c) { return IsNameStart(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9'); }

/// The open-addressing probe sequence of the index tables: the hash of a handle is the handle without its two low
/// bits, and each further probe mixes in what is left of it.
class Probe {
 public:
  // The capacity must be a power of two, since the mask is the capacity less one. Key 0x40 in 16
  // slots hashes to 16 and probes slot 0; the next hash is 5 * 16 + 16 + 1 = 97, slot 1, and the
  // one after is 5 * 97 + 1 = 486, slot 6.
  Probe(uintptr_t key, size_t capacity) : hash_(key >> 2), perturbation_(hash_), mask_(capacity - 1) {}
  size_t index() const { return static_cast<size_t>(hash_ & mask_); }
  void Next() {
    hash_ = 5 * hash_ + perturbation_ + 1;
    // Once this has shifted down to zero, the step 5 * hash + 1 visits every slot of a
    // power-of-two table in turn, so a search ends as long as one slot is empty.
    perturbation_ >>= 5;
  }

 private:
  uintptr_t hash_;
  uintptr_t perturbation_;
  uintptr_t mask_;
};

uintptr_t KeyOf(XmlTreeNode node) { return static_cast<uintptr_t>(node); }

/// The slot of the key, or the empty slot where it would go.
template <class Entry, class KeyFn>
size_t FindSlot(const std::vector<Entry>& table, XmlTreeNode key, KeyFn key_of) {
  // The table must have slots, at least one of them empty: with a size of zero the mask would be
  // all ones and the index out of range. Callers therefore test for an empty table or call Reserve
  // first. None marks a free slot and so can't be stored as a key.
  for (Probe probe(KeyOf(key), table.size());; probe.Next()) {
    const XmlTreeNode there = key_of(table[probe.index()]);
    if (there == key || there == XmlTreeNode::None) return probe.index();
  }
}

/// Makes room for one more key: a table is kept at most half full, and doubles before it would pass that.
template <class Entry, class KeyFn>
void Reserve(std::vector<Entry>& table, size_t count, size_t first_capacity, KeyFn key_of) {
  if (table.empty()) {
    // Relies on a value-initialized entry having None as its key, which is what marks the slot as
    // free.
    table.resize(first_capacity);
    return;
  }
  // The count is the one before the new key. With 16 slots, a count of 7 stays and becomes 8,
  // exactly half; a count of 8 doubles the table to 32 first.
  if (count * 2 < table.size()) return;
  std::vector<Entry> old = std::exchange(table, std::vector<Entry>(table.size() * 2));
  for (Entry& entry : old) {
    if (key_of(entry) == XmlTreeNode::None) continue;
    // A slot depends on the mask, so each entry must be placed anew in the larger table; copying
    // by position would lose keys. Slot references taken before a call to Reserve are no longer
    // good after it.
    table[FindSlot(table, key_of(entry), key_of)] = std::move(entry);
  }
}

WideString NameKey(const XmlNameRef& name) {
  WideString key(name.uri);
  // The separator can't occur in an XML name or namespace URI, so "ab" with "c" and "a" with "bc"
  // give different keys.
  key += u'\x01';
  key += name.local_part;
  return key;
}

// Gives an invalid node above the top of the tree, which is what ends the climb in MatchesSteps.
// An attribute or namespace node carries the handle of its element, so that handle is already the
// parent. For other nodes the tree's filter is cleared first, as one left by an earlier walk could
// hide the parent.
XPathTreeNode ParentOf(const XPathTreeNode& node) {
  if (node.IsAttributeOrNamespace()) return XPathTreeNode::Of(*node.tree, node.handle);
  node.tree->ResetFilter();
  const XmlTreeNode parent = node.tree->GetParent(node.handle);
  if (parent == XmlTreeNode::None) return {};
  return XPathTreeNode::Of(*node.tree, parent);
}

constexpr XPathNodeKinds kChildKinds{XPathNodeKind::Element, XPathNodeKind::Text, XPathNodeKind::ProcessingInstruction,
                                     XPathNodeKind::Comment};

}  // namespace

// The index of one tree.

void XPathPatternNodeSet::Add(const XPathTreeNode& node) {
  // Attributes and namespace nodes share their element's handle, so the handle alone can't
  // identify them. They are stored as names under the element, apart from the plain handles in
  // nodes_.
  if (node.IsAttributeOrNamespace()) {
    const auto key_of = [](const ElementEntry& entry) { return entry.element; };
    // Room is made only for an element that is not yet in the table. The slot is looked up again
    // afterwards because growing moves the entries.
    if (elements_.empty() || elements_[FindSlot(elements_, node.handle, key_of)].element != node.handle)
      Reserve(elements_, element_count_, kFirstElementCapacity, key_of);
    ElementEntry& entry = elements_[FindSlot(elements_, node.handle, key_of)];
    if (entry.element == XmlTreeNode::None) {
      entry.element = node.handle;
      ++element_count_;
    }
    // Attribute names and namespace names have separate sets, so an attribute and a namespace node
    // with equal names on one element stay distinct. Each set is made at its first name.
    auto& names = entry.names[node.kind == XPathNodeKind::Attribute ? 0 : 1];
    if (!names) names = std::make_unique<std::unordered_set<WideString>>();
    names->insert(NameKey(node.GetExpandedName()));
    return;
  }
  // Checked before Reserve, so that adding a node twice neither counts twice nor grows the table.
  if (Contains(node)) return;
  const auto key_of = [](XmlTreeNode handle) { return handle; };
  Reserve(nodes_, node_count_, kFirstNodeCapacity, key_of);
  XmlTreeNode& slot = nodes_[FindSlot(nodes_, node.handle, key_of)];
  if (slot != XmlTreeNode::None) return;
  slot = node.handle;
  ++node_count_;
}

bool XPathPatternNodeSet::Contains(const XPathTreeNode& node) const {
  if (node.IsAttributeOrNamespace()) {
    if (elements_.empty()) return false;
    const ElementEntry& entry =
        elements_[FindSlot(elements_, node.handle, [](const ElementEntry& entry) { return entry.element; })];
    if (entry.element == XmlTreeNode::None) return false;
    const auto& names = entry.names[node.kind == XPathNodeKind::Attribute ? 0 : 1];
    return names && names->contains(NameKey(node.GetExpandedName()));
  }
  if (nodes_.empty()) return false;
  // FindSlot stops at the handle or at a free slot, so comparing the slot with the handle tells
  // the two apart.
  return nodes_[FindSlot(nodes_, node.handle, [](XmlTreeNode handle) { return handle; })] == node.handle;
}

// The cache.

XPathPatternNodeSet* XPathPatternIndexCache::Find(uint64_t pattern, const XmlTreeAccessor& tree) {
  // Both lists are kept with the latest use in front, so a pattern tried on many nodes of one tree
  // is found at the first entry of each. Splicing relinks list nodes without moving the sets, and
  // pointers to them stay good.
  const auto matcher = std::ranges::find(patterns_, pattern, &PatternEntry::pattern);
  if (matcher == patterns_.end()) return nullptr;
  patterns_.splice(patterns_.begin(), patterns_, matcher);
  auto& trees = patterns_.front().trees;
  const auto found = std::ranges::find(trees, &tree, &TreeEntry::tree);
  if (found == trees.end()) return nullptr;
  trees.splice(trees.begin(), trees, found);
  return trees.front().set.get();
}

XPathPatternNodeSet& XPathPatternIndexCache::FindOrAdd(uint64_t pattern, const XmlTreeAccessor& tree) {
  if (XPathPatternNodeSet* set = Find(pattern, tree)) return *set;
  // Find has moved the pattern's entry to the front even when it had no set for this tree, so
  // looking at the front entry is enough to know whether the pattern is there.
  if (patterns_.empty() || patterns_.front().pattern != pattern) patterns_.push_front({pattern, {}});
  auto& trees = patterns_.front().trees;
  trees.push_front({&tree, std::make_unique<XPathPatternNodeSet>()});
  return *trees.front().set;
}

// Compiling.

/// Reads one alternative: a chain of child and attribute steps, or id() or key() and such a chain. One whose
/// predicates need the position or size of the candidate among its siblings is left to the index.
class XPathPattern::Parser {
 public:
  Parser(XPathPattern& pattern, const XPathCompileRequest& request) : pattern_(pattern), request_(request) {}

  /// STATUS_OK, STATUS_ERROR for a compile error, or XPATH_PAUSED to say that the text wants an index.
  Status Run() {
    // Token readers skip the space after what they take, so after this first skip the position is
    // at a token or at the end whenever a new one is read.
    Skip();
    if (AtEnd()) {
      pattern_.root_only_ = true;
      return STATUS_OK;
    }
    // Also sets wants_index_ when the text starts with id( or key(, so it must run before that
    // flag is read.
    if (StartsWithFunction()) return STATUS_ERROR;
    bool anchored = false;
    bool descendant = false;
    if (wants_index_) {
      // id() or key() selects from the root; the steps after it are read only to check them.
      TakeName();
      Take(u"(");
      if (!SkipArguments()) return Refuse(u"expected ')', got");
      if (AtEnd()) return STATUS_OK;
      // "//" has to be tried before "/", since Take compares only a prefix and "/" would also
      // match the first half of "//".
      if (Take(u"//")) {
        descendant = true;
      } else if (!Take(u"/")) {
        return Refuse(u"expected '/' or '//', got");
      }
      if (AtEnd()) return EndsEarly();
    } else if (Take(u"//")) {
      descendant = true;
    } else if (Take(u"/")) {
      anchored = true;
    }
    // Done before the test for a lone "/", which thus gets priority 0.5 as well.
    if (anchored || descendant) Raise(0.5f);
    if (descendant && AtEnd()) return EndsEarly();
    if (anchored && AtEnd()) {
      pattern_.root_only_ = true;
      return STATUS_OK;
    }
    // A relation belongs to the step on its right: in "a/b//c", a has None, b has Parent and c has
    // Ancestor. On the first step, Parent or Ancestor stands for a leading "/" or "//" and leads
    // to the root.
    Relation relation = anchored ? Relation::Parent : descendant ? Relation::Ancestor : Relation::None;
    while (true) {
      // The 257th step gives up the chain for the index, which bounds the recursion of
      // MatchesSteps at 256 levels.
      if (pattern_.steps_.size() >= kMaxSteps) return XPATH_PAUSED;
      Step step;
      step.relation = relation;
      if (const Status status = ReadStep(step); status != STATUS_OK) return status;
      const bool last = AtEnd();
      // Parsing goes on all the same, so that an error in a later step is still reported.
      if (step.attribute_axis && !last) pattern_.never_matches_ = true;  // Attributes have no children.
      pattern_.steps_.push_back(std::move(step));
      if (last) break;
      if (Take(u"//")) {
        relation = Relation::Ancestor;
      } else if (Take(u"/")) {
        relation = Relation::Parent;
      } else {
        return Refuse(u"unexpected token");
      }
      Raise(0.5f);
    }
    // Only a lone step without a leading slash or predicate takes the priority of its node test:
    // "*" and "text()" give -0.5, "p:*" gives -0.25, "item" gives 0. Every other chain has been
    // through Raise, so "a/b" and "item[@x]" have at least 0.5.
    if (pattern_.steps_.size() == 1 && relation_free_ && !has_predicate_) pattern_.priority_ = single_step_priority_;
    return STATUS_OK;
  }

 private:
  Status ReadStep(Step& step) {
    if (Take(u"@")) {
      step.attribute_axis = true;
    } else if (const auto axis = PeekAxis()) {
      if (*axis == u"attribute") {
        step.attribute_axis = true;
      } else if (*axis != u"child") {
        return Refuse(u"expected node test, got");
      }
      // PeekAxis has not moved the position. The name and the "::" are taken one by one because
      // space may stand between them.
      Take(*axis);
      Take(u"::");
    }
    if (const Status status = ReadNodeTest(step); status != STATUS_OK) return status;
    while (Take(u"[")) {
      has_predicate_ = true;
      Raise(0.5f);
      const size_t start = at_;
      // Stops on the "]" itself, so the text between the brackets can be cut out before moving on.
      if (!SkipPredicate()) return Refuse(u"expected ']', got");
      const WideView predicate = text().substr(start, at_ - start);
      ++at_;  // The "]".
      Skip();
      Ref<XPathEvaluation> evaluation;
      // The copy keeps the caller's namespaces and error text while the text is narrowed to the
      // predicate alone.
      XPathCompileRequest request = request_;
      request.text = predicate;
      if (IsError(XPathEvaluation::Create(evaluation, request))) return STATUS_ERROR;
      // The position and size of a candidate are those among its siblings, which only a selection knows.
      if (evaluation->expression().PredicateFlags().Has({XPathExprFlag::UsesPosition, XPathExprFlag::UsesSize}))
        return XPATH_PAUSED;
      step.predicates.push_back(std::move(evaluation));
    }
    return STATUS_OK;
  }

  Status ReadNodeTest(Step& step) {
    const XPathNodeKinds principal =
        step.attribute_axis ? XPathNodeKinds{XPathNodeKind::Attribute} : XPathNodeKinds{XPathNodeKind::Element};
    if (Take(u"*")) {
      step.test.kinds = principal;
      return STATUS_OK;
    }
    const size_t start = at_;
    const WideView name = TakeName();
    if (name.empty()) return Refuse(u"expected node test or name test, got");
    if (Take(u"(")) {
      if (name == u"node") {
        // On the child axis node() leaves out the root, which is no one's child, and attributes,
        // which are reached only by their own axis.
        step.test.kinds = step.attribute_axis ? principal : kChildKinds;
      } else if (name == u"text" || name == u"comment") {
        if (step.attribute_axis) pattern_.never_matches_ = true;
        step.test.kinds = name == u"text" ? XPathNodeKind::Text : XPathNodeKind::Comment;
      } else if (name == u"processing-instruction") {
        if (step.attribute_axis) pattern_.never_matches_ = true;
        step.test.kinds = XPathNodeKind::ProcessingInstruction;
        if (const auto target = TakeLiteral()) {
          step.test.target = WideString(*target);
          single_step_priority_ = 0;
        }
      } else {
        // Goes back to the name, so that the error shows it and not what follows the parenthesis.
        at_ = start;
        return Refuse(u"expected node test or name test, got");
      }
      return Take(u")") ? STATUS_OK : Refuse(u"expected ')', got");
    }
    step.test.kinds = principal;
    const size_t colon = name.find(u':');
    if (colon == WideView::npos) {
      // A name without a prefix is in no namespace; a default namespace declaration isn't looked
      // up for it.
      step.test.name = XmlExpandedName{{}, WideString(name)};
      single_step_priority_ = 0;
      return STATUS_OK;
    }
    const WideView prefix = name.substr(0, colon);
    const std::optional<WideView> uri =
        request_.expression ? request_.expression->LookupNamespace(prefix) : std::nullopt;
    if (!uri || uri->empty()) {
      if (request_.error_text) *request_.error_text = u"undeclared prefix " + WideString(prefix);
      return STATUS_ERROR;
    }
    const WideView local = name.substr(colon + 1);
    // An empty local part stands for any name in the namespace, and CompareTests reads it the same
    // way.
    step.test.name = XmlExpandedName{WideString(*uri), local == u"*" ? WideString() : WideString(local)};
    single_step_priority_ = local == u"*" ? -0.25f : 0;
    return STATUS_OK;
  }

  /// id() and key() select; any other function has no place in a pattern.
  bool StartsWithFunction() {
    const size_t start = at_;
    const WideView name = TakeName();
    size_t end = at_;
    // The name was only looked at; the position goes back so that Run can read the same text as a
    // step or as the call.
    at_ = start;
    if (name.empty() || end >= text().size() || text()[end] != u'(') return false;
    if (name == u"id" || name == u"key") {
      wants_index_ = true;
      return false;
    }
    if (name == u"node" || name == u"text" || name == u"comment" || name == u"processing-instruction") return false;
    if (request_.error_text) *request_.error_text = u"invalid function called in pattern: '" + WideString(name) + u"'";
    return true;
  }

 public:
  bool wants_index() const { return wants_index_; }

 private:
  std::optional<WideView> PeekAxis() const {
    size_t end = at_;
    while (end < text().size() && IsNameChar(text()[end])) ++end;
    size_t after = end;
    while (after < text().size() && IsSpace(text()[after])) ++after;
    // Accepts space before the "::", so "child ::a" is seen as an axis, while "p:a" is not.
    if (end == at_ || text().substr(after, 2) != u"::") return std::nullopt;
    return text().substr(at_, end - at_);
  }

  Status EndsEarly() {
    if (request_.error_text) *request_.error_text = u"unexpected end of pattern";
    return STATUS_ERROR;
  }

  /// A parse error at the token that begins at the current position.
  Status Refuse(WideView message) {
    size_t end = at_;
    while (end < text().size() && IsNameChar(text()[end])) ++end;
    // A token is a run of name characters or else one single character. At the end of the text it
    // is empty, and the message ends in ''.
    if (end == at_ && end < text().size()) ++end;
    if (request_.error_text)
      *request_.error_text = WideString(message) + u" '" + WideString(text().substr(at_, end - at_)) + u"'";
    return STATUS_ERROR;
  }

  /// A QName, "prefix:*" or an NCName; empty when none is there.
  WideView TakeName() {
    if (at_ >= text().size() || !IsNameStart(text()[at_])) return {};
    size_t end = at_;
    while (end < text().size() && IsNameChar(text()[end])) ++end;
    // Two colons in a row belong to an axis, so "child::a" gives "child" here, while "p:a" and
    // "p:*" are taken whole.
    if (end + 1 < text().size() && text()[end] == u':' && text()[end + 1] != u':') {
      if (text()[end + 1] == u'*') {
        end += 2;
      } else if (IsNameStart(text()[end + 1])) {
        for (++end; end < text().size() && IsNameChar(text()[end]);) ++end;
      }
    }
    const WideView name = text().substr(at_, end - at_);
    at_ = end;
    Skip();
    return name;
  }

  std::optional<WideView> TakeLiteral() {
    if (at_ >= text().size() || (text()[at_] != u'"' && text()[at_] != u'\'')) return std::nullopt;
    const size_t close = text().find(text()[at_], at_ + 1);
    if (close == WideView::npos) return std::nullopt;
    const WideView literal = text().substr(at_ + 1, close - at_ - 1);
    at_ = close + 1;
    Skip();
    return literal;
  }

  /// Moves past the ")" that closes the arguments begun before; false when the text ends first.
  bool SkipArguments() {
    for (; at_ < text().size(); ++at_) {
      const char16_t c = text()[at_];
      if (c == u'"' || c == u'\'') {
        const size_t close = text().find(c, at_ + 1);
        if (close == WideView::npos) return false;
        // A ")" within quotes doesn't close the call, as in key('k', ')').
        at_ = close;
      } else if (c == u')') {
        ++at_;
        Skip();
        return true;
      }
    }
    return false;
  }

  /// Moves to the "]" that closes the predicate begun before; false when the text ends first.
  bool SkipPredicate() {
    int depth = 0;
    for (; at_ < text().size(); ++at_) {
      const char16_t c = text()[at_];
      if (c == u'"' || c == u'\'') {
        const size_t close = text().find(c, at_ + 1);
        if (close == WideView::npos) return false;
        at_ = close;
      } else if (c == u'[') {
        ++depth;
      } else if (c == u']') {
        // In "b[1] = ']']" the inner "[" raises the depth to 1, the next "]" brings it back to 0,
        // the quoted one is jumped over, and the last finds 0 and ends the predicate.
        if (depth-- == 0) return true;
      }
    }
    return false;
  }

  bool Take(WideView token) {
    if (text().substr(at_, token.size()) != token) return false;
    at_ += token.size();
    Skip();
    return true;
  }
  void Skip() {
    while (at_ < text().size() && IsSpace(text()[at_])) ++at_;
  }
  bool AtEnd() const { return at_ >= text().size(); }
  void Raise(float priority) {
    // Keeps Run from replacing the raised priority with that of the single step.
    relation_free_ = false;
    pattern_.priority_ = std::max(pattern_.priority_, priority);
  }
  WideView text() const { return pattern_.text_; }

  XPathPattern& pattern_;
  const XPathCompileRequest& request_;
  size_t at_ = 0;
  bool relation_free_ = true;
  bool has_predicate_ = false;
  bool wants_index_ = false;
  float single_step_priority_ = -0.5f;
};

Status XPathPattern::Create(std::unique_ptr<XPathPattern>& out, const XPathCompileRequest& request) {
  static uint64_t last_serial = 0;
  std::unique_ptr<XPathPattern> pattern(new XPathPattern);
  // The cache knows patterns by this number, which a later pattern doesn't share even if it is
  // allocated at the same address.
  pattern->serial_ = ++last_serial;
  pattern->text_ = WideString(request.text);
  Parser parser(*pattern, request);
  const Status status = parser.Run();
  if (IsError(status)) return status;
  // XPATH_PAUSED is no error: the steps couldn't express the pattern, but the same text may still
  // compile as a selection.
  if (status == XPATH_PAUSED || parser.wants_index()) {
    // Selected from the root of each tree: the text itself when it is absolute or starts with id() or key(), else
    // the text after "//".
    WideView trimmed = pattern->text_;
    while (!trimmed.empty() && IsSpace(trimmed.front())) trimmed.remove_prefix(1);
    // "item[1]" becomes "//item[1]", which selects from any depth, as a relative pattern matches
    // at any depth. "/a/b[1]" and "id('x')/a" already start at the root or by a lookup and stay as
    // they are.
    WideString select =
        trimmed.starts_with(u"/") || parser.wants_index() ? WideString(trimmed) : u"//" + WideString(trimmed);
    // What the parser left behind may cover only part of the text, so it is dropped and the index
    // alone decides. Classify looks at never_matches_ before index_, so that flag must be cleared
    // too.
    pattern->steps_.clear();
    pattern->root_only_ = false;
    pattern->never_matches_ = false;
    pattern->priority_ = 0.5f;
    XPathCompileRequest select_request = request;
    select_request.text = select;
    if (const Status compiled = XPathEvaluation::Create(pattern->index_, select_request); IsError(compiled))
      return compiled;
    pattern->index_reads_variables_ = !pattern->index_->bindings().empty();
  }
  out = std::move(pattern);
  return STATUS_OK;
}

XPathPattern::~XPathPattern() = default;

// Matching.

bool XPathPattern::Matches(const XPathTreeNode& node, XPathPatternIndexCache& cache, XPathPatternHost& host) const {
  if (index_) return MatchesIndex(node, cache, host);
  if (root_only_) return node.kind == XPathNodeKind::Root;
  if (never_matches_ || node.kind == XPathNodeKind::Namespace || steps_.empty()) return false;
  // Looking at the last step is enough: an attribute step further left has already set
  // never_matches_.
  if (steps_.back().attribute_axis != (node.kind == XPathNodeKind::Attribute)) return false;
  return MatchesSteps(steps_.size() - 1, node, host);
}

bool XPathPattern::PassesStep(const Step& step, const XPathTreeNode& node, XPathPatternHost& host) const {
  // The node test comes first, so predicates are evaluated only for nodes of the right kind and
  // name, and the first one that is false ends the work.
  if (!step.test.Accepts(node)) return false;
  return std::ranges::all_of(step.predicates, [&](const Ref<XPathEvaluation>& predicate) {
    return host.EvaluateForPattern(predicate, node).ToBoolean();
  });
}

/// The step's own node is `node`; the steps to its left are reached by its relation.
bool XPathPattern::MatchesSteps(size_t index, const XPathTreeNode& node, XPathPatternHost& host) const {
  const Step& step = steps_[index];
  if (!PassesStep(step, node, host)) return false;
  const auto matches_left = [&](const XPathTreeNode& candidate) {
    // Left of the first step there is only a leading "/" or "//", and what that must reach is the
    // root.
    return index == 0 ? candidate.kind == XPathNodeKind::Root : MatchesSteps(index - 1, candidate, host);
  };
  switch (step.relation) {
    case Relation::None: return true;
    case Relation::Parent: {
      const XPathTreeNode parent = ParentOf(node);
      return parent.IsValid() && matches_left(parent);
    }
    case Relation::Ancestor:
      // Every ancestor has to be tried, not just the nearest that fits. For "x/a//b" on a b inside
      // x/a/c/a, the inner a fails because its parent is c, and the climb goes on to the outer a,
      // whose parent is x.
      for (XPathTreeNode ancestor = ParentOf(node); ancestor.IsValid(); ancestor = ParentOf(ancestor)) {
        if (matches_left(ancestor)) return true;
      }
      return false;
  }
  return false;
}

bool XPathPattern::MatchesIndex(const XPathTreeNode& node, XPathPatternIndexCache& cache,
                                XPathPatternHost& host) const {
  const XPathTreeNode root = XPathTreeNode::Of(*node.tree, node.tree->GetRoot());
  if (index_reads_variables_) {
    // What the selection gives may change with the variables, so it is made anew.
    const XPathValue selected = host.EvaluateForPattern(index_, root);
    // Compares node by node, since a set built for one match would be of no use to the next.
    return std::ranges::any_of(selected.nodes(), [&](const XPathTreeNode& each) { return each.Equals(node); });
  }
  XPathPatternNodeSet& set = cache.FindOrAdd(serial_, *node.tree);
  if (set.state() != XPathPatternNodeSet::BuildState::Complete) {
    // A selection that failed part of the way is made again from the start; nodes are only ever added once.
    set.set_state(XPathPatternNodeSet::BuildState::Filling);
    const XPathValue selected = host.EvaluateForPattern(index_, root);
    for (const XPathTreeNode& each : selected.nodes()) set.Add(each);
    // Set only after the last node is in, so a selection that is cut short by an error can't pass
    // for a full one.
    set.set_state(XPathPatternNodeSet::BuildState::Complete);
  }
  return set.Contains(node);
}

namespace {

constexpr XPathNodeKinds kElementLikeKinds{XPathNodeKind::Root,    XPathNodeKind::Element,
                                           XPathNodeKind::Text,    XPathNodeKind::ProcessingInstruction,
                                           XPathNodeKind::Comment, XPathNodeKind::Doctype};

bool EqualIgnoringCase(WideView a, WideView b) {
  const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

/// Whether every node that passes `admitted` passes `pattern` (Always), none does (Never), or it depends.
XPathPatternFit CompareTests(const XPathNodeTest& admitted, const XPathNodeTest& pattern) {
  // An empty set of kinds means that the test doesn't restrict the kind, so it is widened here.
  // Attributes and namespace nodes are masked out, as Classify judges them by separate flags.
  const XPathNodeKinds given = admitted.kinds.IsEmpty() ? kElementLikeKinds : admitted.kinds & kElementLikeKinds;
  const XPathNodeKinds wanted = pattern.kinds.IsEmpty() ? kElementLikeKinds : pattern.kinds;
  if (!given.Has(wanted)) return XPathPatternFit::Never;
  // Sharing one kind is enough to rule out Never, but Always needs every admitted kind to be
  // wanted. Against the pattern "a", an admitted "a" gives Always, an admitted "*" gives Maybe and
  // an admitted "b" gives Never.
  bool covers = wanted.HasAll(given);
  if (pattern.name) {
    if (!admitted.name) {
      covers = false;
    } else {
      if (admitted.name->uri != pattern.name->uri) return XPathPatternFit::Never;
      if (!pattern.name->local_part.empty()) {
        if (admitted.name->local_part.empty()) {
          covers = false;
        } else if (!EqualIgnoringCase(admitted.name->local_part, pattern.name->local_part)) {
          return XPathPatternFit::Never;
        } else if (admitted.name->local_part != pattern.name->local_part) {
          // An admitted "Item" against the pattern "item" can match in some trees only, so the
          // answer is Maybe.
          covers = false;  // The same name in a tree that ignores case.
        }
      }
    }
  }
  if (pattern.target) {
    if (!admitted.target) {
      covers = false;
    } else if (*admitted.target != *pattern.target) {
      return XPathPatternFit::Never;
    }
  }
  return covers ? XPathPatternFit::Always : XPathPatternFit::Maybe;
}

}  // namespace

// Always and Never must hold for every node the set admits; whatever can't be settled from the
// tests alone is Maybe.
XPathPatternFit XPathPattern::Classify(const XPathNodeTestSet& set) const {
  if (never_matches_) return XPathPatternFit::Never;
  if (index_ || (steps_.empty() && !root_only_)) return XPathPatternFit::Maybe;
  // What the pattern asks of the node itself: its last step's test, and whether anything else is asked.
  XPathNodeTest own;
  bool attribute_axis = false;
  bool more = false;
  if (root_only_) {
    own.kinds = XPathNodeKind::Root;
  } else {
    const Step& last = steps_.back();
    own = last.test;
    attribute_axis = last.attribute_axis;
    // A node() step matches no root: only the nodes that have a parent.
    if (own.kinds.IsEmpty() && !attribute_axis) own.kinds = kChildKinds;
    // Conditions that the node tests can't prove: steps to the left, a leading slash, predicates.
    // The set says only whether it admits attributes, not which names, so "@id" counts here while
    // "@*" doesn't.
    more = steps_.size() > 1 || last.relation != Relation::None || !last.predicates.empty() ||
           (attribute_axis && (last.test.name || last.test.target));
  }
  const bool own_records = !own.kinds.IsEmpty() || own.name || own.target;
  bool all_covered = false;
  bool some_possible = false;
  if (!set.IsElementLike()) {
    // With no such nodes admitted there is none that could fail, so attributes and namespaces
    // decide.
    all_covered = true;
  } else if (!attribute_axis) {
    if (!own_records) {
      all_covered = some_possible = true;
    } else if (set.tests().empty()) {
      // No tests means that any of these nodes may come, so a match is possible but not certain.
      some_possible = true;
    } else {
      all_covered = true;
      for (const XPathNodeTest& admitted : set.tests()) {
        const XPathPatternFit fit = CompareTests(admitted, own);
        all_covered = all_covered && fit == XPathPatternFit::Always;
        some_possible = some_possible || fit != XPathPatternFit::Never;
      }
    }
  }
  // Namespace nodes match no chain of steps, so admitting them rules out Always. For a set of
  // attributes only, "@*" gets here and "@id" ends as Maybe; for a set of elements "a" only, "a"
  // gets here and "x/a" ends as Maybe.
  if (all_covered && !set.AdmitsNamespaces() && !more && (!set.AdmitsAttributes() || attribute_axis))
    return XPathPatternFit::Always;
  if (!some_possible && !(attribute_axis && set.AdmitsAttributes())) return XPathPatternFit::Never;
  return XPathPatternFit::Maybe;
}

}  // namespace torvi
