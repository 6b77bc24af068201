// The engine's shared ground: its parts of the stylesheet's nodes, and how it compiles, evaluates and matches
// expressions and patterns. Loading, running, sorting, output and the functions that XSLT adds to XPath have files
// of their own beside this one.
#include "xslt/engine/xslt_engine.h"

#include <algorithm>

#include "foundation/scoped_value.h"
#include "xml/names/xml_characters.h"
#include "xslt/engine/xslt_program.h"
#include "xslt/engine/xslt_text_capture.h"

namespace torvi {

namespace {

/// The alternatives of a pattern: its top-level "|"s, outside brackets, parentheses and literals. Nothing after the
/// last "|" but white space makes no alternative, while an empty one before a "|" stays, and matches the root as an
/// empty pattern does.
std::vector<WideView> SplitAlternatives(WideView text) {
  // For "a | b[c|d] |" the parts are "a" and "b[c|d]": the bar inside the brackets is at depth 1,
  // and the blank rest is dropped. The parts are views into text, so they last no longer than it
  // does.
  std::vector<WideView> parts;
  int depth = 0;
  char16_t quote = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Inside a literal only the character that opened it has meaning, so brackets, bars and the
    // other kind of quote pass without touching depth or parts.
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'(' || c == u'[') {
      ++depth;
    } else if (c == u')' || c == u']') {
      // A closer without an opener takes depth below zero. No later "|" splits until depth is back
      // at zero, so such a text goes on to the pattern compiler in one piece.
      --depth;
    } else if (c == u'|' && depth == 0) {
      parts.push_back(XmlTrimSpace(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  // An empty or blank text ends here with no parts at all, which CompilePattern reports as an
  // empty pattern.
  const WideView rest = XmlTrimSpace(text.substr(start));
  if (!rest.empty()) parts.push_back(rest);
  return parts;
}

/// The names of the instructions, by their XslName.
constexpr WideView kXslNames[] = {u"",
                                  u"apply-templates",
                                  u"call-template",
                                  u"apply-imports",
                                  u"for-each",
                                  u"value-of",
                                  u"text",
                                  u"if",
                                  u"choose",
                                  u"when",
                                  u"otherwise",
                                  u"variable",
                                  u"copy-of",
                                  u"copy",
                                  u"element",
                                  u"attribute",
                                  u"comment",
                                  u"processing-instruction",
                                  u"message",
                                  u"number",
                                  u"fallback",
                                  u"sort",
                                  u"with-param",
                                  u"param"};

}  // namespace

// Only the loader's address is taken, so the loader has to outlive the engine.
XsltEngine::XsltEngine(XsltDocumentLoader& loader) : loader_(&loader) {}
XsltEngine::~XsltEngine() = default;

// The words are views into text and stay valid only as long as it does. Runs of white space count
// as one break, and an empty or blank text gives an empty list.
std::vector<WideView> XsltEngine::SplitSpace(WideView text) {
  std::vector<WideView> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && XmlIsSpace(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !XmlIsSpace(text[i])) ++i;
    // Trailing white space leaves i equal to start at the end of the text, so "a b " gives two
    // words and no empty third one.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

/// A prefix and a local part, or a local part alone, each a name that starts as a name must.
bool XsltEngine::IsQName(WideView text) {
  // Only the first colon splits. "a:b:c" leaves "b:c" as its local part, which fails because an
  // NCName holds no colon.
  const size_t colon = text.find(u':');
  if (colon == WideView::npos) return XmlIsNCName(XmlVersion::Xml10, text);
  return XmlIsNCName(XmlVersion::Xml10, text.substr(0, colon)) &&
         XmlIsNCName(XmlVersion::Xml10, text.substr(colon + 1));
}

std::vector<XPathTreeNode> XsltEngine::ChildrenOf(const XPathTreeNode& node) {
  std::vector<XPathTreeNode> children;
  // Attributes, texts and the other kinds have no children in XPath, so they give an empty list
  // and the tree is not walked.
  if (node.kind != XPathNodeKind::Root && node.kind != XPathNodeKind::Element) return children;
  XmlTreeAccessor& tree = *node.tree;
  tree.ResetFilter();
  bool after_text = false;
  for (XmlTreeNode child = tree.GetFirstChild(node.handle); child != XmlTreeNode::None;
       child = tree.GetNextSibling(child)) {
    const XmlTreeNodeType type = tree.GetNodeType(child);
    // XPath has no node for a doctype. Skipping it before after_text is touched means that it does
    // not count as a break between texts.
    if (type == XmlTreeNodeType::Doctype) continue;
    // Adjacent texts and CDATA sections are one text node, named by the first of them.
    const bool text = type == XmlTreeNodeType::Text || type == XmlTreeNodeType::Cdata;
    // The exchange records whether this child is text and yields whether the last one was. It
    // stands left of the "||" so that it runs for every child that gets here. Text, CDATA,
    // comment, text gives three nodes: the first text, the comment and the last text.
    if (!std::exchange(after_text, text) || !text) children.push_back(XPathTreeNode::Of(tree, child));
  }
  return children;
}

void XsltEngine::Fail(WideString message) {
  // The first message wins: a later failure raised while one is already recorded leaves the text
  // as it was. Callers count on control not coming back from here, as RequiredAttribute does when
  // it dereferences its pointer on the next line.
  if (error_.empty()) error_ = std::move(message);
  RaiseError(STATUS_ERROR);
}

void XsltEngine::FailWhenRun(WideString message) {
  // Set before Fail, because nothing after that call would run.
  fails_when_run_ = true;
  Fail(std::move(message));
}

void XsltEngine::FailArgument(const XPathFunctionArgument& argument, WideView otherwise) {
  // The argument's own error says more than the caller's general wording, so the latter serves
  // only when the argument carries none.
  const WideString* error = argument.ErrorMessage();
  Fail(error ? *error : WideString(otherwise));
}

std::vector<XPathTreeNode> XsltEngine::AttributesOf(const XPathTreeNode& node) {
  std::vector<XPathTreeNode> attributes;
  if (node.kind != XPathNodeKind::Element) return attributes;
  XmlTreeAttributeIterator& iterator = node.tree->GetAttributes(node.handle, {.skip_namespace_declarations = true});
  const int count = iterator.Count();
  // All names are gathered before any node is made, so the walk over the tree's iterator is
  // finished by the time the same tree is handed to XPathTreeNode::Attribute.
  std::vector<XmlCompleteName> names;
  for (int i = 0; i < count; ++i) {
    XmlTreeAttribute attribute;
    WideString buffer;
    if (IsError(iterator.Get(i, attribute, buffer))) break;
    names.emplace_back(attribute.name);
  }
  for (const XmlCompleteName& name : names)
    attributes.push_back(XPathTreeNode::Attribute(*node.tree, node.handle, name.AsRef()));
  return attributes;
}

// The stylesheet's nodes.

XsltEngine::NodeInfo& XsltEngine::Info(const Instr& at) {
  // There are two levels of cache: the pointer kept in this Instr, then nodes_, keyed by sheet and
  // node. Separate Instr copies for one node therefore reach the same NodeInfo, along with
  // everything compiled for it.
  if (at.info) return *at.info;
  const auto [found, added] = nodes_.try_emplace({at.sheet, at.node});
  NodeInfo& info = found->second;
  // Instrs hold on to this address, so nodes_ must keep its entries in place as it grows.
  at.info = &info;
  if (!added) return info;
  info.sheet = at.sheet;
  info.node = at.node;
  XmlTreeAccessor& tree = *at.sheet->tree;
  tree.ResetFilter();
  info.type = tree.GetNodeType(at.node);
  // Unlike ChildrenOf, this keeps every child that the tree reports and joins no texts. It goes
  // one level down only: a child's own info is filled when it is first asked for.
  for (XmlTreeNode child = tree.GetFirstChild(at.node); child != XmlTreeNode::None; child = tree.GetNextSibling(child))
    info.children.push_back({at.sheet, child});
  if (info.type == XmlTreeNodeType::Text || info.type == XmlTreeNodeType::Cdata) {
    WideString buffer;
    WideView text;
    if (IsError(tree.GetNodeValue(text, at.node, buffer))) Fail(u"the stylesheet cannot be read");
    // Copied, because the view may point into buffer, which ends with this block.
    info.text = WideString(text);
  }
  if (info.type == XmlTreeNodeType::Element) {
    const XmlNameRef name = tree.GetName(at.node);
    info.is_xsl = name.uri == kXsltNamespaceUri;
    info.local = WideString(name.local_part);
    if (info.is_xsl) {
      const auto* found = std::ranges::find(kXslNames, name.local_part);
      // The position in kXslNames is the enum's value, so the table and XslName must keep the same
      // order: "value-of" is at index 5 and becomes the XslName of value 5. An XSLT element that
      // is not in the table, such as "template", is still known by is_xsl and local.
      if (found != std::end(kXslNames)) info.instruction = static_cast<XslName>(found - std::begin(kXslNames));
    }
    XmlTreeAttributeIterator& attributes = tree.GetAttributes(at.node, {.skip_namespace_declarations = true});
    for (int i = 0; i < attributes.Count(); ++i) {
      XmlTreeAttribute attribute;
      WideString buffer;
      if (IsError(attributes.Get(i, attribute, buffer))) break;
      // Only attributes without a prefix or a namespace are kept, so FindAttribute never sees one
      // such as xsl:version on a literal result element.
      if (attribute.name.uri.empty() && attribute.name.prefix.empty())
        info.attributes.emplace_back(WideString(attribute.name.local_part), WideString(attribute.value));
    }
  }
  return info;
}

/// Read when first asked for: finding them walks the node's ancestors.
const std::vector<std::pair<WideString, WideString>>& XsltEngine::NamespacesInScope(const Instr& at) {
  NodeInfo& info = Info(at);
  // An empty list counts as read too: the optional tells "none found" from "not looked up yet".
  if (info.namespaces) return *info.namespaces;
  XmlTreeAccessor& tree = *at.sheet->tree;
  // A node that is not an element, such as a text, takes the namespaces of the document element.
  const XmlTreeNode scope = info.type == XmlTreeNodeType::Element ? at.node : tree.GetDocumentElement();
  std::vector<std::pair<WideString, WideString>> found;
  XmlTreeNamespaceIterator* namespaces = nullptr;
  if (scope != XmlTreeNode::None && IsOk(tree.OpenNamespaces(namespaces, scope)) && namespaces) {
    for (int i = 0; i < namespaces->Count(); ++i) {
      WideView uri;
      WideView prefix;
      if (namespaces->Get(i, uri, prefix)) found.emplace_back(WideString(prefix), WideString(uri));
    }
  }
  return *(info.namespaces = std::move(found));
}

// The result points into the node's info, and null means absent, while an empty value gives a
// pointer to an empty string. Passing this very string to CompileExpression lets it be recognised
// by its place.
const WideString* XsltEngine::FindAttribute(const Instr& at, WideView name) {
  for (const auto& [attribute, value] : Info(at).attributes)
    if (attribute == name) return &value;
  return nullptr;
}

// This gives a copy, so an expression compiled from it lies outside the node's attributes and is
// found again by comparing its text.
std::optional<WideString> XsltEngine::Attribute(const Instr& at, WideView name) {
  const WideString* value = FindAttribute(at, name);
  if (!value) return std::nullopt;
  return *value;
}

WideString XsltEngine::RequiredAttribute(const Instr& at, WideView name) {
  const WideString* value = FindAttribute(at, name);
  if (!value) FailMissingAttribute(at, name);
  return *value;
}

void XsltEngine::FailMissingAttribute(const Instr& at, WideView name) {
  const WideView local = at.sheet->tree->GetName(at.node).local_part;
  // These few name no element: the message has always read so.
  const bool anonymous = local == u"value-of" || local == u"strip-space" || local == u"preserve-space";
  // A missing "test" on xsl:if reads "xsl:if missing required test attribute", while a missing
  // "select" on xsl:value-of reads "missing required select attribute".
  const WideString missing = u"missing required " + WideString(name) + u" attribute";
  Fail(anonymous ? missing : u"xsl:" + WideString(local) + u" " + missing);
}

const WideString& XsltEngine::RequiredName(const Instr& at) {
  const WideString* value = FindAttribute(at, u"name");
  if (!value) Fail(u"missing required name argument");
  return *value;
}

bool XsltEngine::IsXsl(const Instr& at, XslName instruction) { return Info(at).instruction == instruction; }

// Meant for elements that kXslNames leaves out. The namespace is checked as well, so a literal
// result element with the same local name does not pass.
bool XsltEngine::IsXsl(const Instr& at, WideView local) {
  const NodeInfo& info = Info(at);
  return info.is_xsl && info.local == local;
}

std::optional<WideString> XsltEngine::LookupPrefix(const Instr& at, WideView prefix) {
  // The prefix xml is bound by the namespaces standard itself and needs no declaration.
  if (prefix == u"xml") return WideString(kXmlNamespaceUri);
  for (const auto& [declared, uri] : NamespacesInScope(at))
    if (declared == prefix) return uri;
  // Without a default namespace the empty prefix means no namespace, which is a valid answer. Any
  // other undeclared prefix gives nullopt, which callers turn into an error.
  if (prefix.empty()) return WideString();
  return std::nullopt;
}

const XmlExpandedName& XsltEngine::ExpandName(const Instr& at, WideView qname, bool use_default) {
  // One list for each use of the default namespace, since the same text may expand in two ways.
  // Where the default namespace is U, "item" is {U, item} in list 1 and {empty, item} in list 0.
  // The key is the text before trimming.
  auto& known = Info(at).expanded[use_default ? 1 : 0];
  for (const auto& [text, expanded] : known)
    if (text == qname) return expanded;
  const WideView name = XmlTrimSpace(qname);
  if (!IsQName(name)) Fail(u"not a name: \"" + WideString(qname) + u"\"");
  const size_t colon = name.find(u':');
  XmlExpandedName expanded;
  if (colon == WideView::npos) {
    // The default namespace applies only if the caller asks for it; otherwise a name without a
    // prefix is in no namespace.
    expanded = {use_default ? LookupPrefix(at, u"").value_or(u"") : WideString(), WideString(name)};
  } else {
    const auto uri = LookupPrefix(at, name.substr(0, colon));
    if (!uri) Fail(u"undeclared prefix in \"" + WideString(name) + u"\"");
    expanded = {*uri, WideString(name.substr(colon + 1))};
  }
  return Info(at).expanded[use_default ? 1 : 0].emplace_back(WideString(qname), std::move(expanded)).second;
}

const std::vector<XsltEngine::Instr>& XsltEngine::Children(const Instr& at) { return Info(at).children; }

// Expressions.

Ref<XPathEvaluation> XsltEngine::CompileExpression(const Instr& at, WideView text) {
  NodeInfo& info = Info(at);
  for (NodeInfo::Expression& known : info.expressions) {
    // The quick way for an expression that is run again and again: the same address and length are
    // enough, and no characters are compared.
    if (known.seen == text.data() && known.text.size() == text.size()) return known.evaluation;
  }
  // Only a text inside the node's attributes may be known by its place: a temporary one may share a place with
  // another.
  const bool kept = std::ranges::any_of(info.attributes, [&](const auto& attribute) {
    const WideString& value = attribute.second;
    return text.data() >= value.data() && text.data() + text.size() <= value.data() + value.size();
  });
  for (NodeInfo::Expression& known : info.expressions) {
    if (known.text != text) continue;
    // The text was known from elsewhere, so its place is noted now and the next call from this
    // attribute takes the quick way. If two attributes hold the same text, the place is that of
    // the one asked for last.
    if (kept) known.seen = text.data();
    return known.evaluation;
  }
  // Compiled per node and not per text alone, because the prefixes and the resolver both depend on
  // the instruction. The prefixes have to be bound before Create is given the expression.
  XPathExpression expression(text);
  BindPrefixes(at, expression, text);
  const std::unique_ptr<XPathResolver> resolver = MakeResolver(at);
  WideString message;
  Ref<XPathEvaluation> evaluation;
  if (IsError(XPathEvaluation::Create(evaluation, {text, &expression, resolver.get(), &message}))) {
    Fail((message.empty() ? WideString(u"bad expression") : message) + u": \"" + WideString(text) + u"\"");
  }
  Info(at).expressions.push_back({WideString(text), kept ? text.data() : nullptr, evaluation});
  return evaluation;
}

void XsltEngine::BindPrefixes(const Instr& at, XPathExpression& expression, WideView text) {
  for (int i = 0; i < expression.GetPrefixCount(); ++i) {
    const WideView prefix = expression.GetPrefix(i);
    if (prefix == u"xml" || prefix == u"xmlns") continue;
    const auto uri = LookupPrefix(at, prefix);
    // An empty URI is refused here as well, so the empty prefix, for which LookupPrefix may answer
    // with an empty string, cannot pass as a bound one.
    if (!uri || uri->empty()) Fail(u"undeclared prefix " + WideString(prefix) + u" in \"" + WideString(text) + u"\"");
    expression.SetNamespaceAt(i, *uri);
  }
}

XPathValue XsltEngine::Evaluate(const Instr& at, const Ref<XPathEvaluation>& evaluation, const Context& context) {
  // Both members point at the caller's objects for the length of this call and then get their
  // former values back, so an evaluation nested in another leaves the outer one's current node and
  // instruction as they were.
  const ScopedValue<const XPathTreeNode*> current(current_, &context.node);
  const ScopedValue<const Instr*> instruction(instruction_, &at);
  // Runners are kept for reuse: making one costs more than many an evaluation does. The list stays where it is
  // while evaluations nested in this one add lists of their own.
  std::vector<std::unique_ptr<XPathRunner>>& spare = spare_runners_[evaluation.get()];
  std::unique_ptr<XPathRunner> runner;
  if (spare.empty()) {
    runner = evaluation->AcquireRunner();
  } else {
    // The runner leaves the list while it works. If its expression is evaluated again from within,
    // the inner call takes another runner and does not disturb this one.
    runner = std::move(spare.back());
    spare.pop_back();
  }
  runner->SetContext(MakeRef<XPathNode>(context.node), context.position, context.size);
  runner->SetHostArgument(reinterpret_cast<uintptr_t>(this));
  // The budget is wider than the runner's int, so it is clamped: 3,000,000,000 becomes
  // 2,147,483,647, and a negative rest becomes 0.
  runner->SetStepBudget(static_cast<int>(std::clamp<int64_t>(slice_budget_, 0, INT32_MAX)));
  XPathValue value;
  const Status status = runner->TakeValue(value);
  // Charged before the status is looked at, so a failed evaluation pays for its steps too.
  Charge(runner->GetStepsUsed());
  // Either way out of this block leaves the function, so the runner of a failed evaluation never
  // returns to the spare list.
  if (status != XPATH_DONE) {
    if (status == STATUS_NO_MEMORY) RaiseOutOfMemory();
    const WideString* message = runner->GetErrorMessage();
    Fail(message && !message->empty() ? *message
                                      : u"the expression \"" + WideString(evaluation->text()) + u"\" failed");
  }
  switch (value.kind()) {
    case XPathValueKind::Number:
    case XPathValueKind::Boolean:
    case XPathValueKind::String:
    case XPathValueKind::NodeSet: break;
    default: Fail(Concat(u"evaluation error (unknown location): expected node-set, got ", XPathKindName(value.kind())));
  }
  // A spare runner holds no node and no value.
  runner->SetContext(nullptr, 0, 0);
  spare.push_back(std::move(runner));
  return value;
}

WideString XsltEngine::AttributeValue(const Instr& at, WideView name, const Context& context) {
  // A missing attribute and an empty one both give an empty string. A caller that must tell them
  // apart has to ask FindAttribute.
  const auto text = Attribute(at, name);
  return text ? ExpandTemplate(at, *text, context) : WideString();
}

/// Each text is split into its pieces once.
WideString XsltEngine::ExpandTemplate(const Instr& at, WideView source, const Context& context) {
  const std::vector<NodeInfo::Piece>* pieces = nullptr;
  for (const auto& [text, split] : Info(at).value_templates) {
    if (text == source) pieces = &split;
  }
  if (!pieces) {
    // The pieces are built in full before they are stored, so a template with an expression that
    // fails to compile leaves no half-made entry behind.
    std::vector<NodeInfo::Piece> split;
    for (ValueTemplatePiece& piece : SplitValueTemplate(source)) {
      if (piece.expression) {
        split.push_back({WideString(), CompileExpression(at, piece.text)});
      } else {
        split.push_back({std::move(piece.text), nullptr});
      }
    }
    auto& known = Info(at).value_templates;
    known.emplace_back(WideString(source), std::move(split));
    pieces = &known.back().second;
  }
  // A template that is one literal piece needs no evaluation and no joining.
  if (pieces->size() == 1 && !pieces->front().expression) return pieces->front().text;
  WideString result;
  // "a{b}c" has the pieces "a", the compiled b, and "c"; if b evaluates to 7, the result is "a7c".
  // A piece without an evaluation is literal text.
  for (const NodeInfo::Piece& piece : *pieces) {
    if (piece.expression) {
      result += Evaluate(at, piece.expression, context).ToString();
    } else {
      result += piece.text;
    }
  }
  return result;
}

bool XsltEngine::Matches(const std::vector<Pattern>& patterns, const XPathTreeNode& node) {
  // Stops at the first alternative that matches and ignores priorities. An empty list matches
  // nothing.
  return std::ranges::any_of(patterns, [&](const Pattern& pattern) { return Matches(pattern, node); });
}

bool XsltEngine::Matches(const Pattern& pattern, const XPathTreeNode& node) {
  // The predicates and selections of a pattern read the variables and functions in scope at its instruction.
  class Host final : public XPathPatternHost {
   public:
    Host(XsltEngine& engine, const Instr& at) : engine_(engine), at_(at) {}
    XPathValue EvaluateForPattern(const Ref<XPathEvaluation>& evaluation, const XPathTreeNode& context) override {
      // The node stands as a list of one, so the evaluation starts at position 1 of size 1. Going
      // through Evaluate also charges the steps to the engine's budget and makes this node the
      // current one meanwhile.
      return engine_.Evaluate(at_, evaluation, {context, 1, 1});
    }

   private:
    XsltEngine& engine_;
    const Instr& at_;
  } host(*this, pattern.at);
  return pattern.pattern->Matches(node, pattern_indexes_, host);
}

const std::vector<XsltEngine::Pattern>& XsltEngine::CompilePattern(const Instr& at, WideView text) {
  for (const auto& [known, patterns] : Info(at).patterns) {
    if (known == text) return patterns;
  }
  std::vector<Pattern> patterns;
  const std::vector<WideView> alternatives = SplitAlternatives(text);
  // Only a text with no alternatives at all fails here. "|a" has an empty first alternative, which
  // goes on to be compiled.
  if (alternatives.empty()) Fail(Concat(u"empty pattern: \"", text, u"\""));
  for (WideView alternative : alternatives) {
    XPathExpression expression(alternative);
    BindPrefixes(at, expression, alternative);
    const std::unique_ptr<XPathResolver> resolver = MakeResolver(at);
    WideString message;
    std::unique_ptr<XPathPattern> pattern;
    // One alternative that does not compile makes the whole attribute invalid.
    if (IsError(XPathPattern::Create(pattern, {alternative, &expression, resolver.get(), &message})))
      Fail(Concat(u"invalid pattern: \"", alternative, u"\""));
    const double priority = pattern->GetPriority();
    // Each alternative keeps its own priority, so "a | b[c]" can be ranked differently by each
    // side. The instruction is stored with it because Matches later evaluates the predicates
    // there.
    patterns.push_back({at, std::move(pattern), priority});
  }
  // Stored only once every alternative has compiled, so a known text always stands for a complete
  // list.
  return Info(at).patterns.emplace_back(WideString(text), std::move(patterns)).second;
}

}  // namespace torvi
