#include "xslt/engine/xslt_engine.h"

#include <algorithm>
#include <cmath>

#include "foundation/scoped_value.h"
#include "foundation/unicode/character_class.h"
#include "url/url_api.h"
#include "xml/xml_document_info.h"
#include "xml/xml_dtd.h"
#include "xslt/engine/xslt_program.h"
#include "xslt/engine/xslt_text_capture.h"

namespace torvi {

namespace {

/// Templates take no native stack, only memory: deep enough for real recursive stylesheets, shallow enough that
/// endless recursion fails while its frames are still small.
constexpr int kMaxTemplateDepth = 10000;
/// The native stack that nested templates may take, measured from where the transformation started.
constexpr uintptr_t kMaxStackBytes = 2 << 20;
constexpr int kMaxImportDepth = 32;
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

struct FunctionEntry {
  WideView uri;
  WideView name;
  Function function;
  XPathHostType result;
};

constexpr FunctionEntry kFunctions[] = {
    {{}, u"current", Function::Current, XPathHostType::NodeSet},
    {{}, u"generate-id", Function::GenerateId, XPathHostType::String},
    {{}, u"key", Function::Key, XPathHostType::NodeSet},
    {{}, u"document", Function::Document, XPathHostType::NodeSet},
    {{}, u"system-property", Function::SystemProperty, XPathHostType::String},
    {{}, u"function-available", Function::FunctionAvailable, XPathHostType::Boolean},
    {{}, u"element-available", Function::ElementAvailable, XPathHostType::Boolean},
    {{}, u"format-number", Function::FormatNumber, XPathHostType::String},
    {{}, u"unparsed-entity-uri", Function::UnparsedEntityUri, XPathHostType::String},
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

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

WideView Trim(WideView text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

/// The alternatives of a pattern: its top-level "|"s, outside brackets, parentheses and literals.
std::vector<WideView> SplitAlternatives(WideView text) {
  std::vector<WideView> parts;
  int depth = 0;
  char16_t quote = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'(' || c == u'[') {
      ++depth;
    } else if (c == u')' || c == u']') {
      --depth;
    } else if (c == u'|' && depth == 0) {
      parts.push_back(Trim(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  parts.push_back(Trim(text.substr(start)));
  return parts;
}

bool IsNameChar(char16_t c) {
  return c == u'_' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
         (c >= u'A' && c <= u'Z') || c >= 0x80;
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
    return Deliver(receiver, *value);
  }

  static XPathHostStatus Deliver(XPathValueReceiver& receiver, const XPathValue& value) {
    switch (value.kind()) {
      case XPathValueKind::Number: receiver.SetNumber(value.number()); break;
      case XPathValueKind::Boolean: receiver.SetBoolean(value.boolean()); break;
      case XPathValueKind::String:
        if (IsError(receiver.SetString(value.string()))) return XPathHostStatus::OutOfMemory;
        break;
      default: {
        if (IsError(receiver.BeginNodeSet(true))) return XPathHostStatus::OutOfMemory;
        for (const XPathTreeNode& node : value.nodes()) {
          bool return_now = false;
          if (IsError(receiver.AddNode(*MakeRef<XPathNode>(node), return_now))) return XPathHostStatus::OutOfMemory;
        }
      }
    }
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
  XPathHostTypes ResultType(std::span<const XPathHostTypes>) const override { return {entry_.result}; }
  Flags<Flag> GetFlags() const override { return {Flag::UsesContextNode}; }
  XPathHostStatus Call(XPathValueReceiver& receiver, uintptr_t host_argument, XPathCallRecord& call,
                       std::unique_ptr<XPathHostState>&) override {
    XsltEngine& engine = *reinterpret_cast<XsltEngine*>(host_argument);
    return EngineVariable::Deliver(receiver, engine.CallFunction(static_cast<int>(entry_.function), call));
  }

 private:
  const FunctionEntry& entry_;
};

/// Binds the functions of XSLT, and each variable to its declaration in scope at the expression's element.
class EngineResolver final : public XPathResolver {
 public:
  EngineResolver(XsltEngine& engine, const XsltEngine::Instr& at) : engine_(engine), at_(at) {}
  Status ResolveFunction(std::unique_ptr<XPathExtensionFunction>& function, const XmlExpandedName& name) override {
    const FunctionEntry* entry = FindFunction(name);
    if (!entry) return STATUS_ERROR;
    function = std::make_unique<EngineFunction>(*entry);
    return STATUS_OK;
  }
  Status ResolveVariable(std::unique_ptr<XPathVariable>& variable, const XmlExpandedName& name) override {
    variable = std::make_unique<EngineVariable>(name, engine_.ResolveVariable(at_, name));
    return STATUS_OK;
  }

 private:
  XsltEngine& engine_;
  const XsltEngine::Instr& at_;
};

std::vector<XPathTreeNode> AttributesOf(const XPathTreeNode& node) {
  std::vector<XPathTreeNode> attributes;
  if (node.kind != XPathNodeKind::Element) return attributes;
  XmlTreeAttributeIterator& iterator = node.tree->GetAttributes(node.handle, {.skip_namespace_declarations = true});
  const int count = iterator.Count();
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

/// Text keys compare by their upper-case forms, a string before any that it begins; strings of one length that differ
/// only in case are ordered by the first character where they differ.
int CompareText(WideView a, WideView b, bool upper_first) {
  const size_t length = std::max(a.size(), b.size());
  for (size_t i = 0; i < length; ++i) {
    const char16_t x = i < a.size() ? UnicodeToUpper(a[i]) : 0;
    const char16_t y = i < b.size() ? UnicodeToUpper(b[i]) : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return UniIsUpper(a[i]) == upper_first ? -1 : 1;
  }
  return 0;
}

}  // namespace

XsltEngine::XsltEngine(XsltDocumentLoader& loader) : loader_(loader) {}
XsltEngine::~XsltEngine() = default;

std::vector<WideView> XsltEngine::SplitSpace(WideView text) {
  std::vector<WideView> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsSpace(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

bool XsltEngine::IsQName(WideView text) {
  if (text.empty()) return false;
  int colons = 0;
  for (char16_t c : text) {
    if (c == u':') {
      ++colons;
    } else if (!IsNameChar(c)) {
      return false;
    }
  }
  return colons <= 1 && text.front() != u':' && text.back() != u':';
}

std::vector<XPathTreeNode> XsltEngine::ChildrenOf(const XPathTreeNode& node) {
  std::vector<XPathTreeNode> children;
  if (node.kind != XPathNodeKind::Root && node.kind != XPathNodeKind::Element) return children;
  XmlTreeAccessor& tree = *node.tree;
  tree.ResetFilter();
  bool after_text = false;
  for (XmlTreeNode child = tree.GetFirstChild(node.handle); child != XmlTreeNode::None;
       child = tree.GetNextSibling(child)) {
    const XmlTreeNodeType type = tree.GetNodeType(child);
    if (type == XmlTreeNodeType::Doctype) continue;
    // Adjacent texts and CDATA sections are one text node, named by the first of them.
    const bool text = type == XmlTreeNodeType::Text || type == XmlTreeNodeType::Cdata;
    if (!std::exchange(after_text, text) || !text) children.push_back(XPathTreeNode::Of(tree, child));
  }
  return children;
}

void XsltEngine::Fail(WideString message) {
  if (error_.empty()) error_ = std::move(message);
  RaiseError(STATUS_ERROR);
}

void XsltEngine::FailArgument(const XPathFunctionArgument& argument, WideView otherwise) {
  const WideString* error = argument.ErrorMessage();
  Fail(error ? *error : WideString(otherwise));
}

// Loading.

bool XsltEngine::StripsSpace(const XmlCompleteName& element) const {
  const SpaceRule* best = nullptr;
  double best_priority = 0;
  for (const SpaceRule& rule : space_rules_) {
    double priority = 0;
    if (rule.name.local_part.empty()) {
      if (!rule.any_namespace && rule.name.uri != element.uri) continue;
      priority = rule.any_namespace ? -0.5 : -0.25;
    } else if (rule.name.local_part != element.local_part || rule.name.uri != element.uri) {
      continue;
    }
    if (!best || rule.precedence > best->precedence ||
        (rule.precedence == best->precedence && priority >= best_priority)) {
      best = &rule;
      best_priority = priority;
    }
  }
  return best && best->strip;
}

/// A copy of the tree in which the engine may rely on merged texts. A stylesheet loses all its white-space texts
/// but those of xsl:text; a source those that the stylesheet strips. xml:space="preserve" keeps them in both.
XmlTreeAccessor* XsltEngine::CopyTree(XmlTreeAccessor& from, bool stylesheet) {
  auto copy = std::make_unique<StoredTree>();
  from.ResetFilter();
  struct Level {
    XmlTreeNode node;
    bool preserve;
    bool strip;
  };
  std::vector<Level> open{{from.GetRoot(), false, false}};
  XmlTreeNode node = from.GetFirstChild(from.GetRoot());
  while (!open.empty()) {
    if (node == XmlTreeNode::None) {
      const XmlTreeNode done = open.back().node;
      open.pop_back();
      if (open.empty()) break;
      copy->EndCurrentElement();
      node = from.GetNextSibling(done);
      continue;
    }
    const Level& parent = open.back();
    switch (from.GetNodeType(node)) {
      case XmlTreeNodeType::Element: {
        const XmlCompleteName name(from.GetName(node));
        copy->AddElement(name.AsRef());
        const bool preserve = CopyAttributes(from, node, *copy, parent.preserve);
        const bool strip =
            stylesheet ? !(name.uri == kXsltNamespaceUri && name.local_part == u"text") : StripsSpace(name);
        open.push_back({node, preserve, strip});
        node = from.GetFirstChild(node);
        continue;
      }
      case XmlTreeNodeType::Text:
      case XmlTreeNodeType::Cdata: {
        WideString buffer;
        const WideView value = ReadNodeValue(from, node, buffer);
        const bool white = std::ranges::all_of(value, IsSpace);
        if (!white || parent.preserve || !(parent.strip || open.size() == 1)) copy->AddText(value);
        break;
      }
      case XmlTreeNodeType::Comment: {
        WideString buffer;
        const WideView value = ReadNodeValue(from, node, buffer);
        if (!stylesheet) copy->AddComment(value);
        break;
      }
      case XmlTreeNodeType::ProcessingInstruction: {
        WideString buffer;
        const WideView value = ReadNodeValue(from, node, buffer);
        if (!stylesheet) copy->AddProcessingInstruction(from.GetPITarget(node), value);
        break;
      }
      default: break;
    }
    node = from.GetNextSibling(node);
  }
  trees_.push_back(std::move(copy));
  return trees_.back().get();
}

/// Copies the element's attributes; gives whether its white space is preserved, which xml:space may change from what
/// its parent's was.
bool XsltEngine::CopyAttributes(XmlTreeAccessor& from, XmlTreeNode element, StoredTree& copy, bool preserve) {
  XmlTreeAttributeIterator& attributes = from.GetAttributes(element, {});
  const int count = attributes.Count();
  for (int i = 0; i < count; ++i) {
    XmlTreeAttribute attribute;
    WideString buffer;
    if (IsError(attributes.Get(i, attribute, buffer))) break;
    if (attribute.name.uri == kXmlNamespaceUri && attribute.name.local_part == u"space")
      preserve = attribute.value == u"preserve" ? true : attribute.value == u"default" ? false : preserve;
    copy.AddAttribute(attribute.name, attribute.value, {.is_id = attribute.is_id});
  }
  return preserve;
}

WideView XsltEngine::ReadNodeValue(XmlTreeAccessor& from, XmlTreeNode node, WideString& buffer) {
  WideView value;
  if (IsError(from.GetNodeValue(value, node, buffer))) Fail(u"the tree cannot be read");
  return value;
}

XsltEngine::Sheet& XsltEngine::AddSheet(XmlTreeAccessor& tree, const Url& base) {
  auto sheet = std::make_unique<Sheet>();
  sheet->tree = CopyTree(tree, true);
  sheet->original = &tree;
  sheet->base = base;
  sheets_.push_back(std::move(sheet));
  return *sheets_.back();
}

Status XsltEngine::Compile(XmlTreeAccessor& stylesheet, const Url& base) {
  stack_start_ = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return TrapFrame::Run([&] {
    LoadSheet(AddSheet(stylesheet, base), 0);
    for (const std::unique_ptr<Sheet>& sheet : sheets_) CompileExpressions(*sheet);
    Finish();
  });
}

/// An expression that does not compile is an error of the stylesheet, also where no template ever runs it.
void XsltEngine::CompileExpressions(Sheet& sheet) {
  static constexpr WideView kExpressionAttributes[] = {u"select", u"test", u"use", u"value"};
  XmlTreeAccessor& tree = *sheet.tree;
  tree.ResetFilter();
  const XmlTreeNode root = tree.GetRoot();
  for (XmlTreeNode node = tree.GetNextDescendant(root, root); node != XmlTreeNode::None;
       node = tree.GetNextDescendant(node, root)) {
    if (tree.GetNodeType(node) != XmlTreeNodeType::Element) continue;
    const Instr at{&sheet, node};
    if (tree.GetName(node).uri != kXsltNamespaceUri) continue;
    for (WideView name : kExpressionAttributes)
      if (const auto text = Attribute(at, name)) CompileExpression(at, *text);
  }
}

void XsltEngine::CollectTopLevel(Sheet& sheet, std::vector<Instr>& top, std::vector<Instr>& imports, int depth) {
  if (depth > kMaxImportDepth) Fail(u"stylesheets include each other too deeply");
  const XmlTreeNode element = sheet.tree->GetDocumentElement();
  if (element == XmlTreeNode::None) Fail(u"the stylesheet is empty");
  const Instr root{&sheet, element};
  if (!IsXsl(root, u"stylesheet") && !IsXsl(root, u"transform")) {
    // A literal result element as the stylesheet: one template for the root.
    Template rule;
    rule.at = {&sheet, sheet.tree->GetRoot()};
    rule.patterns = CompilePattern(rule.at, u"/");
    rule.order = static_cast<int>(templates_.size());
    templates_.push_back(std::move(rule));
    return;
  }
  if (const auto excluded = Attribute(root, u"exclude-result-prefixes")) {
    for (WideView prefix : SplitSpace(*excluded)) {
      const auto uri = LookupPrefix(root, prefix == u"#default" ? WideView() : prefix);
      if (uri) excluded_uris_.push_back(*uri);
    }
  }
  for (const Instr& child : Children(root)) {
    if (sheet.tree->GetNodeType(child.node) != XmlTreeNodeType::Element) continue;
    if (IsXsl(child, u"import") || IsXsl(child, u"include")) {
      const Url url = UrlApi::GetRelativeUrl(sheet.base, RequiredAttribute(child, u"href"));
      XmlTreeAccessor* tree =
          loader_.LoadTree(IsXsl(child, u"import") ? XsltResource::Import : XsltResource::Include, url);
      if (!tree) Fail(u"cannot load stylesheet " + url.UniName());
      Sheet& loaded = AddSheet(*tree, url);
      if (IsXsl(child, u"import")) {
        loaded.imported_by = sheet.unit;
        imports.push_back({&loaded, XmlTreeNode::None});
      } else {
        loaded.unit = sheet.unit;
        CollectTopLevel(loaded, top, imports, depth + 1);
      }
      continue;
    }
    top.push_back(child);
  }
}

void XsltEngine::LoadSheet(Sheet& sheet, int depth) {
  std::vector<Instr> top;
  std::vector<Instr> imports;
  CollectTopLevel(sheet, top, imports, depth);
  for (const Instr& import : imports) {
    if (depth > kMaxImportDepth) Fail(u"stylesheets import each other too deeply");
    LoadSheet(*import.sheet, depth + 1);
  }
  const int precedence = ++precedence_counter_;
  for (auto& rule : templates_)
    if (rule.at.sheet == &sheet && rule.precedence == 0) rule.precedence = precedence;
  for (const Instr& at : top) RegisterTopLevel(at, precedence);
}

void XsltEngine::RegisterTopLevel(const Instr& at, int precedence) {
  const XmlNameRef name = at.sheet->tree->GetName(at.node);
  if (name.uri != kXsltNamespaceUri) return;  // Top-level elements of other namespaces are ignored.
  const WideView local = name.local_part;
  if (local == u"template") {
    RegisterTemplate(at, precedence);
  } else if (local == u"variable" || local == u"param") {
    Global global;
    global.at = at;
    global.name = ExpandName(at, RequiredAttribute(at, u"name"), false);
    global.is_param = local == u"param";
    global.precedence = precedence;
    globals_.push_back(std::move(global));
  } else if (local == u"key") {
    Key key;
    key.at = at;
    key.name = ExpandName(at, RequiredAttribute(at, u"name"), false);
    key.match = CompilePattern(at, RequiredAttribute(at, u"match"));
    key.use = CompileExpression(at, RequiredAttribute(at, u"use"));
    keys_.push_back(std::move(key));
  } else if (local == u"output") {
    ReadOutput(at);
  } else if (local == u"strip-space" || local == u"preserve-space") {
    RegisterSpaceRules(at, precedence, local == u"strip-space");
  } else if (local == u"decimal-format") {
    ReadDecimalFormat(at);
  } else if (local == u"attribute-set") {
    attribute_sets_[NameKey(ExpandName(at, RequiredAttribute(at, u"name"), false))].push_back(at);
  } else if (local == u"namespace-alias") {
    RegisterNamespaceAlias(at);
  }
}

void XsltEngine::RegisterTemplate(const Instr& at, int precedence) {
  Template rule;
  rule.at = at;
  rule.precedence = precedence;
  rule.order = static_cast<int>(templates_.size());
  if (const auto match = Attribute(at, u"match")) rule.patterns = CompilePattern(at, *match);
  if (const auto named = Attribute(at, u"name")) rule.name = ExpandName(at, *named, false);
  if (const auto mode = Attribute(at, u"mode")) rule.mode = ExpandName(at, *mode, false);
  if (const auto priority = Attribute(at, u"priority")) {
    const double value = XPathStringToNumber(*priority);
    if (!std::isnan(value)) rule.priority = value;
  }
  if (rule.patterns.empty() && rule.name.local_part.empty()) Fail(u"xsl:template needs a match or a name");
  templates_.push_back(std::move(rule));
}

void XsltEngine::RegisterSpaceRules(const Instr& at, int precedence, bool strip) {
  const WideString elements = RequiredAttribute(at, u"elements");
  for (WideView test : SplitSpace(elements)) {
    SpaceRule rule;
    rule.strip = strip;
    rule.precedence = precedence;
    if (test == u"*") {
      rule.any_namespace = true;
    } else if (test.ends_with(u":*")) {
      const auto uri = LookupPrefix(at, test.substr(0, test.size() - 2));
      if (!uri) Fail(u"undeclared prefix in " + WideString(test));
      rule.name.uri = *uri;
    } else {
      rule.name = ExpandName(at, test, false);
    }
    space_rules_.push_back(std::move(rule));
  }
}

void XsltEngine::ReadDecimalFormat(const Instr& at) {
  const auto name = Attribute(at, u"name");
  DecimalFormat& format = decimal_formats_[NameKey(name ? ExpandName(at, *name, false) : XmlExpandedName{})];
  const auto character = [&](WideView attribute, char16_t& out) {
    if (const auto value = Attribute(at, attribute); value && value->size() == 1) out = (*value)[0];
  };
  character(u"decimal-separator", format.decimal_separator);
  character(u"grouping-separator", format.grouping_separator);
  character(u"minus-sign", format.minus_sign);
  character(u"percent", format.percent);
  character(u"per-mille", format.per_mille);
  character(u"zero-digit", format.zero_digit);
  character(u"digit", format.digit);
  character(u"pattern-separator", format.pattern_separator);
  if (const auto value = Attribute(at, u"infinity")) format.infinity = *value;
  if (const auto value = Attribute(at, u"NaN")) format.nan = *value;
}

void XsltEngine::RegisterNamespaceAlias(const Instr& at) {
  const auto prefix_of = [&](WideView attribute) {
    const WideString prefix = RequiredAttribute(at, attribute);
    return prefix == u"#default" ? WideString() : prefix;
  };
  const WideString from = prefix_of(u"stylesheet-prefix");
  const WideString to = prefix_of(u"result-prefix");
  const auto from_uri = LookupPrefix(at, from);
  const auto to_uri = LookupPrefix(at, to);
  if (!from_uri || !to_uri) Fail(u"xsl:namespace-alias names an undeclared prefix");
  namespace_aliases_[*from_uri] = {to, *to_uri};
}

void XsltEngine::ReadOutput(const Instr& at) {
  if (const auto method = Attribute(at, u"method")) {
    const WideView value = Trim(*method);
    if (value == u"xml") output_.method = XsltOutputMethod::Xml;
    if (value == u"html") output_.method = XsltOutputMethod::Html;
    if (value == u"text") output_.method = XsltOutputMethod::Text;
  }
  if (const auto value = Attribute(at, u"indent")) output_.indent = Trim(*value) == u"yes";
  if (const auto value = Attribute(at, u"omit-xml-declaration")) output_.omit_xml_declaration = Trim(*value) == u"yes";
  if (const auto value = Attribute(at, u"standalone")) output_.standalone = Trim(*value) == u"yes";
  if (const auto value = Attribute(at, u"version")) output_.version = *value;
  if (const auto value = Attribute(at, u"encoding")) output_.encoding = *value;
  if (const auto value = Attribute(at, u"media-type")) output_.media_type = *value;
  if (const auto value = Attribute(at, u"doctype-public")) output_.doctype_public = *value;
  if (const auto value = Attribute(at, u"doctype-system")) output_.doctype_system = *value;
  if (const auto value = Attribute(at, u"cdata-section-elements")) {
    for (WideView name : SplitSpace(*value)) output_.cdata_section_elements.push_back(ExpandName(at, name, true));
  }
}

const std::vector<XsltEngine::Pattern>& XsltEngine::CompilePattern(const Instr& at, WideView text) {
  for (const auto& [known, patterns] : Info(at).patterns) {
    if (known == text) return patterns;
  }
  std::vector<Pattern> patterns;
  for (WideView alternative : SplitAlternatives(text)) {
    if (alternative.empty()) Fail(u"empty pattern in \"" + WideString(text) + u"\"");
    XPathExpression expression(alternative);
    BindPrefixes(at, expression, alternative);
    EngineResolver resolver(*this, at);
    WideString message;
    std::unique_ptr<XPathPattern> pattern;
    if (IsError(XPathPattern::Create(pattern, {alternative, &expression, &resolver, &message}))) {
      Fail((message.empty() ? WideString(u"bad pattern") : message) + u": \"" + WideString(alternative) + u"\"");
    }
    const double priority = pattern->GetPriority();
    patterns.push_back({at, std::move(pattern), priority});
  }
  return Info(at).patterns.emplace_back(WideString(text), std::move(patterns)).second;
}

// The stylesheet's nodes.

XsltEngine::NodeInfo& XsltEngine::Info(const Instr& at) {
  if (at.info) return *at.info;
  const auto [found, added] = nodes_.try_emplace({at.sheet, at.node});
  NodeInfo& info = found->second;
  at.info = &info;
  if (!added) return info;
  info.sheet = at.sheet;
  info.node = at.node;
  XmlTreeAccessor& tree = *at.sheet->tree;
  tree.ResetFilter();
  info.type = tree.GetNodeType(at.node);
  for (XmlTreeNode child = tree.GetFirstChild(at.node); child != XmlTreeNode::None; child = tree.GetNextSibling(child))
    info.children.push_back({at.sheet, child});
  if (info.type == XmlTreeNodeType::Text || info.type == XmlTreeNodeType::Cdata) {
    WideString buffer;
    WideView text;
    if (IsError(tree.GetNodeValue(text, at.node, buffer))) Fail(u"the stylesheet cannot be read");
    info.text = WideString(text);
  }
  if (info.type == XmlTreeNodeType::Element) {
    const XmlNameRef name = tree.GetName(at.node);
    info.is_xsl = name.uri == kXsltNamespaceUri;
    info.local = WideString(name.local_part);
    if (info.is_xsl) {
      const auto* found = std::ranges::find(kXslNames, name.local_part);
      if (found != std::end(kXslNames)) info.instruction = static_cast<XslName>(found - std::begin(kXslNames));
    }
    XmlTreeAttributeIterator& attributes = tree.GetAttributes(at.node, {.skip_namespace_declarations = true});
    for (int i = 0; i < attributes.Count(); ++i) {
      XmlTreeAttribute attribute;
      WideString buffer;
      if (IsError(attributes.Get(i, attribute, buffer))) break;
      if (attribute.name.uri.empty() && attribute.name.prefix.empty())
        info.attributes.emplace_back(WideString(attribute.name.local_part), WideString(attribute.value));
    }
  }
  return info;
}

/// Read when first asked for: finding them walks the node's ancestors.
const std::vector<std::pair<WideString, WideString>>& XsltEngine::NamespacesInScope(const Instr& at) {
  NodeInfo& info = Info(at);
  if (info.namespaces) return *info.namespaces;
  XmlTreeAccessor& tree = *at.sheet->tree;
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

const WideString* XsltEngine::FindAttribute(const Instr& at, WideView name) {
  for (const auto& [attribute, value] : Info(at).attributes)
    if (attribute == name) return &value;
  return nullptr;
}

std::optional<WideString> XsltEngine::Attribute(const Instr& at, WideView name) {
  const WideString* value = FindAttribute(at, name);
  if (!value) return std::nullopt;
  return *value;
}

WideString XsltEngine::RequiredAttribute(const Instr& at, WideView name) {
  const WideString* value = FindAttribute(at, name);
  if (!value) Fail(u"xsl:" + WideString(at.sheet->tree->GetName(at.node).local_part) + u" needs " + WideString(name));
  return *value;
}

const WideString& XsltEngine::RequiredName(const Instr& at) {
  const WideString* value = FindAttribute(at, u"name");
  if (!value) Fail(u"xsl:" + Info(at).local + u" needs name");
  return *value;
}

bool XsltEngine::IsXsl(const Instr& at, XslName instruction) { return Info(at).instruction == instruction; }

bool XsltEngine::IsXsl(const Instr& at, WideView local) {
  const NodeInfo& info = Info(at);
  return info.is_xsl && info.local == local;
}

std::optional<WideString> XsltEngine::LookupPrefix(const Instr& at, WideView prefix) {
  if (prefix == u"xml") return WideString(kXmlNamespaceUri);
  for (const auto& [declared, uri] : NamespacesInScope(at))
    if (declared == prefix) return uri;
  if (prefix.empty()) return WideString();
  return std::nullopt;
}

const XmlExpandedName& XsltEngine::ExpandName(const Instr& at, WideView qname, bool use_default) {
  auto& known = Info(at).expanded[use_default ? 1 : 0];
  for (const auto& [text, expanded] : known)
    if (text == qname) return expanded;
  const WideView name = Trim(qname);
  if (!IsQName(name)) Fail(u"not a name: \"" + WideString(qname) + u"\"");
  const size_t colon = name.find(u':');
  XmlExpandedName expanded;
  if (colon == WideView::npos) {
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
    if (kept) known.seen = text.data();
    return known.evaluation;
  }
  XPathExpression expression(text);
  BindPrefixes(at, expression, text);
  EngineResolver resolver(*this, at);
  WideString message;
  Ref<XPathEvaluation> evaluation;
  if (IsError(XPathEvaluation::Create(evaluation, {text, &expression, &resolver, &message}))) {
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
    if (!uri || uri->empty()) Fail(u"undeclared prefix " + WideString(prefix) + u" in \"" + WideString(text) + u"\"");
    expression.SetNamespaceAt(i, *uri);
  }
}

XPathValue XsltEngine::Evaluate(const Instr& at, const Ref<XPathEvaluation>& evaluation, const Context& context) {
  const ScopedValue<const XPathTreeNode*> current(current_, &context.node);
  const ScopedValue<const Instr*> instruction(instruction_, &at);
  // Runners are kept for reuse: making one costs more than many an evaluation does.
  std::unique_ptr<XPathRunner> runner;
  auto& spare = spare_runners_[evaluation.get()];
  if (spare.empty()) {
    runner = evaluation->AcquireRunner();
  } else {
    runner = std::move(spare.back());
    spare.pop_back();
  }
  runner->SetContext(MakeRef<XPathNode>(context.node), context.position, context.size);
  runner->SetHostArgument(reinterpret_cast<uintptr_t>(this));
  runner->SetWantedTypes(XPathResultType::Number, XPathResultType::Boolean, XPathResultType::String,
                         {XPathResultType::Snapshot, XPathResultType::InDocumentOrder});
  const auto check = [&](Status status) {
    if (status == XPATH_DONE) return;
    if (status == STATUS_NO_MEMORY) RaiseOutOfMemory();
    const WideString* message = runner->GetErrorMessage();
    Fail(message && !message->empty() ? *message
                                      : u"the expression \"" + WideString(evaluation->text()) + u"\" failed");
  };
  XPathResultTypes type;
  check(runner->GetResultType(type));
  XPathValue value;
  if (type == XPathResultType::Number) {
    double number = 0;
    check(runner->GetNumber(number));
    value = XPathValue::Number(number);
  } else if (type == XPathResultType::Boolean) {
    bool boolean = false;
    check(runner->GetBoolean(boolean));
    value = XPathValue::Boolean(boolean);
  } else if (type == XPathResultType::String) {
    WideView text;
    check(runner->GetString(text));
    value = XPathValue::String(WideString(text));
  } else {
    size_t length = 0;
    check(runner->GetSnapshotLength(length));
    XPathNodeSet nodes;
    nodes.reserve(length);
    for (size_t i = 0; i < length; ++i) {
      Ref<XPathNode> node;
      check(runner->GetSnapshotItem(node, i) == STATUS_OK ? XPATH_DONE : STATUS_ERROR);
      nodes.push_back(node->tree_node());
    }
    value = XPathValue::Nodes(std::move(nodes));
  }
  // A spare runner holds no node and no value.
  runner->SetContext(nullptr, 0, 0);
  spare_runners_[evaluation.get()].push_back(std::move(runner));
  return value;
}

WideString XsltEngine::AttributeValue(const Instr& at, WideView name, const Context& context) {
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
  if (pieces->size() == 1 && !pieces->front().expression) return pieces->front().text;
  WideString result;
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
  return std::ranges::any_of(patterns, [&](const Pattern& pattern) { return Matches(pattern, node); });
}

bool XsltEngine::Matches(const Pattern& pattern, const XPathTreeNode& node) {
  // The predicates and selections of a pattern read the variables and functions in scope at its instruction.
  class Host final : public XPathPatternHost {
   public:
    Host(XsltEngine& engine, const Instr& at) : engine_(engine), at_(at) {}
    XPathValue EvaluateForPattern(const Ref<XPathEvaluation>& evaluation, const XPathTreeNode& context) override {
      return engine_.Evaluate(at_, evaluation, {context, 1, 1});
    }

   private:
    XsltEngine& engine_;
    const Instr& at_;
  } host(*this, pattern.at);
  return pattern.pattern->Matches(node, pattern_indexes_, host);
}

// Running.

void XsltEngine::CheckDepth() {
  if (++depth_ > kMaxTemplateDepth || StackUsed() > kMaxStackBytes) Fail(u"templates call each other too deeply");
}

uintptr_t XsltEngine::StackUsed() const {
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return stack_start_ > here ? stack_start_ - here : here - stack_start_;
}

void XsltEngine::CheckNesting() {
  if (StackUsed() > kMaxStackBytes) Fail(u"the stylesheet or what it copies nests too deeply");
}

Status XsltEngine::Transform(XmlTreeAccessor& source, const Url& base, std::span<const XsltParameter> parameters,
                             XsltOutputHandler& out) {
  RETURN_IF_ERROR(Begin(source, base, parameters, out));
  bool finished = false;
  while (!finished) RETURN_IF_ERROR(Continue(INT32_MAX, finished));
  return STATUS_OK;
}

struct XsltEngine::SortRun {
  struct Key {
    Instr sort;
    Ref<XPathEvaluation> evaluation;
    bool number = false;
    bool descending = false;
    bool upper_first = false;
    std::vector<WideString> texts;
    std::vector<double> numbers;
  };
  std::vector<Key> keys;
  /// The key being read, and the node whose value it reads next.
  size_t key = 0;
  uint32_t node = 0;
};

namespace {

/// Keys read in one step; each counts as a step of the slice.
constexpr uint32_t kSortKeysPerStep = 64;

}  // namespace

bool XsltEngine::SortNodes(Frame& frame, const Instr& at) {
  std::vector<XPathTreeNode>& nodes = frame.nodes;
  const uint32_t size = static_cast<uint32_t>(nodes.size());
  if (!frame.sorting) {
    auto run = std::make_shared<SortRun>();
    for (const Instr& sort : Children(at)) {
      if (!IsXsl(sort, XslName::Sort)) continue;
      SortRun::Key& key = run->keys.emplace_back();
      key.sort = sort;
      key.number = AttributeValue(sort, u"data-type", frame.context) == u"number";
      key.descending = AttributeValue(sort, u"order", frame.context) == u"descending";
      key.upper_first = AttributeValue(sort, u"case-order", frame.context) != u"lower-first";
      key.evaluation = CompileExpression(sort, Attribute(sort, u"select").value_or(u"."));
    }
    if (run->keys.empty() || size < 2) return true;
    frame.sorting = std::move(run);
  }
  SortRun& run = *frame.sorting;
  // The keys are read a few nodes at a time, so that a long list is sorted over several slices.
  for (uint32_t read = 0; run.key < run.keys.size() && read < kSortKeysPerStep; ++read) {
    SortRun::Key& key = run.keys[run.key];
    const XPathValue value = Evaluate(key.sort, key.evaluation, {nodes[run.node], run.node + 1, size});
    if (key.number) {
      key.numbers.push_back(value.ToNumber());
    } else {
      key.texts.push_back(value.ToString());
    }
    if (++run.node == size) {
      run.node = 0;
      ++run.key;
    }
  }
  extra_steps_ += kSortKeysPerStep - 1;
  if (run.key < run.keys.size()) return false;

  const std::shared_ptr<SortRun> done = std::move(frame.sorting);
  std::vector<uint32_t> order(size);
  for (uint32_t i = 0; i < size; ++i) order[i] = i;
  std::ranges::stable_sort(order, [&](uint32_t a, uint32_t b) {
    for (const SortRun::Key& key : done->keys) {
      int comparison = 0;
      if (key.number) {
        const double x = key.numbers[a];
        const double y = key.numbers[b];
        if (std::isnan(x) || std::isnan(y)) {
          comparison = std::isnan(x) == std::isnan(y) ? 0 : std::isnan(x) ? -1 : 1;
        } else {
          comparison = x < y ? -1 : x > y ? 1 : 0;
        }
      } else {
        comparison = CompareText(key.texts[a], key.texts[b], key.upper_first);
      }
      if (key.descending) comparison = -comparison;
      if (comparison != 0) return comparison < 0;
    }
    return false;
  });
  // The sort itself is not divided: it ends the slice, the more surely the longer the list. The square of the count
  // saturates rather than wrapping.
  const int64_t square = static_cast<int64_t>(size) * size;
  extra_steps_ += std::min<int64_t>(square, INT32_MAX);
  std::vector<XPathTreeNode> sorted;
  sorted.reserve(size);
  for (uint32_t index : order) sorted.push_back(nodes[index]);
  nodes = std::move(sorted);
  return true;
}

/// The namespace nodes that an element brings along; a literal result element leaves out the XSLT namespace and the
/// excluded ones.
void XsltEngine::OutNamespaces(XmlTreeAccessor& tree, XmlTreeNode element, const Instr* literal) {
  if (literal) {
    // What a literal result element declares depends on the stylesheet alone.
    NodeInfo& info = Info(*literal);
    if (!info.literal_namespaces) info.literal_namespaces = NamespacesOf(tree, element, literal);
    for (const auto& [prefix, uri] : *Info(*literal).literal_namespaces) OutNamespace(prefix, uri);
    return;
  }
  for (const auto& [prefix, uri] : NamespacesOf(tree, element, nullptr)) OutNamespace(prefix, uri);
}

void XsltEngine::OutNamespace(const WideString& prefix, const WideString& uri) {
  if (prefix.empty()) {
    OutAttribute({kXmlnsNamespaceUri, u"xmlns", u""}, uri);
  } else {
    OutAttribute({kXmlnsNamespaceUri, prefix, u"xmlns"}, uri);
  }
}

std::vector<std::pair<WideString, WideString>> XsltEngine::NamespacesOf(XmlTreeAccessor& tree, XmlTreeNode element,
                                                                        const Instr* literal) {
  XmlTreeNamespaceIterator* namespaces = nullptr;
  if (IsError(tree.OpenNamespaces(namespaces, element)) || !namespaces) return {};
  // The element's own declarations come first, in the order that it makes them, then those that it inherits.
  std::vector<std::pair<WideString, WideString>> candidates;
  XmlTreeAttributeIterator& attributes = tree.GetAttributes(element, {});
  for (int i = 0; i < attributes.Count(); ++i) {
    XmlTreeAttribute attribute;
    WideString buffer;
    if (IsError(attributes.Get(i, attribute, buffer))) break;
    if (attribute.name.IsNamespaceDeclaration() && !attribute.value.empty())
      candidates.emplace_back(WideString(attribute.name.DeclaredPrefix()), WideString(attribute.value));
  }
  // Reading the attributes may have moved the tree's iterators.
  if (IsError(tree.OpenNamespaces(namespaces, element)) || !namespaces) return {};
  for (int i = 0; i < namespaces->Count(); ++i) {
    WideView uri;
    WideView prefix;
    if (namespaces->Get(i, uri, prefix)) candidates.emplace_back(WideString(prefix), WideString(uri));
  }
  std::vector<std::pair<WideString, WideString>> declarations;
  std::vector<WideString> excluded = excluded_uris_;
  if (literal) {
    XmlTreeAttribute attribute;
    WideString buffer;
    if (IsOk(tree.GetAttribute(element, {kXsltNamespaceUri, u"exclude-result-prefixes", u""}, attribute, buffer))) {
      for (WideView prefix : SplitSpace(attribute.value)) {
        const auto uri = LookupPrefix(*literal, prefix == u"#default" ? WideView() : prefix);
        if (uri) excluded.push_back(*uri);
      }
    }
  }
  for (auto& [prefix, uri] : candidates) {
    if (prefix == u"xml") continue;
    if (literal && (uri == kXsltNamespaceUri || std::ranges::find(excluded, uri) != excluded.end())) continue;
    WideString result_uri = std::move(uri);
    if (literal) {
      if (const auto alias = namespace_aliases_.find(result_uri); alias != namespace_aliases_.end()) {
        result_uri = alias->second.second;
        // An alias to no namespace declares nothing: the names that need it have lost their prefix.
        if (result_uri.empty()) continue;
      }
    }
    const WideString& declared = prefix;  // Some compilers refuse to capture a structured binding.
    if (std::ranges::any_of(declarations, [&](const auto& each) { return each.first == declared; })) continue;
    declarations.emplace_back(std::move(prefix), std::move(result_uri));
  }
  return declarations;
}

void XsltEngine::CopyNode(const XPathTreeNode& node, bool deep) {
  CheckNesting();
  switch (node.kind) {
    case XPathNodeKind::Root:
      if (deep)
        for (const XPathTreeNode& child : ChildrenOf(node)) CopyNode(child, true);
      break;
    case XPathNodeKind::Element: {
      const XmlCompleteName name(node.tree->GetName(node.handle));
      OutStart(name.AsRef());
      OutNamespaces(*node.tree, node.handle, nullptr);
      if (deep) {
        for (const XPathTreeNode& attribute : AttributesOf(node)) CopyNode(attribute, false);
        for (const XPathTreeNode& child : ChildrenOf(node)) CopyNode(child, true);
      }
      OutEnd(name.AsRef());
      break;
    }
    case XPathNodeKind::Attribute: OutAttribute(node.name.AsRef(), node.GetStringValue()); break;
    case XPathNodeKind::Namespace: {
      const WideString prefix = node.name.local_part;
      if (prefix.empty()) {
        OutAttribute({kXmlnsNamespaceUri, u"xmlns", u""}, node.name.uri);
      } else {
        OutAttribute({kXmlnsNamespaceUri, prefix, u"xmlns"}, node.name.uri);
      }
      break;
    }
    case XPathNodeKind::Text: OutText(node.GetStringValue(), false); break;
    case XPathNodeKind::Comment:
      can_add_attribute_ = false;
      out_->Comment(node.GetStringValue());
      break;
    case XPathNodeKind::ProcessingInstruction:
      can_add_attribute_ = false;
      out_->ProcessingInstruction(node.tree->GetPITarget(node.handle), node.GetStringValue());
      break;
    default: break;
  }
}

// Output.

void XsltEngine::OutStart(const XmlNameRef& name) {
  out_->StartElement(name);
  can_add_attribute_ = true;
}

void XsltEngine::OutAttribute(const XmlNameRef& name, WideView value) {
  if (!can_add_attribute_) return;  // XSLT 1.0 lets an attribute after children be ignored.
  out_->AddAttribute(name, value, {});
}

void XsltEngine::OutText(WideView text, bool disable_escaping) {
  if (text.empty()) return;
  can_add_attribute_ = false;
  if (!out_->Text(text, disable_escaping) && !out_->Text(text, false)) Fail(u"the output refuses text");
}

void XsltEngine::OutEnd(const XmlNameRef& name) {
  can_add_attribute_ = false;
  out_->EndElement(name);
}

// Functions.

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
      return XPathValue::Nodes(
          XPathNodeSet{current_ && current_->IsValid() ? *current_ : call.context_node->tree_node()});
    case Function::GenerateId: {
      XPathTreeNode node = call.context_node->tree_node();
      if (!call.arguments.empty()) {
        Ref<XPathNode> first;
        if (call.arguments[0]->GetSingleNode(first) != XPATH_DONE)
          FailArgument(*call.arguments[0], u"generate-id() needs a node-set");
        if (!first) return XPathValue::String({});
        node = first->tree_node();
      }
      const auto [found, added] = ids_.emplace(node, ids_.size() + 1);
      return XPathValue::String(u"id" + XPathNumberToString(static_cast<double>(found->second)));
    }
    case Function::Key: return KeyFunction(call);
    case Function::Document: return DocumentFunction(call);
    case Function::SystemProperty: {
      const WideString name = string_argument(0);
      const Instr& at = *instruction_;
      const XmlExpandedName expanded = instruction_ ? ExpandName(at, name, false) : XmlExpandedName{};
      if (expanded.uri != kXsltNamespaceUri) return XPathValue::String({});
      if (expanded.local_part == u"version") return XPathValue::Number(1.0);
      if (expanded.local_part == u"vendor") return XPathValue::String(u"Torvi");
      return XPathValue::String({});
    }
    case Function::FunctionAvailable: {
      if (call.arguments.size() != 1 || !instruction_) Fail(u"function-available() takes one argument");
      const XmlExpandedName& name = ExpandName(*instruction_, string_argument(0), false);
      return XPathValue::Boolean(FindFunction(name) || XPathIsCoreFunctionName(name));
    }
    case Function::ElementAvailable: {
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
    case Function::UnparsedEntityUri: return UnparsedEntityUri(call.context_node->GetTree(), string_argument(0));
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
  std::unordered_multimap<WideString, XPathTreeNode>& entries = key_indexes_[index];
  if (frame.value.IsNodeSet()) {
    for (const XPathTreeNode& each : frame.value.nodes()) entries.emplace(each.GetStringValue(), node);
  } else {
    entries.emplace(frame.value.ToString(), node);
  }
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
    std::unordered_multimap<WideString, XPathTreeNode> entries;
    bool known = false;
    for (const Key& key : keys_) {
      if (key.name != name) continue;
      known = true;
      std::vector<XPathTreeNode> candidates;
      tree.ResetFilter();
      for (XmlTreeNode handle = tree.GetRoot(); handle != XmlTreeNode::None; handle = tree.GetNextInDocument(handle)) {
        const XPathTreeNode node = XPathTreeNode::Of(tree, handle);
        candidates.push_back(node);
        for (const XPathTreeNode& attribute : AttributesOf(node)) candidates.push_back(attribute);
        tree.ResetFilter();
      }
      for (const XPathTreeNode& node : candidates) {
        if (!Matches(key.match, node)) continue;
        const XPathValue use = Evaluate(key.at, key.use, {node, 1, 1});
        if (use.IsNodeSet()) {
          for (const XPathTreeNode& each : use.nodes()) entries.emplace(each.GetStringValue(), node);
        } else {
          entries.emplace(use.ToString(), node);
        }
      }
    }
    static_cast<void>(known);  // An unknown key indexes nothing.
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
  XPathNodeSet nodes;
  for (const WideString& value : values) {
    const auto [first, last] = index->second.equal_range(value);
    for (auto it = first; it != last; ++it) nodes.push_back(it->second);
  }
  XPathSortNodes(nodes);
  return XPathValue::Nodes(std::move(nodes));
}

XmlTreeAccessor* XsltEngine::LoadDocument(const Url& url) {
  const WideString address = url.UniName();
  if (const auto found = documents_.find(address); found != documents_.end()) return found->second;
  XmlTreeAccessor* loaded = loader_.LoadTree(XsltResource::Document, url);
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
    if (Trim(address).empty() && !base) {
      add(*instruction_->sheet->original, fragment);
      continue;
    }
    if (XmlTreeAccessor* tree = LoadDocument(UrlApi::GetRelativeUrl(from, Trim(address)))) add(*tree, fragment);
  }
  XPathSortNodes(nodes);
  return XPathValue::Nodes(std::move(nodes));
}

}  // namespace torvi
