// Loading a stylesheet: its tree copied, its imports and includes read, its top-level elements registered.
#include <algorithm>
#include <cmath>

#include "url/url_api.h"
#include "xml/names/xml_characters.h"
#include "xslt/engine/xslt_engine.h"
#include "xslt/engine/xslt_program.h"

namespace torvi {

namespace {

constexpr int kMaxImportDepth = 32;

}  // namespace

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
  // Adjacent texts are one text, and in a stylesheet comments and processing instructions are as if they were not
  // there: a run is kept or dropped as a whole.
  WideString run;
  bool in_run = false;
  const auto end_run = [&] {
    if (!in_run) return;
    const Level& parent = open.back();
    const bool white = std::ranges::all_of(run, XmlIsSpace);
    if (!white || parent.preserve || !(parent.strip || open.size() == 1)) copy->AddText(run);
    run.clear();
    in_run = false;
  };
  XmlTreeNode node = from.GetFirstChild(from.GetRoot());
  while (!open.empty()) {
    if (node == XmlTreeNode::None) {
      end_run();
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
        end_run();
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
        run += ReadNodeValue(from, node, buffer);
        in_run = true;
        break;
      }
      case XmlTreeNodeType::Comment: {
        if (stylesheet) break;
        end_run();
        WideString buffer;
        copy->AddComment(ReadNodeValue(from, node, buffer));
        break;
      }
      case XmlTreeNodeType::ProcessingInstruction: {
        if (stylesheet) break;
        end_run();
        WideString buffer;
        const WideView value = ReadNodeValue(from, node, buffer);
        copy->AddProcessingInstruction(from.GetPITarget(node), value);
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
    for (const std::unique_ptr<Sheet>& sheet : sheets_) {
      CompileExpressions(*sheet);
      CheckTemplateBodies(*sheet);
    }
    Finish();
    compiled_trees_ = trees_.size();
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

/// Elements that cannot stand where they are in a template body make the stylesheet wrong, also in a template
/// that never runs.
void XsltEngine::CheckTemplateBodies(Sheet& sheet) {
  const XmlTreeNode element = sheet.tree->GetDocumentElement();
  if (element == XmlTreeNode::None) return;
  const Instr root{&sheet, element};
  // A stylesheet written as its one result element is a template body as a whole, and names its version as
  // xsl:version.
  if (!Info(root).is_xsl) {
    XmlTreeAttribute attribute;
    WideString buffer;
    sheet.tree->ResetFilter();
    const bool versioned =
        IsOk(sheet.tree->GetAttribute(element, {kXsltNamespaceUri, u"version", u""}, attribute, buffer)) &&
        attribute.value == u"1.0";
    return CheckTemplateBody(root, versioned);
  }
  const std::optional<WideString> version = Attribute(root, u"version");
  const bool versioned = version && *version == u"1.0";
  // Declarations that this version does not know are ignored with what they hold.
  static constexpr WideView kWithBodies[] = {u"template", u"variable", u"param", u"attribute-set"};
  for (const Instr& top : Children(root)) {
    const NodeInfo& info = Info(top);
    if (info.type == XmlTreeNodeType::Element && info.is_xsl && std::ranges::count(kWithBodies, info.local) > 0)
      CheckTemplateBody(top, versioned);
  }
}

bool XsltEngine::IsKnownAttributeName(WideView name) {
  // clang-format off
  static constexpr WideView kNames[] = {
      u"NaN", u"case-order", u"cdata-section-elements", u"count", u"data-type", u"decimal-separator", u"digit",
      u"disable-output-escaping", u"doctype-public", u"doctype-system", u"elements", u"encoding",
      u"exclude-result-prefixes", u"extension-element-prefixes", u"format", u"from", u"grouping-separator",
      u"grouping-size", u"href", u"id", u"indent", u"infinity", u"lang", u"level", u"match", u"media-type", u"method",
      u"minus-sign", u"mode", u"name", u"namespace", u"omit-xml-declaration", u"order", u"pattern-separator",
      u"per-mille", u"percent", u"priority", u"result-prefix", u"select", u"standalone", u"stylesheet-prefix",
      u"terminate", u"test", u"use", u"use-attribute-sets", u"value", u"version", u"zero-digit",
      // xsl:number's, which the version defines too.
      u"letter-value"};
  // clang-format on
  return std::ranges::count(kNames, name) > 0;
}

// A loop of its own, since a stylesheet may nest deeper than the stack goes.
void XsltEngine::CheckTemplateBody(const Instr& body, bool versioned) {
  // Instructions that check their own children as they compile; a body of any other element may not hold xsl:sort.
  static constexpr XslName kOwnChildren[] = {
      XslName::ApplyTemplates, XslName::ForEach, XslName::CallTemplate, XslName::ApplyImports, XslName::Choose,
      XslName::ValueOf,        XslName::CopyOf,  XslName::Number,       XslName::Text,         XslName::Sort};
  static constexpr XslName kEmpty[] = {XslName::ApplyImports, XslName::ValueOf, XslName::CopyOf, XslName::Number,
                                       XslName::Sort};
  std::vector<Instr> pending = {body};
  while (!pending.empty()) {
    const Instr parent = pending.back();
    pending.pop_back();
    if (!Info(parent).is_xsl && Info(parent).type == XmlTreeNodeType::Element) {
      XmlTreeAccessor& tree = *parent.sheet->tree;
      XmlTreeAttribute attribute;
      WideString buffer;
      tree.ResetFilter();
      if (IsOk(tree.GetAttribute(parent.node, {kXsltNamespaceUri, u"extension-element-prefixes", u""}, attribute,
                                 buffer)))
        CheckExtensionPrefixes(parent, WideString(attribute.value));
    }
    const bool checks_own = Info(parent).is_xsl && std::ranges::count(kOwnChildren, Info(parent).instruction) > 0;
    if (Info(parent).is_xsl && std::ranges::count(kEmpty, Info(parent).instruction) > 0)
      CheckChildren(parent, {}, false);
    if (IsXsl(parent, XslName::Text)) CheckChildren(parent, {}, true);
    for (const Instr& child : Children(parent)) {
      const NodeInfo& info = Info(child);
      if (info.type != XmlTreeNodeType::Element) continue;
      if (info.is_xsl) {
        if (info.instruction == XslName::Sort && !checks_own) Fail(u"misplaced xsl:sort");
        // A stylesheet for a later version may give an instruction attributes that this one does not know. One that
        // this version knows is let pass on any instruction, as stylesheets put the name of a template on
        // xsl:apply-templates.
        // A sort key reads the attributes it knows and passes over the others.
        if (versioned && info.instruction != XslName::Other && info.instruction != XslName::Sort) {
          for (const auto& [name, value] : info.attributes)
            if (!IsKnownAttributeName(name)) Fail(u"invalid attribute");
        }
        if (info.local == u"stylesheet" || info.local == u"transform") Fail(u"root element in xsl:template");
        if (info.instruction == XslName::Other && IsDeclarationName(info.local))
          Fail(u"top-level element in xsl:template");
        // What an instruction unknown here holds is left to its fallback.
        if (info.instruction == XslName::Other) continue;
      }
      pending.push_back(child);
    }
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
  CheckAttributes(root, {u"version", u"exclude-result-prefixes", u"extension-element-prefixes", u"id"});
  const auto version = Attribute(root, u"version");
  if (!version) Fail(u"missing required version attribute");
  // A stylesheet for a later version may hold declarations that this one does not know, and skips them.
  const bool forwards_compatible = *version != u"1.0";
  if (const auto extensions = Attribute(root, u"extension-element-prefixes")) CheckExtensionPrefixes(root, *extensions);
  if (const auto excluded = Attribute(root, u"exclude-result-prefixes")) {
    for (const WideString& uri : ExcludedUris(root, *excluded)) excluded_uris_.push_back(uri);
  }
  bool imports_allowed = true;
  for (const Instr& child : Children(root)) {
    const XmlTreeNodeType type = sheet.tree->GetNodeType(child.node);
    if ((type == XmlTreeNodeType::Text || type == XmlTreeNodeType::Cdata) && !XmlTrimSpace(Info(child).text).empty())
      Fail(u"unexpected character data");
    if (type != XmlTreeNodeType::Element) continue;
    if (IsXsl(child, u"import") && !imports_allowed)
      Fail(u"xsl:import must appear before all other top-level elements");
    imports_allowed = imports_allowed && IsXsl(child, u"import");
    const NodeInfo& info = Info(child);
    if (!info.is_xsl) {
      if (sheet.tree->GetName(child.node).uri.empty()) Fail(u"non-xslt top-level element with null namespace uri");
      continue;
    }
    if (!IsDeclarationName(info.local)) {
      if (info.instruction == XslName::Other && info.local != u"stylesheet" && info.local != u"transform") {
        if (!forwards_compatible) Fail(u"invalid top-level element");
        continue;
      }
      Fail(u"invalid top-level element");
    }
    if (IsXsl(child, u"import") || IsXsl(child, u"include")) {
      CheckAttributes(child, {u"href"});
      const WideString href = RequiredAttribute(child, u"href");
      CheckDeclarationContent(child, {});
      const Url url = UrlApi::GetRelativeUrl(sheet.base, href);
      XmlTreeAccessor* tree =
          loader_->LoadTree(IsXsl(child, u"import") ? XsltResource::Import : XsltResource::Include, url);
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

void XsltEngine::CheckExtensionPrefixes(const Instr& at, WideView prefixes) {
  for (WideView prefix : SplitSpace(prefixes)) {
    if (prefix == u"#default") continue;
    if (!XmlIsNCName(XmlVersion::Xml10, prefix) || !LookupPrefix(at, prefix))
      Fail(u"extension-element-prefixes names an undeclared prefix: " + WideString(prefix));
  }
}

bool XsltEngine::IsDeclarationName(WideView local) {
  static constexpr WideView kNames[] = {u"attribute-set", u"decimal-format",  u"import",      u"include",
                                        u"key",           u"namespace-alias", u"output",      u"param",
                                        u"variable",      u"preserve-space",  u"strip-space", u"template"};
  return std::ranges::find(kNames, local) != std::end(kNames);
}

std::vector<WideString> XsltEngine::ExcludedUris(const Instr& at, WideView prefixes) {
  std::vector<WideString> uris;
  for (WideView prefix : SplitSpace(prefixes)) {
    const auto uri = LookupPrefix(at, prefix == u"#default" ? WideView() : prefix);
    if (!uri || uri->empty()) Fail(u"undeclared prefix in exclude-result-prefixes attribute");
    uris.push_back(*uri);
  }
  return uris;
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
    global.name = ExpandName(at, RequiredName(at), false);
    global.is_param = local == u"param";
    global.precedence = precedence;
    globals_.push_back(std::move(global));
  } else if (local == u"key") {
    // A key takes any attribute; the required ones are asked for in this order.
    Key key;
    key.at = at;
    const WideString name = RequiredAttribute(at, u"name");
    const WideString match = RequiredAttribute(at, u"match");
    const WideString use = RequiredAttribute(at, u"use");
    CheckDeclarationContent(at, {});
    key.name = ExpandName(at, name, false);
    key.match = CompilePattern(at, match);
    key.use = CompileExpression(at, use);
    keys_.push_back(std::move(key));
  } else if (local == u"output") {
    CheckAttributes(at, {u"method", u"version", u"encoding", u"omit-xml-declaration", u"standalone", u"doctype-public",
                         u"doctype-system", u"cdata-section-elements", u"indent", u"media-type"});
    CheckDeclarationContent(at, {});
    ReadOutput(at);
  } else if (local == u"strip-space" || local == u"preserve-space") {
    RegisterSpaceRules(at, precedence, local == u"strip-space");
  } else if (local == u"decimal-format") {
    CheckDeclarationContent(at, {});
    ReadDecimalFormat(at);
  } else if (local == u"attribute-set") {
    CheckAttributes(at, {u"name", u"use-attribute-sets"});
    const XmlExpandedName name = ExpandName(at, RequiredAttribute(at, u"name"), false);
    CheckDeclarationContent(at, {XslName::Attribute});
    attribute_sets_[NameKey(name)].push_back(at);
  } else if (local == u"namespace-alias") {
    RegisterNamespaceAlias(at, precedence);
  }
}

void XsltEngine::CheckAttributes(const Instr& at, std::initializer_list<WideView> allowed) {
  for (const auto& [name, value] : Info(at).attributes)
    if (std::ranges::find(allowed, WideView(name)) == allowed.end()) Fail(u"invalid attribute");
}

void XsltEngine::CheckDeclarationContent(const Instr& at, std::initializer_list<XslName> allowed) {
  for (const Instr& child : Children(at)) {
    const NodeInfo& info = Info(child);
    if (info.type == XmlTreeNodeType::Element) {
      if (!info.is_xsl || std::ranges::find(allowed, info.instruction) == allowed.end())
        Fail(u"unexpected element in xsl:" + Info(at).local);
    } else if ((info.type == XmlTreeNodeType::Text || info.type == XmlTreeNodeType::Cdata) &&
               !XmlTrimSpace(info.text).empty()) {
      Fail(u"unexpected character data");
    }
  }
}

void XsltEngine::RegisterTemplate(const Instr& at, int precedence) {
  // A stylesheet for a later version may give a template attributes that this one does not know.
  const auto version = Attribute({at.sheet, at.sheet->tree->GetDocumentElement()}, u"version");
  if (version && *version == u"1.0") CheckAttributes(at, {u"match", u"name", u"mode", u"priority"});
  Template rule;
  rule.at = at;
  rule.precedence = precedence;
  rule.order = static_cast<int>(templates_.size());
  if (const auto match = Attribute(at, u"match")) rule.patterns = CompilePattern(at, *match);
  if (const auto named = Attribute(at, u"name")) rule.name = ExpandName(at, *named, false);
  if (const auto mode = Attribute(at, u"mode")) rule.mode = ExpandName(at, *mode, false);
  if (const auto priority = Attribute(at, u"priority")) {
    if (priority->empty()) Fail(u"invalid priority attribute value");
    const double value = XPathStringToNumber(*priority);
    if (!std::isnan(value)) rule.priority = value;
  }
  // One with neither a match nor a name is never applied or called, and harms nothing.
  templates_.push_back(std::move(rule));
}

void XsltEngine::RegisterSpaceRules(const Instr& at, int precedence, bool strip) {
  CheckAttributes(at, {u"elements"});
  const WideString elements = RequiredAttribute(at, u"elements");
  CheckDeclarationContent(at, {});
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
  // The first declaration of a name, in reading order, is the format of that name; a later one changes nothing.
  const auto [place, first] =
      decimal_formats_.try_emplace(NameKey(name ? ExpandName(at, *name, false) : XmlExpandedName{}));
  if (!first) return;
  DecimalFormat& format = place->second;
  const auto character = [&](WideView attribute, char32_t& out) {
    // The first character counts, a surrogate pair as one; an empty value keeps the default.
    const auto value = Attribute(at, attribute);
    size_t first = 0;
    if (value && !value->empty()) out = NextCodePoint(*value, first);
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

void XsltEngine::RegisterNamespaceAlias(const Instr& at, int precedence) {
  CheckAttributes(at, {u"stylesheet-prefix", u"result-prefix"});
  for (const WideView attribute : {u"stylesheet-prefix", u"result-prefix"}) {
    const WideString* prefix = FindAttribute(at, attribute);
    if (prefix && *prefix != u"#default" && !XmlIsNCName(XmlVersion::Xml10, *prefix))
      Fail(u"invalid prefix in xsl:namespace-alias");
  }
  const auto prefix_of = [&](WideView attribute) {
    const WideString prefix = RequiredAttribute(at, attribute);
    return prefix == u"#default" ? WideString() : prefix;
  };
  const WideString from = prefix_of(u"stylesheet-prefix");
  const WideString to = prefix_of(u"result-prefix");
  CheckDeclarationContent(at, {});
  const auto from_uri = LookupPrefix(at, from);
  const auto to_uri = LookupPrefix(at, to);
  if (!from_uri || !to_uri) Fail(u"xsl:namespace-alias names an undeclared prefix");
  // Of the aliases of one namespace, the first of the highest import precedence counts: a stylesheet's own alias
  // overrides those of what it imports, and a second one beside it changes nothing.
  const auto [known, first] = alias_precedence_.try_emplace(*from_uri, precedence);
  if (!first && known->second >= precedence) return;
  known->second = precedence;
  namespace_aliases_[*from_uri] = {to, *to_uri};
}

void XsltEngine::ReadOutput(const Instr& at) {
  if (const auto method = Attribute(at, u"method")) {
    const WideView value = XmlTrimSpace(*method);
    if (value == u"xml") output_.method = XsltOutputMethod::Xml;
    if (value == u"html") output_.method = XsltOutputMethod::Html;
    if (value == u"text") output_.method = XsltOutputMethod::Text;
  }
  if (const auto value = Attribute(at, u"indent")) output_.indent = XmlTrimSpace(*value) == u"yes";
  if (const auto value = Attribute(at, u"omit-xml-declaration"))
    output_.omit_xml_declaration = XmlTrimSpace(*value) == u"yes";
  if (const auto value = Attribute(at, u"standalone")) {
    // Only yes and no say anything; another value leaves the declaration as it was.
    const WideView standalone = XmlTrimSpace(*value);
    if (standalone == u"yes" || standalone == u"no") output_.standalone = standalone == u"yes";
  }
  if (const auto value = Attribute(at, u"version")) output_.version = *value;
  if (const auto value = Attribute(at, u"encoding")) output_.encoding = *value;
  if (const auto value = Attribute(at, u"media-type")) output_.media_type = *value;
  if (const auto value = Attribute(at, u"doctype-public")) output_.doctype_public = *value;
  if (const auto value = Attribute(at, u"doctype-system")) output_.doctype_system = *value;
  if (const auto value = Attribute(at, u"cdata-section-elements")) {
    for (WideView name : SplitSpace(*value)) output_.cdata_section_elements.push_back(ExpandName(at, name, true));
  }
}

}  // namespace torvi
