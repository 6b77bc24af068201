#include "xslt/engine/xslt_engine.h"

#include <algorithm>
#include <cmath>

#include "foundation/scoped_value.h"
#include "foundation/unicode/character_class.h"
#include "url/url_api.h"
#include "xslt/engine/xslt_program.h"

namespace torvi {

namespace {

/// Templates take no native stack, only memory: deep enough for real recursive stylesheets, shallow enough that
/// endless recursion fails while its frames are still small.
constexpr int kMaxTemplateDepth = 10000;
/// What the frames of one transformation may take, a few hundred bytes each.
constexpr size_t kMaxFrames = 65536;
/// The native stack that nested templates may take, measured from where the transformation started.
constexpr uintptr_t kMaxStackBytes = 2 << 20;
constexpr int kMaxImportDepth = 32;

enum class Function {
  Current,
  GenerateId,
  Key,
  Document,
  SystemProperty,
  FunctionAvailable,
  ElementAvailable,
  FormatNumber,
  UnparsedEntityUri
};

struct FunctionEntry {
  WideView name;
  Function function;
  XPathHostType result;
};

constexpr FunctionEntry kFunctions[] = {
    {u"current", Function::Current, XPathHostType::NodeSet},
    {u"generate-id", Function::GenerateId, XPathHostType::String},
    {u"key", Function::Key, XPathHostType::NodeSet},
    {u"document", Function::Document, XPathHostType::NodeSet},
    {u"system-property", Function::SystemProperty, XPathHostType::String},
    {u"function-available", Function::FunctionAvailable, XPathHostType::Boolean},
    {u"element-available", Function::ElementAvailable, XPathHostType::Boolean},
    {u"format-number", Function::FormatNumber, XPathHostType::String},
    {u"unparsed-entity-uri", Function::UnparsedEntityUri, XPathHostType::String},
};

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

bool IsQName(WideView text) {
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
    if (!name.uri.empty()) return STATUS_ERROR;
    for (const FunctionEntry& entry : kFunctions) {
      if (entry.name == name.local_part) {
        function = std::make_unique<EngineFunction>(entry);
        return STATUS_OK;
      }
    }
    return STATUS_ERROR;
  }
  Status ResolveVariable(std::unique_ptr<XPathVariable>& variable, const XmlExpandedName& name) override {
    variable = std::make_unique<EngineVariable>(name, engine_.ResolveVariable(at_, name));
    return STATUS_OK;
  }

 private:
  XsltEngine& engine_;
  const XsltEngine::Instr& at_;
};

}  // namespace

/// Keeps only the text of what it receives: the content of xsl:attribute, xsl:comment and the like.
class TextCaptureHandler final : public XsltOutputHandler {
 public:
  void StartElement(const XmlNameRef&) override { ++inside_element_; }
  void AddAttribute(const XmlNameRef&, WideView, bool, bool) override {}
  bool Text(WideView text, bool) override {
    if (!inside_element_) text_ += text;
    return true;
  }
  void Comment(WideView) override {}
  void ProcessingInstruction(WideView, WideView) override {}
  void EndElement(const XmlNameRef&) override { --inside_element_; }
  Status EndDocument() override { return STATUS_OK; }

  WideString text_;
  int inside_element_ = 0;
};

namespace {

std::vector<XPathTreeNode> ChildrenOf(const XPathTreeNode& node) {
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

std::vector<XPathTreeNode> AttributesOf(const XPathTreeNode& node) {
  std::vector<XPathTreeNode> attributes;
  if (node.kind != XPathNodeKind::Element) return attributes;
  XmlTreeAttributeIterator& iterator = node.tree->GetAttributes(node.handle, false, true);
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

void XsltEngine::Fail(WideString message) {
  if (error_.empty()) error_ = std::move(message);
  RaiseError(STATUS_ERROR);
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
XmlTreeAccessor* XsltEngine::CopyTree(XmlTreeAccessor& from, const Url& base, bool stylesheet) {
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
        bool preserve = parent.preserve;
        XmlTreeAttributeIterator& attributes = from.GetAttributes(node, false, false);
        const int count = attributes.Count();
        for (int i = 0; i < count; ++i) {
          XmlTreeAttribute attribute;
          WideString buffer;
          if (IsError(attributes.Get(i, attribute, buffer))) break;
          if (attribute.name.uri == kXmlNamespaceUri && attribute.name.local_part == u"space")
            preserve = attribute.value == u"preserve" ? true : attribute.value == u"default" ? false : preserve;
          copy->AddAttribute(attribute.name, attribute.value, attribute.is_id);
        }
        const bool strip =
            stylesheet ? !(name.uri == kXsltNamespaceUri && name.local_part == u"text") : StripsSpace(name);
        open.push_back({node, preserve, strip});
        node = from.GetFirstChild(node);
        continue;
      }
      case XmlTreeNodeType::Text:
      case XmlTreeNodeType::Cdata: {
        WideString buffer;
        WideView value;
        if (IsError(from.GetNodeValue(value, node, buffer))) Fail(u"the tree cannot be read");
        const bool white = std::ranges::all_of(value, IsSpace);
        if (!white || parent.preserve || !(parent.strip || open.size() == 1)) copy->AddText(value);
        break;
      }
      case XmlTreeNodeType::Comment: {
        WideString buffer;
        WideView value;
        if (IsError(from.GetNodeValue(value, node, buffer))) Fail(u"the tree cannot be read");
        if (!stylesheet) copy->AddComment(value);
        break;
      }
      case XmlTreeNodeType::ProcessingInstruction: {
        WideString buffer;
        WideView value;
        if (IsError(from.GetNodeValue(value, node, buffer))) Fail(u"the tree cannot be read");
        if (!stylesheet) copy->AddProcessingInstruction(from.GetPITarget(node), value);
        break;
      }
      default: break;
    }
    node = from.GetNextSibling(node);
  }
  static_cast<void>(base);
  trees_.push_back(std::move(copy));
  return trees_.back().get();
}

XsltEngine::Sheet& XsltEngine::AddSheet(XmlTreeAccessor& tree, const Url& base) {
  auto sheet = std::make_unique<Sheet>();
  sheet->tree = CopyTree(tree, base, true);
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
    const WideString elements = RequiredAttribute(at, u"elements");
    for (WideView test : SplitSpace(elements)) {
      SpaceRule rule;
      rule.strip = local == u"strip-space";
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
  } else if (local == u"decimal-format") {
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
  } else if (local == u"attribute-set") {
    attribute_sets_[NameKey(ExpandName(at, RequiredAttribute(at, u"name"), false))].push_back(at);
  } else if (local == u"namespace-alias") {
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
    XmlTreeAttributeIterator& attributes = tree.GetAttributes(at.node, false, true);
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
  XmlTreeAttributeIterator& attributes = tree.GetAttributes(element, false, false);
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
  out_->AddAttribute(name, value, false, true);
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
    if (index >= call.arguments.size() || call.arguments[index]->GetString(text) != XPATH_DONE)
      Fail(u"a function argument cannot be read");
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
        if (call.arguments[0]->GetSingleNode(first) != XPATH_DONE) Fail(u"generate-id() needs a node-set");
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
      if (expanded.local_part == u"vendor") return XPathValue::String(u"Torvi9");
      return XPathValue::String({});
    }
    case Function::FunctionAvailable: {
      const WideString name = string_argument(0);
      if (name.find(u':') != WideString::npos) return XPathValue::Boolean(false);
      const bool ours = std::ranges::any_of(kFunctions, [&](const FunctionEntry& entry) { return entry.name == name; });
      return XPathValue::Boolean(ours || XPathIsCoreFunctionName({u"", name}));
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
    case Function::UnparsedEntityUri: return XPathValue::String({});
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
  if (call.arguments[0]->GetString(name_text) != XPATH_DONE) Fail(u"key() needs a name");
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
  if (call.arguments[1]->GetType(code) != XPATH_DONE) Fail(u"key() cannot read its value");
  if (code == 32) {
    for (Ref<XPathNode> node; call.arguments[1]->GetNextNode(node) == XPATH_DONE && node;)
      values.push_back(node->tree_node().GetStringValue());
  } else {
    WideView text;
    if (call.arguments[1]->GetString(text) != XPATH_DONE) Fail(u"key() cannot read its value");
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
  XmlTreeAccessor* copy = loaded && !space_rules_.empty() ? CopyTree(*loaded, url, false) : loaded;
  documents_[address] = copy;
  return copy;
}

/// document(): a text resolves against the stylesheet, a node's text against the node's document.
XPathValue XsltEngine::DocumentFunction(XPathCallRecord& call) {
  if (call.arguments.empty() || call.arguments.size() > 2 || !instruction_)
    Fail(u"document() takes one or two arguments");
  std::optional<Url> base;
  if (call.arguments.size() == 2) {
    Ref<XPathNode> node;
    if (call.arguments[1]->GetSingleNode(node) != XPATH_DONE) Fail(u"document() needs a node-set as its base");
    if (node) base = node->GetTree().GetBaseUrl();
  }
  std::vector<std::pair<WideString, Url>> addresses;
  int code = 0;
  if (call.arguments[0]->GetType(code) != XPATH_DONE) Fail(u"document() cannot read its argument");
  if (code == 32) {
    for (Ref<XPathNode> node; call.arguments[0]->GetNextNode(node) == XPATH_DONE && node;) {
      const Url node_base = node->GetTree().GetBaseUrl();
      addresses.emplace_back(node->tree_node().GetStringValue(), base.value_or(node_base));
    }
  } else {
    WideView text;
    if (call.arguments[0]->GetString(text) != XPATH_DONE) Fail(u"document() cannot read its argument");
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

// Running the programs.

namespace torvi {

Status XsltEngine::Begin(XmlTreeAccessor& source, const Url& base, std::span<const XsltParameter> parameters,
                         XsltOutputHandler& out) {
  begun_ = true;
  parameters_.assign(parameters.begin(), parameters.end());
  out_ = &out;
  stack_start_ = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  const Status status = TrapFrame::Run([&] {
    if (!entry_program_) Fail(u"the stylesheet is not compiled");
    // The source is read in place unless white space is to be stripped from it.
    source_tree_ = space_rules_.empty() ? &source : CopyTree(source, base, false);
    documents_[base.UniName()] = source_tree_;
    // A global variable is computed when an expression first reads it: one that nothing reads costs nothing.
    const XPathTreeNode root = XPathTreeNode::Of(*source_tree_, source_tree_->GetRoot());
    PushFrame(*entry_program_, {root, 1, 1}, nullptr, false);
  });
  return Ended(status);
}

Status XsltEngine::Continue(int steps, bool& finished) {
  finished = false;
  if (!out_) return STATUS_ERROR;
  stack_start_ = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  const Status status = TrapFrame::Run([&] {
    for (int64_t step = 0; step < steps && !frames_.empty(); ++step) {
      Step();
      step += std::exchange(extra_steps_, 0);
    }
  });
  if (IsError(status)) return Ended(status);
  if (!frames_.empty()) return STATUS_OK;
  finished = true;
  XsltOutputHandler& out = *std::exchange(out_, nullptr);
  return out.EndDocument();
}

Status XsltEngine::Ended(Status status) {
  if (IsOk(status)) return status;
  out_ = nullptr;
  frames_.clear();
  captures_.clear();
  name_stack_.clear();
  depth_ = 0;
  extra_steps_ = 0;
  if (status == STATUS_NO_MEMORY && error_.empty()) error_ = u"out of memory";
  return status;
}

const XPathValue& XsltEngine::GlobalValue(Global& global) {
  if (global.value) return *global.value;
  if (global.computing) Fail(u"the variable " + global.name.local_part + u" depends on itself");
  global.computing = true;
  if (global.is_param) {
    for (const XsltParameter& parameter : parameters_) {
      if (parameter.name == global.name) global.value = parameter.value;
    }
  }
  if (!global.value) {
    const XsltProgram& program = GlobalProgram(global);
    XPathValue value;
    const XPathTreeNode root = XPathTreeNode::Of(*source_tree_, source_tree_->GetRoot());
    // Output goes nowhere but into the fragment that the program builds.
    XsltOutputHandler* saved = std::exchange(out_, nullptr);
    const bool saved_attribute = std::exchange(can_add_attribute_, false);
    PushFrame(program, {root, 1, 1}, nullptr, false);
    frames_.back().global_value = &value;
    frames_.back().global = global.at;
    RunFrame();
    out_ = saved;
    can_add_attribute_ = saved_attribute;
    global.value = std::move(value);
  }
  global.computing = false;
  return *global.value;
}

const XPathValue* XsltEngine::LookupVariable(const NodeInfo* element, const XmlExpandedName& name) {
  if (element) {
    for (size_t i = frames_.size(); i > 0; --i) {
      const Frame& frame = frames_[i - 1];
      for (const Binding& binding : frame.variables)
        if (binding.element == element) return &binding.value;
      const XsltProgramKind kind = frame.program->kind();
      if (kind == XsltProgramKind::Template || kind == XsltProgramKind::GlobalVariable) break;
    }
  }
  Global* best = nullptr;
  for (Global& global : globals_) {
    if (global.name == name && (!best || global.precedence >= best->precedence)) best = &global;
  }
  if (!best) return nullptr;
  return &GlobalValue(*best);
}

/// XSLT 1.0 scoping: a local binding is visible to its following siblings and their descendants.
const XsltEngine::NodeInfo* XsltEngine::FindLocalVariable(const Instr& at, const XmlExpandedName& name) {
  XmlTreeAccessor& tree = *at.sheet->tree;
  tree.ResetFilter();
  const XmlTreeNode top = tree.GetDocumentElement();
  const Instr top_at{at.sheet, top};
  const bool simplified = top == XmlTreeNode::None || !(IsXsl(top_at, u"stylesheet") || IsXsl(top_at, u"transform"));
  for (XmlTreeNode node = at.node; node != XmlTreeNode::None;) {
    tree.ResetFilter();
    const XmlTreeNode parent = tree.GetParent(node);
    if (parent == XmlTreeNode::None || (!simplified && parent == top)) break;
    for (XmlTreeNode sibling = tree.GetPreviousSibling(node); sibling != XmlTreeNode::None;) {
      const Instr each{at.sheet, sibling};
      if (IsXsl(each, XslName::Variable) || IsXsl(each, XslName::Param)) {
        const WideString* declared = FindAttribute(each, u"name");
        if (declared && ExpandName(each, *declared, false) == name) return &Info(each);
      }
      tree.ResetFilter();
      sibling = tree.GetPreviousSibling(sibling);
    }
    node = parent;
  }
  return nullptr;
}

void XsltEngine::PushFrame(const XsltProgram& program, const Context& context, const std::vector<Binding>* received,
                           bool shares_variables) {
  if (frames_.size() >= kMaxFrames) Fail(u"the stylesheet or what it copies nests too deeply");
  if (program.kind() == XsltProgramKind::Template) CheckDepth();
  Frame& frame = frames_.emplace_back();
  frame.program = &program;
  frame.context = context;
  frame.received = received;
  frame.shares_variables = shares_variables;
}

void XsltEngine::PopFrame() {
  if (frames_.back().program->kind() == XsltProgramKind::Template) --depth_;
  frames_.pop_back();
}

void XsltEngine::RunFrame() {
  CheckNesting();
  const size_t base = frames_.size() - 1;
  while (frames_.size() > base) Step();
}

void XsltEngine::Clear(Frame& frame) {
  frame.text.clear();
  frame.constant = nullptr;
}

void XsltEngine::Bind(Frame& frame, const NodeInfo& element, XPathValue value) {
  if (frame.global_value && &element == &Info(frame.global)) {
    *frame.global_value = std::move(value);
    return;
  }
  Frame* owner = &frame;
  for (size_t i = frames_.size() - 1; owner->shares_variables && i > 0; --i) owner = &frames_[i - 1];
  const XmlExpandedName& name = BoundName(element);
  for (Binding& binding : owner->variables) {
    if (binding.element == &element) {
      binding.value = std::move(value);
      return;
    }
  }
  owner->variables.push_back({&element, &name, std::move(value)});
}

const XmlExpandedName& XsltEngine::BoundName(const NodeInfo& element) {
  if (element.bound_name) return *element.bound_name;
  const Instr at = InstrOf(element);
  return ExpandName(at, RequiredName(at), false);
}

void XsltEngine::BindParam(Frame& frame, const NodeInfo& element, XPathValue value) {
  if (frame.pending.empty() || frame.pending.back().call != element.call) frame.pending.push_back({element.call, {}});
  std::vector<Binding>& params = frame.pending.back().params;
  const XmlExpandedName& name = BoundName(element);
  std::erase_if(params, [&](const Binding& binding) { return *binding.name == name; });
  params.push_back({&element, &name, std::move(value)});
}

XPathValue XsltEngine::EvaluateAt(const Frame& frame, uintptr_t expression) {
  const XsltExpressionAttr& holder = frame.program->expressions[expression];
  const Instr at = InstrOf(*holder.element);
  if (!holder.compiled) holder.compiled = CompileExpression(at, holder.text);
  return Evaluate(at, holder.compiled, frame.context);
}

const XsltProgram& XsltEngine::DispatcherFor(const XsltProgram& general, const XPathTreeNode& node) {
  if (general.kind() != XsltProgramKind::ModeDispatcher) return general;
  if (node.kind != XPathNodeKind::Text && node.kind != XPathNodeKind::Comment) return general;
  const auto& dispatcher = static_cast<const XsltDispatcher&>(general);
  const XmlExpandedName* mode = dispatcher.mode ? &*dispatcher.mode : nullptr;
  if (node.kind == XPathNodeKind::Text) {
    if (!dispatcher.text_dispatcher) dispatcher.text_dispatcher = &GetKindDispatcher(mode, XPathNodeType::Text);
    return *dispatcher.text_dispatcher;
  }
  if (!dispatcher.comment_dispatcher) dispatcher.comment_dispatcher = &GetKindDispatcher(mode, XPathNodeType::Comment);
  return *dispatcher.comment_dispatcher;
}

/// Runs the instruction of the frame on top. One that calls another program pushes its frame and runs again when
/// that frame has ended, to take its next node or to go on.
void XsltEngine::Step() {
  // A deque keeps the frame where it is while others are pushed above it.
  Frame& frame = frames_.back();
  const XsltProgram& program = *frame.program;
  XsltInstruction& instruction = const_cast<XsltInstruction&>(program.instructions[frame.index]);
  const uintptr_t operand = instruction.operand;
  const auto element = [&]() -> const NodeInfo& { return *reinterpret_cast<const NodeInfo*>(operand); };
  switch (instruction.opcode) {
    case XsltOpcode::EvalString: {
      const WideString text = EvaluateAt(frame, operand).ToString();
      if (frame.constant) frame.text = *std::exchange(frame.constant, nullptr);
      frame.text += text;
      break;
    }
    case XsltOpcode::EvalBoolean: frame.boolean = EvaluateAt(frame, operand).ToBoolean(); break;
    case XsltOpcode::EvalNumber: frame.value = XPathValue::Number(EvaluateAt(frame, operand).ToNumber()); break;
    case XsltOpcode::EvalNodeList: {
      XPathValue value = EvaluateAt(frame, operand);
      if (!value.IsNodeSet()) Fail(u"\"" + program.expressions[operand].text + u"\" does not give a node-set");
      frame.nodes = value.nodes();
      frame.counter = 0;
      break;
    }
    case XsltOpcode::EvalNodeIterator:
    case XsltOpcode::EvalValue: frame.value = EvaluateAt(frame, operand); break;
    case XsltOpcode::EvalKeyUse: {
      // A use expression sees its node alone.
      const XsltExpressionAttr& holder = program.expressions[operand];
      const Instr at = InstrOf(*holder.element);
      if (!holder.compiled) holder.compiled = CompileExpression(at, holder.text);
      frame.value = Evaluate(at, holder.compiled, {frame.context.node, 1, 1});
      break;
    }
    case XsltOpcode::AppendText:
      if (frame.constant) frame.text = *std::exchange(frame.constant, nullptr);
      frame.text += program.strings[operand];
      break;
    case XsltOpcode::SetText: frame.constant = &program.strings[operand]; break;
    case XsltOpcode::CheckName:
      if (TakeName(frame, operand) == Flow::Moved) return;
      break;
    case XsltOpcode::SetNameNamespace:
      frame.name.uri = WideString(CurrentString(frame));
      Clear(frame);
      break;
    case XsltOpcode::ResolveNamePrefix: ResolveNamePrefix(frame, operand); break;
    case XsltOpcode::StartElement:
      if (operand == kXsltComputedName) {
        name_stack_.push_back(frame.name);
        OutStart(name_stack_.back().AsRef());
      } else {
        OutStart(program.names[operand].AsRef());
      }
      break;
    case XsltOpcode::OutputNamespaces: {
      const Instr at = InstrOf(element());
      OutNamespaces(*at.sheet->tree, at.node, &at);
      break;
    }
    case XsltOpcode::Attribute:
      if (operand == kXsltComputedName) {
        OutComputedAttribute(frame);
      } else {
        OutAttribute(program.names[operand].AsRef(), CurrentString(frame));
      }
      Clear(frame);
      break;
    case XsltOpcode::Text:
      OutText(CurrentString(frame), operand != 0);
      Clear(frame);
      break;
    case XsltOpcode::Comment:
      can_add_attribute_ = false;
      out_->Comment(CurrentString(frame));
      Clear(frame);
      break;
    case XsltOpcode::ProcessingInstruction: OutProcessingInstruction(frame); break;
    case XsltOpcode::EndElement:
      if (operand != kXsltComputedName) {
        OutEnd(program.names[operand].AsRef());
      } else if (!name_stack_.empty()) {
        OutEnd(name_stack_.back().AsRef());
        name_stack_.pop_back();
      }
      break;
    case XsltOpcode::CopyOf: {
      const XPathValue value = std::exchange(frame.value, {});
      if (!value.IsNodeSet()) {
        OutText(value.ToString(), false);
        break;
      }
      for (const XPathTreeNode& node : value.nodes()) CopyNode(node, true);
      break;
    }
    case XsltOpcode::CopyNode:
      if (CopyContextNode(frame, operand) == Flow::Moved) return;
      break;
    case XsltOpcode::MatchPatterns: {
      const size_t start = XsltPatternRunStart(operand);
      const size_t end = start + XsltPatternRunCount(operand);
      frame.boolean = false;
      for (size_t i = start; i < end && !frame.boolean; ++i)
        frame.boolean = Matches(*program.patterns[i], frame.context.node);
      break;
    }
    case XsltOpcode::CallProgram:
    case XsltOpcode::CallProgramShared:
      if (CallProgram(frame, instruction) == Flow::Moved) return;
      break;
    case XsltOpcode::ForEachNode:
    case XsltOpcode::ForEachNodeShared: {
      if (frame.counter >= frame.nodes.size()) {
        frame.nodes.clear();
        frame.counter = 0;
        break;
      }
      const Context context = NextNodeContext(frame);
      PushFrame(*program.programs[operand], context, nullptr, instruction.opcode == XsltOpcode::ForEachNodeShared);
      return;
    }
    case XsltOpcode::ApplyTemplates:
      if (ApplyTemplates(frame, element()) == Flow::Moved) return;
      break;
    case XsltOpcode::BuiltInRule:
      if (ApplyBuiltInRule(frame, instruction) == Flow::Moved) return;
      break;
    case XsltOpcode::Jump: frame.index += operand; return;
    case XsltOpcode::JumpIfTrue:
      if (!frame.boolean) break;
      frame.index += operand;
      return;
    case XsltOpcode::JumpIfFalse:
      if (frame.boolean) break;
      frame.index += operand;
      return;
    case XsltOpcode::BeginCapture:
    case XsltOpcode::BeginFragment: BeginCapture(frame, instruction.opcode == XsltOpcode::BeginFragment); break;
    case XsltOpcode::EndCapture:
    case XsltOpcode::EndFragment: EndCapture(frame); break;
    case XsltOpcode::Sort: {
      XmlTreeAccessor& tree = *element().sheet->tree;
      tree.ResetFilter();
      const Instr parent{element().sheet, tree.GetParent(element().node)};
      if (!SortNodes(frame, parent)) return;
      break;
    }
    case XsltOpcode::NumberValue:
    case XsltOpcode::NumberCount: Number(InstrOf(element()), frame.context); break;
    case XsltOpcode::ParamCheck: frame.boolean = BindReceivedParam(frame, element()); break;
    case XsltOpcode::BindVariableValue: Bind(frame, element(), std::exchange(frame.value, {})); break;
    case XsltOpcode::BindVariableText:
      Bind(frame, element(), XPathValue::String(WideString(CurrentString(frame))));
      Clear(frame);
      break;
    case XsltOpcode::BindVariableFragment:
    case XsltOpcode::BindParamFragment:
      BindFragment(frame, element(), instruction.opcode == XsltOpcode::BindParamFragment);
      break;
    case XsltOpcode::BindParamValue: BindParam(frame, element(), std::exchange(frame.value, {})); break;
    case XsltOpcode::BindParamText:
      BindParam(frame, element(), XPathValue::String(WideString(CurrentString(frame))));
      Clear(frame);
      break;
    case XsltOpcode::DropParams:
      if (!frame.pending.empty()) frame.pending.pop_back();
      break;
    case XsltOpcode::Message: {
      WideString text(CurrentString(frame));
      Clear(frame);
      if (operand) Fail(u"stopped by xsl:message: " + text);
      messages_.push_back(std::move(text));
      break;
    }
    case XsltOpcode::Fail: {
      WideString message = program.strings[operand];
      if (!bad_name_.empty()) message += u": \"" + std::exchange(bad_name_, {}) + u"\"";
      Fail(std::move(message));
    }
    case XsltOpcode::End: PopFrame(); return;
    case XsltOpcode::SelectMatching:
      if (!SelectMatching(frame, operand)) return;
      break;
    case XsltOpcode::IndexKey: IndexKey(frame, element()); break;
    case XsltOpcode::SortSetting: Fail(u"the stylesheet is in error");
  }
  ++frame.index;
}

XsltEngine::Context XsltEngine::NextNodeContext(Frame& frame) {
  const auto position = static_cast<uint32_t>(++frame.counter);
  return {frame.nodes[position - 1], position, static_cast<uint32_t>(frame.nodes.size())};
}

XsltEngine::Flow XsltEngine::TakeName(Frame& frame, uintptr_t jump) {
  const WideString qname(CurrentString(frame));
  Clear(frame);
  if (!IsQName(qname)) {
    bad_name_ = qname;
    frame.index += jump;
    return Flow::Moved;
  }
  const size_t colon = qname.find(u':');
  frame.name.uri.clear();
  frame.name.local_part = colon == WideString::npos ? qname : qname.substr(colon + 1);
  frame.name.prefix = colon == WideString::npos ? WideString() : qname.substr(0, colon);
  return Flow::Next;
}

void XsltEngine::ResolveNamePrefix(Frame& frame, uintptr_t operand) {
  const NodeInfo& scope = *frame.program->namespace_scopes[operand & ~kXsltUseDefaultNamespace];
  if (frame.name.prefix.empty() && !(operand & kXsltUseDefaultNamespace)) {
    frame.name.uri.clear();
    return;
  }
  const auto uri = LookupPrefix(InstrOf(scope), frame.name.prefix);
  if (!uri) Fail(u"undeclared prefix in \"" + frame.name.prefix + u":" + frame.name.local_part + u"\"");
  frame.name.uri = *uri;
}

void XsltEngine::OutComputedAttribute(const Frame& frame) {
  XmlCompleteName name = frame.name;
  if (name.prefix.empty() && name.local_part == u"xmlns")
    Fail(u"xsl:attribute makes an attribute of no name: \"xmlns\"");
  if (name.uri.empty()) name.prefix.clear();
  // "xmlns" would make the attribute a namespace declaration: the serializer is given a prefix of its own.
  if (!name.uri.empty() && (name.prefix.empty() || name.prefix == u"xmlns")) name.prefix = u"ns";
  // The XML namespace is bound to its own prefix, and needs no declaration.
  if (name.uri == kXmlNamespaceUri) name.prefix = u"xml";
  OutAttribute(name.AsRef(), CurrentString(frame));
}

void XsltEngine::OutProcessingInstruction(Frame& frame) {
  if (!frame.name.prefix.empty()) Fail(u"bad processing-instruction name");
  WideString data(CurrentString(frame));
  Clear(frame);
  const size_t start = data.find_first_not_of(u" \t\r\n");
  data.erase(0, start == WideString::npos ? data.size() : start);
  can_add_attribute_ = false;
  out_->ProcessingInstruction(frame.name.local_part, data);
}

XsltEngine::Flow XsltEngine::CopyContextNode(Frame& frame, uintptr_t skip) {
  const XPathTreeNode& node = frame.context.node;
  if (node.kind == XPathNodeKind::Element) {
    name_stack_.emplace_back(node.tree->GetName(node.handle));
    OutStart(name_stack_.back().AsRef());
    OutNamespaces(*node.tree, node.handle, nullptr);
    frame.index += 2;
    return Flow::Moved;
  }
  if (node.kind == XPathNodeKind::Root) return Flow::Next;
  CopyNode(node, false);
  frame.index += skip;
  return Flow::Moved;
}

XsltEngine::Flow XsltEngine::CallProgram(Frame& frame, const XsltInstruction& instruction) {
  if (std::exchange(frame.calling, false)) return Flow::Next;
  const XsltProgram& program = *frame.program;
  const std::vector<Binding>* received = nullptr;
  if (program.kind() == XsltProgramKind::ModeDispatcher) {
    received = frame.received;
  } else if (frame.index > 0 && !frame.pending.empty()) {
    // The with-params of a call are bound just before it.
    const XsltOpcode before = program.instructions[frame.index - 1].opcode;
    if (before == XsltOpcode::BindParamValue || before == XsltOpcode::BindParamText ||
        before == XsltOpcode::BindParamFragment)
      received = &frame.pending.back().params;
  }
  frame.calling = true;
  const Context context = frame.context;
  PushFrame(*program.programs[instruction.operand], context, received,
            instruction.opcode == XsltOpcode::CallProgramShared);
  return Flow::Moved;
}

XsltEngine::Flow XsltEngine::ApplyTemplates(Frame& frame, const NodeInfo& apply) {
  if (!apply.dispatcher) {
    const Instr at = InstrOf(apply);
    const WideString* mode_text = FindAttribute(at, u"mode");
    const XmlExpandedName* mode = mode_text ? &ExpandName(at, *mode_text, false) : nullptr;
    // Only the rules that can match what the select expression gives take part.
    const WideString* select = FindAttribute(at, u"select");
    const XPathNodeTestSet* selected = CompileExpression(at, select ? WideView(*select) : u"node()")->GetNodeTestSet();
    const_cast<NodeInfo&>(apply).dispatcher = &GetDispatcher(mode, nullptr, selected, true);
  }
  if (frame.counter >= frame.nodes.size()) {
    frame.nodes.clear();
    frame.counter = 0;
    return Flow::Next;
  }
  const std::vector<Binding>* received =
      frame.pending.empty() || frame.pending.back().call != &apply ? nullptr : &frame.pending.back().params;
  const Context context = NextNodeContext(frame);
  PushFrame(DispatcherFor(*apply.dispatcher, context.node), context, received, false);
  return Flow::Moved;
}

XsltEngine::Flow XsltEngine::ApplyBuiltInRule(Frame& frame, XsltInstruction& instruction) {
  const XPathTreeNode& node = frame.context.node;
  if (node.kind == XPathNodeKind::Text || node.kind == XPathNodeKind::Attribute) {
    OutText(node.GetStringValue(), false);
    return Flow::Next;
  }
  if (node.kind != XPathNodeKind::Root && node.kind != XPathNodeKind::Element) return Flow::Next;
  if (!frame.children_gathered) {
    frame.children_gathered = true;
    frame.nodes = ChildrenOf(node);
    frame.counter = 0;
  }
  if (frame.counter >= frame.nodes.size()) return Flow::Next;
  // The operand caches the general dispatcher of the rule's mode, found the first time.
  if (!instruction.operand) {
    const auto& dispatcher = static_cast<const XsltDispatcher&>(*frame.program);
    instruction.operand =
        reinterpret_cast<uintptr_t>(&GetModeDispatcher(dispatcher.mode ? &*dispatcher.mode : nullptr));
  }
  const auto& general = *reinterpret_cast<const XsltProgram*>(instruction.operand);
  const Context context = NextNodeContext(frame);
  // What the dispatcher received goes on to the templates that the built-in rule reaches.
  PushFrame(DispatcherFor(general, context.node), context, frame.received, false);
  return Flow::Moved;
}

void XsltEngine::BeginCapture(Frame& frame, bool fragment) {
  Capture capture;
  capture.saved_out = out_;
  capture.saved_can_add_attribute = can_add_attribute_;
  capture.saved_name = frame.name;
  capture.saved_text = std::move(frame.text);
  Clear(frame);
  if (fragment) {
    capture.fragment = std::make_unique<StoredTree>();
    out_ = capture.fragment.get();
  } else {
    capture.text = std::make_unique<TextCaptureHandler>();
    out_ = capture.text.get();
  }
  can_add_attribute_ = false;
  captures_.push_back(std::move(capture));
}

void XsltEngine::EndCapture(Frame& frame) {
  if (captures_.empty()) Fail(u"the stylesheet is in error");
  Capture capture = std::move(captures_.back());
  captures_.pop_back();
  out_ = capture.saved_out;
  can_add_attribute_ = capture.saved_can_add_attribute;
  frame.name = std::move(capture.saved_name);
  frame.text = std::move(capture.saved_text);
  frame.constant = nullptr;
  if (capture.text) {
    frame.text += capture.text->text_;
  } else {
    frame.fragment = std::move(capture.fragment);
  }
}

bool XsltEngine::BindReceivedParam(Frame& frame, const NodeInfo& param) {
  const XmlExpandedName& name = BoundName(param);
  if (!frame.received) return false;
  for (const Binding& binding : *frame.received) {
    if (*binding.name != name) continue;
    Bind(frame, param, binding.value);
    return true;
  }
  return false;
}

void XsltEngine::BindFragment(Frame& frame, const NodeInfo& element, bool as_param) {
  if (!frame.fragment) Fail(u"the stylesheet is in error");
  StoredTree& tree = *frame.fragment;
  trees_.push_back(std::move(frame.fragment));
  XPathValue value = XPathValue::Nodes(XPathNodeSet{XPathTreeNode::Of(tree, tree.GetRoot())});
  if (as_param) {
    BindParam(frame, element, std::move(value));
  } else {
    Bind(frame, element, std::move(value));
  }
}

}  // namespace torvi
