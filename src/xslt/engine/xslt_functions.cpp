// The functions that XSLT adds to XPath (current, generate-id, key, document and the rest), and how a stylesheet's
// expressions are bound to them and to its variables.
#include <algorithm>

#include "url/url_api.h"
#include "xml/names/xml_characters.h"
#include "xml/xml_document_info.h"
#include "xml/xml_dtd.h"
#include "xslt/engine/xslt_engine.h"
#include "xslt/engine/xslt_program.h"

namespace torvi {

namespace {

/// What a function argument's GetType gives for a node-set, unless the call asked for other codes.
constexpr int kNodeSetCode = static_cast<int>(XPathResultType::Iterator);

enum class Function {
  Current,
  GenerateId,
  Key,
  Document,
  SystemProperty,
  FunctionAvailable,
  ElementAvailable,
  FormatNumber,
  UnparsedEntityUri,
  NodeSet
};

/// The one function of the EXSLT common module that stylesheets may call: it turns a result-tree fragment into a
/// node-set.
constexpr WideView kExsltCommonUri = u"http://exslt.org/common";

/// The maker's web address, as system-property('xsl:vendor-url') gives it.
constexpr WideView kVendorUrl = u"http://www.torvi9.example/";

struct FunctionEntry {
  WideView uri;
  WideView name;
  Function function;
  XPathHostType result;
  /// The argument counts refused when the expression is compiled; the other functions check theirs when called.
  size_t least_arguments = 0;
  size_t most_arguments = SIZE_MAX;
};

constexpr FunctionEntry kFunctions[] = {
    {{}, u"current", Function::Current, XPathHostType::NodeSet},
    {{}, u"generate-id", Function::GenerateId, XPathHostType::String},
    {{}, u"key", Function::Key, XPathHostType::NodeSet},
    {{}, u"document", Function::Document, XPathHostType::NodeSet, 1, 2},
    {{}, u"system-property", Function::SystemProperty, XPathHostType::String},
    {{}, u"function-available", Function::FunctionAvailable, XPathHostType::Boolean},
    {{}, u"element-available", Function::ElementAvailable, XPathHostType::Boolean},
    {{}, u"format-number", Function::FormatNumber, XPathHostType::String, 2, 3},
    {{}, u"unparsed-entity-uri", Function::UnparsedEntityUri, XPathHostType::String, 1, 1},
    {kExsltCommonUri, u"node-set", Function::NodeSet, XPathHostType::NodeSet},
};

const FunctionEntry* FindFunction(const XmlExpandedName& name) {
  for (const FunctionEntry& entry : kFunctions)
    if (entry.uri == name.uri && entry.name == name.local_part) return &entry;
  return nullptr;
}

constexpr WideView kInstructions[] = {u"apply-imports", u"apply-templates", u"attribute",
                                      u"call-template", u"choose",          u"comment",
                                      u"copy",          u"copy-of",         u"element",
                                      u"fallback",      u"for-each",        u"if",
                                      u"message",       u"number",          u"processing-instruction",
                                      u"text",          u"value-of",        u"variable"};

/// A variable of the stylesheet, read from the engine at run time.
class EngineVariable final : public XPathVariable {
 public:
  EngineVariable(XmlExpandedName name, const XsltEngine::NodeInfo* declaration)
      : name_(std::move(name)), declaration_(declaration) {}
  XPathHostTypes ResultKinds() const override { return kXPathAnyHostType; }
  XPathHostStatus GetValue(XPathValueReceiver& receiver, uintptr_t host_argument,
                           std::unique_ptr<XPathHostState>&) override {
    XsltEngine& engine = *reinterpret_cast<XsltEngine*>(host_argument);
    const XPathValue* value = engine.LookupVariable(declaration_, name_);
    if (!value) engine.Fail(u"unknown variable: " + name_.local_part);
    return Deliver(receiver, *value, true);
  }

  /// A bound value is one that an expression or a fragment gave, so its nodes are already in document order and
  /// are shared as they are; a function may give its nodes in any order.
  static XPathHostStatus Deliver(XPathValueReceiver& receiver, XPathValue value, bool in_order) {
    switch (value.kind()) {
      case XPathValueKind::Number:
      case XPathValueKind::Boolean:
      case XPathValueKind::String: break;
      case XPathValueKind::NodeSet:
        if (in_order) break;
        [[fallthrough]];
      default: {
        XPathNodeSet nodes = value.nodes();
        XPathSortNodes(nodes);
        value = XPathValue::Nodes(std::move(nodes));
      }
    }
    receiver.SetValue(std::move(value));
    return XPathHostStatus::Finished;
  }

 private:
  XmlExpandedName name_;
  /// Null for a global.
  const XsltEngine::NodeInfo* declaration_;
};

class EngineFunction final : public XPathExtensionFunction {
 public:
  explicit EngineFunction(const FunctionEntry& entry) : entry_(entry) {}
  XPathHostTypes ResultType(std::span<const XPathHostTypes> arguments) const override {
    if (arguments.size() < entry_.least_arguments || arguments.size() > entry_.most_arguments) return {};
    return {entry_.result};
  }
  Flags<Flag> GetFlags() const override { return {Flag::UsesContextNode}; }
  XPathHostStatus Call(XPathValueReceiver& receiver, uintptr_t host_argument, XPathCallRecord& call,
                       std::unique_ptr<XPathHostState>&) override {
    XsltEngine& engine = *reinterpret_cast<XsltEngine*>(host_argument);
    // key() gives its nodes in document order already, and shares a value's nodes with its index.
    const bool in_order = entry_.function == Function::Key;
    return EngineVariable::Deliver(receiver, engine.CallFunction(static_cast<int>(entry_.function), call), in_order);
  }

 private:
  const FunctionEntry& entry_;
};

/// Binds the functions of XSLT, and each variable to its declaration in scope at the expression's element.
class EngineResolver final : public XPathResolver {
 public:
  EngineResolver(XsltEngine& engine, const XsltEngine::Instr& at, bool variables)
      : engine_(engine), at_(at), variables_(variables) {}
  Status ResolveFunction(std::unique_ptr<XPathExtensionFunction>& function, const XmlExpandedName& name) override {
    const FunctionEntry* entry = FindFunction(name);
    if (!entry) return STATUS_ERROR;
    function = std::make_unique<EngineFunction>(*entry);
    return STATUS_OK;
  }
  Status ResolveVariable(std::unique_ptr<XPathVariable>& variable, const XmlExpandedName& name) override {
    if (!variables_) return STATUS_ERROR;
    variable = std::make_unique<EngineVariable>(name, engine_.ResolveVariable(at_, name));
    return STATUS_OK;
  }

 private:
  XsltEngine& engine_;
  const XsltEngine::Instr& at_;
  bool variables_;
};

}  // namespace

std::unique_ptr<XPathResolver> XsltEngine::MakeResolver(const Instr& at) {
  // A template's match pattern and a key's match and use are read before any variable has a value, so they may
  // name none (XSLT 1.0 §5.3, §12.2).
  const bool variables = !IsXsl(at, u"template") && !IsXsl(at, u"key");
  return std::make_unique<EngineResolver>(*this, at, variables);
}

XPathValue XsltEngine::CallFunction(int function, XPathCallRecord& call) {
  const auto string_argument = [&](size_t index) {
    WideView text;
    if (index >= call.arguments.size()) Fail(u"a function argument cannot be read");
    if (call.arguments[index]->GetString(text) != XPATH_DONE)
      FailArgument(*call.arguments[index], u"a function argument cannot be read");
    return WideString(text);
  };
  switch (static_cast<Function>(function)) {
    case Function::Current:
      if (!call.arguments.empty()) Fail(u"current() takes no arguments");
      return XPathValue::Nodes(
          XPathNodeSet{current_ && current_->IsValid() ? *current_ : call.context_node->tree_node()});
    case Function::GenerateId: {
      XPathTreeNode node = call.context_node->tree_node();
      if (call.arguments.size() > 1) Fail(u"generate-id() takes at most one argument");
      if (!call.arguments.empty()) {
        Ref<XPathNode> first;
        if (call.arguments[0]->GetSingleNode(first) != XPATH_DONE)
          FailArgument(*call.arguments[0], u"generate-id() needs a node-set");
        if (!first) return XPathValue::String({});
        node = first->tree_node();
      }
      const auto [found, added] = ids_.emplace(node, ids_.size() + 1);
      return XPathValue::String(u"o" + XPathNumberToString(static_cast<double>(found->second)));
    }
    case Function::Key: return KeyFunction(call);
    case Function::Document: return DocumentFunction(call);
    case Function::SystemProperty: {
      if (call.arguments.size() != 1) Fail(u"system-property() takes one argument");
      const WideString name = string_argument(0);
      const Instr& at = *instruction_;
      const XmlExpandedName expanded = instruction_ ? ExpandName(at, name, false) : XmlExpandedName{};
      if (expanded.uri != kXsltNamespaceUri) return XPathValue::String({});
      if (expanded.local_part == u"version") return XPathValue::Number(1.0);
      if (expanded.local_part == u"vendor") return XPathValue::String(u"Torvi");
      if (expanded.local_part == u"vendor-url") return XPathValue::String(WideString(kVendorUrl));
      return XPathValue::String({});
    }
    case Function::FunctionAvailable: {
      if (call.arguments.size() != 1 || !instruction_) Fail(u"function-available() takes one argument");
      const XmlExpandedName& name = ExpandName(*instruction_, string_argument(0), false);
      return XPathValue::Boolean(FindFunction(name) || XPathIsCoreFunctionName(name));
    }
    case Function::ElementAvailable: {
      if (call.arguments.size() != 1) Fail(u"element-available() takes one argument");
      const WideString name = string_argument(0);
      const size_t colon = name.find(u':');
      if (!instruction_) return XPathValue::Boolean(false);
      // An element name without a prefix is in the default namespace.
      const auto uri =
          LookupPrefix(*instruction_, colon == WideString::npos ? WideView() : WideView(name).substr(0, colon));
      const WideView local = colon == WideString::npos ? WideView(name) : WideView(name).substr(colon + 1);
      return XPathValue::Boolean(uri == kXsltNamespaceUri &&
                                 std::ranges::find(kInstructions, local) != std::end(kInstructions));
    }
    case Function::FormatNumber: return FormatNumber(call);
    case Function::UnparsedEntityUri:
      if (call.arguments.size() != 1) Fail(u"unparsed-entity-uri() takes one argument");
      return UnparsedEntityUri(call.context_node->GetTree(), string_argument(0));
    case Function::NodeSet: {
      int code = 0;
      if (call.arguments.size() != 1) Fail(u"expected node-set");
      if (call.arguments[0]->GetType(code) != XPATH_DONE) FailArgument(*call.arguments[0], u"expected node-set");
      if (code != kNodeSetCode) Fail(u"expected node-set");
      // A variable that holds a result-tree fragment gives the fragment's root, which is all there is to do.
      XPathNodeSet nodes;
      for (Ref<XPathNode> node; call.arguments[0]->GetNextNode(node) == XPATH_DONE && node;)
        nodes.push_back(node->tree_node());
      return XPathValue::Nodes(std::move(nodes));
    }
  }
  return {};
}

bool XsltEngine::SelectMatching(Frame& frame, uintptr_t run) {
  /// Tree nodes looked at in one instruction, so that a large document is indexed over several slices.
  constexpr int kNodesPerStep = 256;
  XmlTreeAccessor& tree = *frame.context.node.tree;
  const auto patterns = std::span(frame.program->patterns).subspan(XsltPatternRunStart(run), XsltPatternRunCount(run));
  if (!frame.selecting) {
    frame.selecting = true;
    frame.nodes.clear();
    frame.counter = 0;
    tree.ResetFilter();
    frame.cursor = tree.GetRoot();
    // A key that key() has already indexed for this tree, as a global variable may have, is not indexed again.
    for (const Key& key : keys_) {
      const auto index = std::make_pair(&tree, NameKey(key.name));
      if (key_indexes_.contains(index)) continue;
      key_indexes_[index];
      indexing_.insert(index);
    }
  }
  const auto matches = [&](const XPathTreeNode& node) {
    return std::ranges::any_of(patterns, [&](const Pattern* pattern) { return Matches(*pattern, node); });
  };
  for (int looked = 0; looked < kNodesPerStep && frame.cursor != XmlTreeNode::None; ++looked) {
    const XPathTreeNode node = XPathTreeNode::Of(tree, frame.cursor);
    const std::vector<XPathTreeNode> attributes = AttributesOf(node);
    if (matches(node)) frame.nodes.push_back(node);
    for (const XPathTreeNode& attribute : attributes)
      if (matches(attribute)) frame.nodes.push_back(attribute);
    tree.ResetFilter();
    frame.cursor = tree.GetNextInDocument(frame.cursor);
  }
  if (frame.cursor != XmlTreeNode::None) return false;
  frame.selecting = false;
  return true;
}

void XsltEngine::IndexKey(const Frame& frame, const NodeInfo& element) {
  const auto key = std::ranges::find_if(
      keys_, [&](const Key& each) { return each.at.node == element.node && each.at.sheet == element.sheet; });
  if (key == keys_.end()) return;
  const XPathTreeNode& node = frame.context.node;
  const auto index = std::make_pair(node.tree, NameKey(key->name));
  if (!indexing_.contains(index)) return;
  KeyEntries& entries = key_indexes_[index];
  if (frame.value.IsNodeSet()) {
    for (const XPathTreeNode& each : frame.value.nodes()) AddKeyEntry(entries, each.GetStringValue(), node);
  } else {
    AddKeyEntry(entries, frame.value.ToString(), node);
  }
}

void XsltEngine::AddKeyEntry(KeyEntries& entries, const WideString& value, const XPathTreeNode& node) {
  std::shared_ptr<XPathNodeSet>& nodes = entries[value];
  if (!nodes) {
    nodes = std::make_shared<XPathNodeSet>();
  } else if (nodes.use_count() > 1) {
    // A result already handed out keeps what it was given.
    nodes = std::make_shared<XPathNodeSet>(*nodes);
  }
  // Nodes come in document order, so a node that two declarations or two values of one use give is the last one.
  if (!nodes->empty() && nodes->back().Equals(node)) return;
  nodes->push_back(node);
}

XPathValue XsltEngine::KeyFunction(XPathCallRecord& call) {
  if (call.arguments.size() != 2 || !instruction_) Fail(u"key() takes two arguments");
  WideView name_text;
  if (call.arguments[0]->GetString(name_text) != XPATH_DONE) FailArgument(*call.arguments[0], u"key() needs a name");
  const XmlExpandedName name = ExpandName(*instruction_, name_text, false);
  XmlTreeAccessor& tree = call.context_node->GetTree();
  const auto index_key = std::make_pair(&tree, NameKey(name));
  auto index = key_indexes_.find(index_key);
  if (index == key_indexes_.end()) {
    KeyEntries entries;
    std::vector<const Key*> declarations;
    for (const Key& key : keys_)
      if (key.name == name) declarations.push_back(&key);
    // An unknown key indexes nothing.
    std::vector<XPathTreeNode> candidates;
    if (!declarations.empty()) {
      tree.ResetFilter();
      for (XmlTreeNode handle = tree.GetRoot(); handle != XmlTreeNode::None; handle = tree.GetNextInDocument(handle)) {
        const XPathTreeNode node = XPathTreeNode::Of(tree, handle);
        candidates.push_back(node);
        for (const XPathTreeNode& attribute : AttributesOf(node)) candidates.push_back(attribute);
        tree.ResetFilter();
      }
    }
    for (const XPathTreeNode& node : candidates) {
      for (const Key* key : declarations) {
        if (!Matches(key->match, node)) continue;
        const XPathValue use = Evaluate(key->at, key->use, {node, 1, 1});
        if (use.IsNodeSet()) {
          for (const XPathTreeNode& each : use.nodes()) AddKeyEntry(entries, each.GetStringValue(), node);
        } else {
          AddKeyEntry(entries, use.ToString(), node);
        }
      }
    }
    index = key_indexes_.emplace(index_key, std::move(entries)).first;
  }
  std::vector<WideString> values;
  int code = 0;
  if (call.arguments[1]->GetType(code) != XPATH_DONE) FailArgument(*call.arguments[1], u"key() cannot read its value");
  if (code == kNodeSetCode) {
    for (Ref<XPathNode> node; call.arguments[1]->GetNextNode(node) == XPATH_DONE && node;)
      values.push_back(node->tree_node().GetStringValue());
  } else {
    WideView text;
    if (call.arguments[1]->GetString(text) != XPATH_DONE)
      FailArgument(*call.arguments[1], u"key() cannot read its value");
    values.emplace_back(text);
  }
  const auto found = [&](const WideString& value) -> const XPathNodeSet* {
    const auto entry = index->second.find(value);
    return entry == index->second.end() ? nullptr : entry->second.get();
  };
  // One value's nodes are already in order and shared as they are; those of several are merged.
  if (values.size() == 1) {
    const auto entry = index->second.find(values.front());
    if (entry == index->second.end()) return XPathValue::Nodes(XPathNodeSet{});
    return XPathValue::Nodes(std::shared_ptr<const XPathNodeSet>(entry->second));
  }
  XPathNodeSet nodes;
  for (const WideString& value : values)
    if (const XPathNodeSet* each = found(value)) nodes.insert(nodes.end(), each->begin(), each->end());
  XPathSortNodes(nodes);
  return XPathValue::Nodes(std::move(nodes));
}

XmlTreeAccessor* XsltEngine::LoadDocument(const Url& url) {
  const WideString address = url.UniName();
  if (const auto found = documents_.find(address); found != documents_.end()) return found->second;
  XmlTreeAccessor* loaded = loader_->LoadTree(XsltResource::Document, url);
  XmlTreeAccessor* copy = loaded && !space_rules_.empty() ? CopyTree(*loaded, false) : loaded;
  documents_[address] = copy;
  return copy;
}

/// The address that an unparsed entity of the tree's DTD stands for; empty for any other entity or none.
XPathValue XsltEngine::UnparsedEntityUri(const XmlTreeAccessor& tree, WideView name) {
  const XmlDocumentInfo* info = tree.GetDocumentInfo();
  if (!info || !info->dtd) return XPathValue::String({});
  const XmlEntityDecl* entity = info->dtd->FindEntity(false, name);
  if (!entity || entity->kind != XmlEntityDecl::Kind::Unparsed || !entity->external_id.system_id)
    return XPathValue::String({});
  const Url base = entity->base_url.empty() ? tree.GetBaseUrl() : UrlApi::GetUrl(entity->base_url);
  return XPathValue::String(UrlApi::GetRelativeUrl(base, *entity->external_id.system_id).UniName());
}

namespace {

/// A node's base URI: the xml:base of its nearest element that has one, resolved against the base URI of that
/// element's parent, and so on up; the tree's own address where none has one.
Url BaseUriOf(const XPathTreeNode& node) {
  XmlTreeAccessor& tree = *node.tree;
  const XmlNameRef base_name{kXmlNamespaceUri, u"base", u"xml"};
  XmlTreeNode element = node.handle;
  if (node.kind != XPathNodeKind::Element && !node.IsAttributeOrNamespace()) element = tree.GetParent(element);
  std::vector<WideString> bases;
  for (; element != XmlTreeNode::None; element = tree.GetParent(element)) {
    if (tree.GetNodeType(element) != XmlTreeNodeType::Element) continue;
    XmlTreeAttribute attribute;
    WideString buffer;
    if (IsOk(tree.GetAttribute(element, base_name, attribute, buffer))) bases.emplace_back(attribute.value);
  }
  Url base = tree.GetBaseUrl();
  for (auto outer = bases.rbegin(); outer != bases.rend(); ++outer) base = UrlApi::GetRelativeUrl(base, *outer);
  return base;
}

}  // namespace

/// document(): a text resolves against the stylesheet, a node's text against the node's base URI.
XPathValue XsltEngine::DocumentFunction(XPathCallRecord& call) {
  if (call.arguments.empty() || call.arguments.size() > 2 || !instruction_)
    Fail(u"document() takes one or two arguments");
  std::optional<Url> base;
  if (call.arguments.size() == 2) {
    Ref<XPathNode> node;
    if (call.arguments[1]->GetSingleNode(node) != XPATH_DONE)
      FailArgument(*call.arguments[1], u"document() needs a node-set as its base");
    if (node) base = BaseUriOf(node->tree_node());
  }
  std::vector<std::pair<WideString, Url>> addresses;
  int code = 0;
  if (call.arguments[0]->GetType(code) != XPATH_DONE)
    FailArgument(*call.arguments[0], u"document() cannot read its argument");
  if (code == kNodeSetCode) {
    for (Ref<XPathNode> node; call.arguments[0]->GetNextNode(node) == XPATH_DONE && node;) {
      addresses.emplace_back(node->tree_node().GetStringValue(), base ? *base : BaseUriOf(node->tree_node()));
    }
  } else {
    WideView text;
    if (call.arguments[0]->GetString(text) != XPATH_DONE)
      FailArgument(*call.arguments[0], u"document() cannot read its argument");
    addresses.emplace_back(WideString(text), base.value_or(instruction_->sheet->base));
  }
  XPathNodeSet nodes;
  // A fragment identifier names the element of that ID; one that names none gives nothing.
  const auto add = [&](XmlTreeAccessor& tree, WideView fragment) {
    XmlTreeNode node = tree.GetRoot();
    if (!fragment.empty() && (IsError(tree.GetElementById(node, fragment)) || node == XmlTreeNode::None)) return;
    nodes.push_back(XPathTreeNode::Of(tree, node));
  };
  for (const auto& [text, from] : addresses) {
    WideString address = text;
    WideString fragment;
    if (const size_t hash = address.find(u'#'); hash != WideString::npos) {
      fragment = address.substr(hash + 1);
      address.erase(hash);
    }
    if (XmlTrimSpace(address).empty() && !base) {
      add(*instruction_->sheet->original, fragment);
      continue;
    }
    if (XmlTreeAccessor* tree = LoadDocument(UrlApi::GetRelativeUrl(from, XmlTrimSpace(address)))) add(*tree, fragment);
  }
  XPathSortNodes(nodes);
  return XPathValue::Nodes(std::move(nodes));
}

}  // namespace torvi
