// Compiles the templates of a stylesheet into programs, and orders its template rules into dispatchers.

#include <algorithm>
#include <functional>

#include "xslt/engine/xslt_engine.h"
#include "xslt/engine/xslt_program.h"

namespace torvi {

namespace {

// An empty local part in a rule stands for no mode. A dispatcher without a mode takes just those
// rules; one with a mode needs both the namespace and the local part to be equal.
bool SameMode(const std::optional<XmlExpandedName>& dispatcher, const XmlExpandedName& rule) {
  if (!dispatcher) return rule.local_part.empty();
  return !rule.local_part.empty() && dispatcher->uri == rule.uri && dispatcher->local_part == rule.local_part;
}

WideString InvalidValueTemplate(WideView source) {
  return Concat(u"invalid attribute value template: \"", source, u"\"");
}

}  // namespace

// Each builder gets a lookup into namespace_aliases_ that returns null for a URI without an alias.
// The returned pointer leads into the map, so an entry must stay in place while it is in use.
XsltProgramBuilder XsltEngine::NewBuilder() {
  return XsltProgramBuilder([this](const WideString& uri) -> const WideString* {
    const auto alias = namespace_aliases_.find(uri);
    return alias == namespace_aliases_.end() ? nullptr : &alias->second.second;
  });
}

// Compiles everything the first time it is called. The flag is set before the work, so if an error
// cut the first attempt short, entry_program_ is still null and a later call fails at once instead
// of compiling over half-made programs.
void XsltEngine::Finish() {
  if (compile_started_) {
    if (!entry_program_) Fail(u"the stylesheet did not compile");
    return;
  }
  compile_started_ = true;
  // Every body exists before any is compiled, so that calls may name templates that come later.
  for (Template& rule : templates_) rule.body = std::make_unique<XsltProgram>(XsltProgramKind::Template);
  for (Template& rule : templates_) CompileTemplate(rule);
  // Compiling may ask for further dispatchers.
  for (size_t i = 0; i < dispatchers_.size(); ++i) {
    // Dispatchers made for xsl:apply-imports are still empty here. Counting by index and reading
    // the size anew each time allows the vector to grow meanwhile; the dispatchers themselves do
    // not move, as the vector holds pointers.
    if (!dispatchers_[i]->compiled) CompileDispatcher(*dispatchers_[i]);
  }
  // The run starts with the rules that have no mode, over all precedences and node kinds.
  const XsltProgram& start = GetDispatcher(nullptr, nullptr, nullptr, true);
  // With neither globals nor keys the start dispatcher is itself the entry. Otherwise a root
  // program is put in front of it, which indexes the keys, if there are some, and then calls it.
  if (globals_.empty() && keys_.empty()) {
    entry_program_ = &start;
    return;
  }
  root_program_ = std::make_unique<XsltProgram>(XsltProgramKind::Plain);
  XsltProgramBuilder builder = NewBuilder();
  if (!keys_.empty()) {
    // Every key is indexed before the first template runs: each node that a key's pattern matches is visited once.
    key_program_ = std::make_unique<XsltProgram>(XsltProgramKind::Plain);
    XsltProgramBuilder keys = NewBuilder();
    // The patterns of all keys together, to select the nodes worth visiting. The pointers lead
    // into each key's own list, so the keys must not change afterwards.
    std::vector<const Pattern*> all;
    for (const Key& key : keys_) {
      std::vector<const Pattern*> own;
      for (const Pattern& pattern : key.match) own.push_back(&pattern);
      all.insert(all.end(), own.begin(), own.end());
      // A selected node matches at least one pattern of some key. With a single key that settles
      // it; with several, each key must test its own patterns. With keys on `a|b` and on `c`, a
      // `c` node is selected, fails the first test, jumps over that key's two instructions and is
      // indexed by the second.
      const bool test = keys_.size() > 1;
      size_t skip = 0;
      if (test) {
        keys.Emit(XsltOpcode::MatchPatterns, keys.AddPatternRun(own));
        skip = keys.EmitJump(XsltOpcode::JumpIfFalse);
      }
      keys.Emit(XsltOpcode::EvalKeyUse, keys.AddExpression(RequiredAttribute(key.at, u"use"), &Info(key.at)));
      keys.Emit(XsltOpcode::IndexKey, reinterpret_cast<uintptr_t>(&Info(key.at)));
      if (test) keys.PatchJump(skip);
    }
    keys.Finish(*key_program_);
    // The selection goes by the union of all patterns, then key_program_ runs for each node
    // selected. Both must come before the call of the start dispatcher below, as templates may
    // look keys up.
    builder.Emit(XsltOpcode::SelectMatching, builder.AddPatternRun(all));
    builder.Emit(XsltOpcode::ForEachNode, builder.AddProgram(key_program_.get()));
  }
  builder.Emit(XsltOpcode::CallProgram, builder.AddProgram(&start));
  builder.Finish(*root_program_);
  entry_program_ = root_program_.get();
}

// Fills the body that Finish made beforehand. Other programs may already hold its address, so it
// must be filled in place and not replaced.
void XsltEngine::CompileTemplate(Template& rule) {
  XsltProgramBuilder builder = NewBuilder();
  CompileBody(rule.at, builder, true);
  builder.Finish(*rule.body);
  if (!rule.mode.local_part.empty()) rule.body->set_mode_name(rule.mode);
}

// Finds the dispatcher for this mode, import entry and filter, or makes it. Without compile_now
// the result may still be empty: its address is good to emit, and Finish fills it after the
// templates. Null for the mode and a mode with an empty local part mean the same.
const XsltProgram& XsltEngine::GetDispatcher(const XmlExpandedName* mode, const Sheet* import_entry,
                                             const XPathNodeTestSet* filter, bool compile_now) {
  const bool has_mode = mode && !mode->local_part.empty();
  XsltDispatcher* found = nullptr;
  for (const std::unique_ptr<XsltDispatcher>& dispatcher : dispatchers_) {
    // Entry and filter are compared by address, so callers must pass the same filter object each
    // time to get the same dispatcher.
    if (dispatcher->import_entry != import_entry || dispatcher->filter != filter) continue;
    if (dispatcher->mode.has_value() != has_mode) continue;
    if (has_mode && (dispatcher->mode->uri != mode->uri || dispatcher->mode->local_part != mode->local_part)) continue;
    found = dispatcher.get();
    break;
  }
  if (!found) {
    auto made = std::make_unique<XsltDispatcher>();
    if (has_mode) {
      made->mode = *mode;
      made->set_mode_name(*mode);
    }
    made->import_entry = import_entry;
    made->filter = filter;
    found = made.get();
    dispatchers_.push_back(std::move(made));
  }
  if (compile_now && !found->compiled) CompileDispatcher(*found);
  // When the first rule of a filtered dispatcher fits every node of the filter, the caller gets
  // that template's body and saves the step through the dispatcher. An unfiltered dispatcher is
  // returned as it is.
  return filter && found->direct ? *found->direct : *found;
}

// Any kind but Text takes the comment filter, so this serves text and comment nodes alone.
const XsltProgram& XsltEngine::GetKindDispatcher(const XmlExpandedName* mode, XPathNodeType kind) {
  return GetDispatcher(mode, nullptr, kind == XPathNodeType::Text ? &text_nodes_ : &comment_nodes_, true);
}

const XsltProgram& XsltEngine::GetModeDispatcher(const XmlExpandedName* mode) {
  return GetDispatcher(mode, nullptr, nullptr, true);
}

/// The rules are tried in order: higher import precedence first, then higher priority, then the template declared
/// later. A template without a priority makes one rule for each default priority of its alternatives.
void XsltEngine::CompileDispatcher(XsltDispatcher& dispatcher) {
  struct Rule {
    const Template* rule;
    double priority;
    std::vector<const Pattern*> alternatives;
  };
  std::vector<Rule> rules;
  // Puts a rule before the first one with lower precedence, or with equal precedence and a
  // priority that is not higher. The `<=` makes the one added later win a tie: A and then B, both
  // of precedence 1 and priority 0.5, end up as B, A. Templates must therefore be added in their
  // order of declaration.
  const auto insert = [&](Rule added) {
    const auto before = std::ranges::find_if(rules, [&](const Rule& each) {
      return each.rule->precedence < added.rule->precedence ||
             (each.rule->precedence == added.rule->precedence && each.priority <= added.priority);
    });
    rules.insert(before, std::move(added));
  };
  // The walk starts at the importer of the rule's unit, so the entry's own rules do not count,
  // while those it imports do, directly or through other imports.
  const auto imported = [&](const Template& rule) {
    for (const Sheet* unit = rule.at.sheet->unit->imported_by; unit; unit = unit->imported_by) {
      if (unit == dispatcher.import_entry) return true;
    }
    return false;
  };
  for (const Template& rule : templates_) {
    // A template without patterns can be reached by name alone and takes no part in matching.
    if (rule.patterns.empty() || !SameMode(dispatcher.mode, rule.mode)) continue;
    if (dispatcher.import_entry && !imported(rule)) continue;
    std::vector<const Pattern*> alternatives;
    for (const Pattern& pattern : rule.patterns) {
      // Alternatives that cannot match a node of the filter are dropped here, and a template that
      // loses all of them makes no rule.
      if (dispatcher.filter && pattern.pattern->Classify(*dispatcher.filter) == XPathPatternFit::Never) continue;
      alternatives.push_back(&pattern);
    }
    if (alternatives.empty()) continue;
    // A stated priority holds for the whole template, so its alternatives stay together in one
    // rule.
    if (rule.priority) {
      insert({&rule, *rule.priority, std::move(alternatives)});
      continue;
    }
    std::vector<double> priorities;
    for (const Pattern* pattern : alternatives) priorities.push_back(pattern->priority);
    std::ranges::sort(priorities, std::greater<>());
    // Alternatives with priorities 0, 0.5 and 0 sort to 0.5, 0, 0 and shrink to 0.5, 0. That makes
    // two rules, the second with two alternatives. Erasing equal neighbours works because the list
    // is sorted.
    priorities.erase(std::unique(priorities.begin(), priorities.end()), priorities.end());
    for (const double priority : priorities) {
      Rule each{&rule, priority, {}};
      for (const Pattern* pattern : alternatives)
        if (pattern->priority == priority) each.alternatives.push_back(pattern);
      insert(std::move(each));
    }
  }
  XsltProgramBuilder builder = NewBuilder();
  for (const Rule& rule : rules) {
    // A rule needs no test when one of its alternatives fits every node of the filter. Without a
    // filter nothing is known about the node, so each rule is tested.
    const bool unconditional = dispatcher.filter && std::ranges::any_of(rule.alternatives, [&](const Pattern* each) {
                                 return each->pattern->Classify(*dispatcher.filter) == XPathPatternFit::Always;
                               });
    if (unconditional && &rule == &rules.front()) dispatcher.direct = rule.rule->body.get();
    size_t next = 0;
    if (!unconditional) {
      builder.Emit(XsltOpcode::MatchPatterns, builder.AddPatternRun(rule.alternatives));
      next = builder.EmitJump(XsltOpcode::JumpIfFalse);
    }
    builder.Emit(XsltOpcode::CallProgram, builder.AddProgram(rule.rule->body.get()));
    // Leaves after the first rule that matched, so that neither a later rule nor the built-in one
    // runs for the same node.
    builder.Emit(XsltOpcode::End);
    // Rules after one that fits every node cannot be reached. No jump was emitted for this rule,
    // so there is none to patch.
    if (unconditional) break;
    builder.PatchJump(next);
  }
  // Reached when every test has failed, and at once when there are no rules.
  builder.Emit(XsltOpcode::BuiltInRule, 0);
  builder.Finish(dispatcher);
  dispatcher.compiled = true;
}

// Writes the attributes of the named sets straight into the caller's code, in the order of the
// names. For each set, those of the sets it uses come first and then its own, so that its own
// replace inherited ones of the same name.
void XsltEngine::ExpandAttributeSets(const Instr& at, WideView names, XsltProgramBuilder& builder) {
  for (WideView name : SplitSpace(names)) {
    if (!IsQName(name)) Fail(Concat(u"invalid QName in attribute value: \"", name, u"\""));
    if (const size_t colon = name.find(u':'); colon != WideView::npos && !LookupPrefix(at, name.substr(0, colon)))
      Fail(Concat(u"undeclared prefix in attribute value: \"", name, u"\""));
    const auto found = attribute_sets_.find(NameKey(ExpandName(at, name, false)));
    if (found == attribute_sets_.end()) Fail(u"unknown attribute set " + WideString(name));
    for (const Instr& set : found->second) {
      const NodeInfo* info = &Info(set);
      // The stack holds the sets being expanded. If `a` uses `b` and `b` uses `a`, the stack is a,
      // b when `a` turns up again; a Fail instruction then stands in its place, which ends the
      // recursion and reports the error when the code runs.
      if (std::ranges::find(attribute_set_stack_, info) != attribute_set_stack_.end()) {
        builder.Emit(XsltOpcode::Fail, builder.AddString(u"recursively used attribute-set"));
        continue;
      }
      attribute_set_stack_.push_back(info);
      if (const WideString* used = FindAttribute(set, u"use-attribute-sets")) {
        const WideString copy = *used;
        ExpandAttributeSets(set, copy, builder);
      }
      for (const Instr& child : Children(set))
        if (IsXsl(child, XslName::Attribute)) CompileNode(child, builder);
      // An error leaves this function before the pop; CompileGuarded cuts the stack back to its
      // earlier size if it goes on after that.
      attribute_set_stack_.pop_back();
    }
  }
}

// Compiles one instruction so that a failure which belongs to running it becomes code that fails,
// while the rest of the stylesheet goes on compiling. Guards nest with the elements, and each
// clears the flag before it starts, so a failure already dealt with inside does not count again
// outside.
void XsltEngine::CompileGuarded(XsltProgramBuilder& builder, const std::function<void()>& compile) {
  const size_t mark = builder.size();
  const size_t saved_sets = attribute_set_stack_.size();
  fails_when_run_ = false;
  const Status status = TrapFrame::Run(compile);
  if (IsOk(status)) return;
  // Only a failure that belongs to running the instruction waits until it runs; any other error is the stylesheet's,
  // also in a template that never runs.
  if (status == STATUS_NO_MEMORY || !std::exchange(fails_when_run_, false)) RaiseError(status);
  attribute_set_stack_.resize(saved_sets);
  // Half-made code must go, for instance a StartElement whose EndElement was not reached. If the
  // guard began at size 10 and four instructions followed, the size returns to 10 and Fail takes
  // that place.
  builder.Truncate(mark);
  // Taking the message also empties error_, so that a later failure without a text of its own does
  // not show this one.
  WideString message = std::exchange(error_, {});
  builder.Emit(XsltOpcode::Fail,
               builder.AddString(message.empty() ? WideView(u"the stylesheet is in error") : message));
}

// Compiles the children in order into the builder given. `template_body` is true for the direct
// content of a template, the one place where xsl:param yields code.
void XsltEngine::CompileBody(const Instr& at, XsltProgramBuilder& builder, bool template_body) {
  CheckNesting();
  for (const Instr& child : Children(at)) {
    // The sorts of xsl:for-each pass through to CompileNode and yield nothing there, as
    // CompileSort has already read them.
    if (IsXsl(child, XslName::Sort) && !IsXsl(at, XslName::ForEach)) {
      CompileGuarded(builder, [&] { Fail(u"misplaced xsl:sort"); });
      continue;
    }
    if (template_body && IsXsl(child, XslName::Param)) {
      // CompileInstruction emits nothing for xsl:param, so without this branch a template's
      // parameters would stay unbound.
      CompileGuarded(builder, [&] { CompileBinding(child, builder); });
      continue;
    }
    CompileNode(child, builder);
  }
}

// Text becomes two instructions, the 0 meaning that it is escaped as usual. Comments and
// processing instructions of the stylesheet yield no code. Elements are compiled under a guard,
// which makes each of them a unit that can be replaced by Fail.
void XsltEngine::CompileNode(const Instr& at, XsltProgramBuilder& builder) {
  const NodeInfo& info = Info(at);
  if (info.type == XmlTreeNodeType::Text || info.type == XmlTreeNodeType::Cdata) {
    if (info.text.empty()) return;
    builder.Emit(XsltOpcode::SetText, builder.AddString(info.text));
    builder.Emit(XsltOpcode::Text, 0);
    return;
  }
  if (info.type != XmlTreeNodeType::Element) return;
  CompileGuarded(builder, [&] {
    if (info.is_xsl) {
      CompileInstruction(at, builder);
    } else if (IsExtensionElement(at)) {
      // None of them is known here: what stands in for one is its fallback.
      for (const Instr& child : Children(at)) {
        if (IsXsl(child, XslName::Fallback)) CompileBody(child, builder, false);
      }
    } else {
      CompileLiteralElement(at, builder);
    }
  });
}

// The order of the code matters: the start of the element, its namespaces, the attributes of the
// sets it uses, its own attributes, then the content. Its own attributes come after those of the
// sets so that they replace them, and attributes must be written before any content.
void XsltEngine::CompileLiteralElement(const Instr& at, XsltProgramBuilder& builder) {
  XmlTreeAccessor& tree = *at.sheet->tree;
  const NodeInfo& info = Info(at);
  const size_t name = builder.AddName(tree.GetName(at.node));
  builder.Emit(XsltOpcode::StartElement, name);
  builder.Emit(XsltOpcode::OutputNamespaces, reinterpret_cast<uintptr_t>(&info));
  {
    XmlTreeAttribute attribute;
    WideString buffer;
    if (IsOk(tree.GetAttribute(at.node, {kXsltNamespaceUri, u"use-attribute-sets", u""}, attribute, buffer))) {
      const WideString sets(attribute.value);
      ExpandAttributeSets(at, sets, builder);
    }
  }
  // Copied out first, because compiling the values may read the tree again and move the iterator
  // that GetAttributes returned.
  std::vector<std::pair<XmlCompleteName, WideString>> attributes;
  XmlTreeAttributeIterator& iterator = tree.GetAttributes(at.node, {.skip_namespace_declarations = true});
  for (int i = 0; i < iterator.Count(); ++i) {
    XmlTreeAttribute attribute;
    WideString buffer;
    if (IsError(iterator.Get(i, attribute, buffer))) break;
    // Attributes in the XSLT namespace, such as xsl:use-attribute-sets, direct the compiler and do
    // not go into the result.
    if (attribute.name.uri == kXsltNamespaceUri) continue;
    attributes.emplace_back(XmlCompleteName(attribute.name), WideString(attribute.value));
  }
  for (const auto& [attribute, value] : attributes) {
    CompileValueTemplate(at, value, builder);
    builder.Emit(XsltOpcode::Attribute, builder.AddName(attribute.AsRef()));
  }
  CompileBody(at, builder, false);
  builder.Emit(XsltOpcode::EndElement, name);
}

/// An attribute value template: expressions in braces, "{{" and "}}" for the braces themselves. A lone "}", an
/// expression without its closing brace and an empty one make the template invalid. A brace inside a quoted literal
/// of an expression does not close it.
std::vector<XsltEngine::ValueTemplatePiece> XsltEngine::SplitValueTemplate(WideView source) {
  // `a{b}c{{d` gives the literal `a`, the expression `b` and the literal `c{d`: a doubled brace
  // joins the literal around it and starts no new piece.
  std::vector<ValueTemplatePiece> pieces;
  WideString literal;
  for (size_t i = 0; i < source.size(); ++i) {
    const char16_t c = source[i];
    if (c == u'}') {
      // Outside an expression a closing brace stands only doubled.
      if (i + 1 >= source.size() || source[i + 1] != u'}') FailWhenRun(InvalidValueTemplate(source));
      literal += u'}';
      ++i;
      continue;
    }
    if (c != u'{') {
      literal += c;
      continue;
    }
    if (i + 1 < source.size() && source[i + 1] == u'{') {
      literal += u'{';
      ++i;
      continue;
    }
    // Holds the quote that opened a literal within the expression, or 0. In `{concat('}', x)}` the
    // first closing brace is passed over because `quote` is set there, and the last one ends the
    // expression.
    char16_t quote = 0;
    size_t end = i + 1;
    for (; end < source.size(); ++end) {
      if (quote) {
        if (source[end] == quote) quote = 0;
      } else if (source[end] == u'"' || source[end] == u'\'') {
        quote = source[end];
      } else if (source[end] == u'}') {
        break;
      }
    }
    // The scan reaches the end of the source when the brace, or a quote within it, is not closed;
    // `end == i + 1` is the empty `{}`.
    if (end >= source.size() || end == i + 1) FailWhenRun(InvalidValueTemplate(source));
    if (!literal.empty()) pieces.push_back({std::move(literal), false});
    // A string that was moved from has an unspecified value, so it is cleared before more text is
    // added.
    literal.clear();
    pieces.push_back({WideString(source.substr(i + 1, end - i - 1)), true});
    // Leaves `i` on the closing brace, which the loop's increment steps over; otherwise it would
    // be taken for a lone one.
    i = end;
  }
  if (!literal.empty()) pieces.push_back({std::move(literal), false});
  return pieces;
}

// Emits code that leaves the value in the text register. A value without expressions is one
// SetText, and an empty one sets the empty text. `a{b}c` becomes AppendText, EvalString and
// AppendText, in this order.
void XsltEngine::CompileValueTemplate(const Instr& at, WideView source, XsltProgramBuilder& builder) {
  const std::vector<ValueTemplatePiece> pieces = SplitValueTemplate(source);
  if (pieces.empty() || (pieces.size() == 1 && !pieces.front().expression)) {
    builder.Emit(XsltOpcode::SetText, builder.AddString(pieces.empty() ? WideView() : WideView(pieces.front().text)));
    return;
  }
  for (const ValueTemplatePiece& piece : pieces) {
    if (piece.expression) {
      CompileExpression(at, piece.text);  // A bad expression is an error of the stylesheet's element.
      builder.Emit(XsltOpcode::EvalString, builder.AddExpression(piece.text, &Info(at)));
    } else {
      builder.Emit(XsltOpcode::AppendText, builder.AddString(piece.text));
    }
  }
}

/// Leaves the name in the name register, or jumps to the instruction that the returned jump is patched to when the
/// value is no QName.
size_t XsltEngine::CompileComputedName(const Instr& at, bool element, XsltProgramBuilder& builder) {
  const WideString* name = FindAttribute(at, u"name");
  if (!name) FailMissingAttribute(at, u"name");
  CompileValueTemplate(at, *name, builder);
  // The name has to be taken before the namespace is computed, as that value goes through the same
  // text register. The jump has no target yet: each caller must pass it to EmitBadName.
  const size_t check = builder.EmitJump(XsltOpcode::CheckName);
  if (const WideString* space = FindAttribute(at, u"namespace")) {
    CompileValueTemplate(at, *space, builder);
    // A namespace attribute decides the namespace by its value. Without one the prefix is looked
    // up among the declarations in scope at the instruction, and a name without a prefix takes the
    // default namespace for an element but not for an attribute.
    builder.Emit(XsltOpcode::SetNameNamespace);
  } else {
    builder.Emit(XsltOpcode::ResolveNamePrefix,
                 builder.AddNamespaceScope(&Info(at)) | (element ? kXsltUseDefaultNamespace : 0));
  }
  return check;
}

/// Ends the code of an instruction whose computed name is checked by the jump `check`: a value that is no name skips
/// the instruction and runs `otherwise` in its place.
static void EmitBadName(XsltProgramBuilder& builder, size_t check, const std::function<void()>& otherwise = {}) {
  // The code that went well jumps over the replacement, while `check` lands at its start. With no
  // replacement both jumps end at the same place, and the instruction has no effect.
  const size_t done = builder.EmitJump(XsltOpcode::Jump);
  builder.PatchJump(check);
  if (otherwise) otherwise();
  builder.PatchJump(done);
}

// Serves variables, parameters and xsl:with-param. A select attribute goes before the content, the
// content becomes a fragment, and with neither the value is the empty string. The bind instruction
// gets just the NodeInfo, so the name is stored there for it.
void XsltEngine::CompileBinding(const Instr& at, XsltProgramBuilder& builder) {
  NodeInfo& info = Info(at);
  info.bound_name = &InternBoundName(ExpandName(at, RequiredName(at), false));
  const bool with_param = info.instruction == XslName::WithParam;
  size_t skip = 0;
  const bool param = info.instruction == XslName::Param;
  // A parameter that the caller has passed keeps that value: ParamCheck then jumps past the code
  // for the default, which is not evaluated at all.
  if (param) {
    builder.Emit(XsltOpcode::ParamCheck, reinterpret_cast<uintptr_t>(&info));
    skip = builder.EmitJump(XsltOpcode::JumpIfTrue);
  }
  XsltOpcode bind;
  if (const WideString* select = FindAttribute(at, u"select")) {
    builder.Emit(XsltOpcode::EvalValue, builder.AddExpression(*select, &info));
    bind = with_param ? XsltOpcode::BindParamValue : XsltOpcode::BindVariableValue;
  } else if (!Children(at).empty()) {
    builder.Emit(XsltOpcode::BeginFragment);
    CompileBody(at, builder, false);
    builder.Emit(XsltOpcode::EndFragment);
    bind = with_param ? XsltOpcode::BindParamFragment : XsltOpcode::BindVariableFragment;
  } else {
    builder.Emit(XsltOpcode::SetText, builder.AddString(u""));
    bind = with_param ? XsltOpcode::BindParamText : XsltOpcode::BindVariableText;
  }
  builder.Emit(bind, reinterpret_cast<uintptr_t>(&info));
  if (param) builder.PatchJump(skip);
}

// Binds the parameters of a call and ties each to the calling element through `call`. The result
// tells the caller whether to emit DropParams after the call; a call without parameters needs
// none.
bool XsltEngine::CompileWithParams(const Instr& at, XsltProgramBuilder& builder) {
  bool any = false;
  for (const Instr& child : Children(at)) {
    if (!IsXsl(child, XslName::WithParam)) continue;
    Info(child).call = &Info(at);
    CompileGuarded(builder, [&] { CompileBinding(child, builder); });
    any = true;
  }
  return any;
}

void XsltEngine::CompileSort(const Instr& at, XsltProgramBuilder& builder) {
  bool sorted = false;
  for (const Instr& child : Children(at)) {
    if (!IsXsl(child, XslName::Sort)) continue;
    CheckChildren(child, {}, false);
    // A list gets one Sort instruction, with the first xsl:sort as its operand; the others are
    // just checked to be empty. The caller must emit the node list directly before.
    if (!std::exchange(sorted, true)) builder.Emit(XsltOpcode::Sort, reinterpret_cast<uintptr_t>(&Info(child)));
  }
}

// Fails on an element that is not in `allowed` and, unless `text` is true, on character data that
// is more than white space. Line breaks and indentation between the children therefore pass, as do
// comments. Elements outside the XSLT namespace are refused in every case.
void XsltEngine::CheckChildren(const Instr& at, std::initializer_list<XslName> allowed, bool text) {
  // The instructions that hold elements of their own, or text, name themselves when another element stands there.
  static constexpr XslName kNamedInErrors[] = {XslName::ApplyTemplates, XslName::CallTemplate, XslName::Text,
                                               XslName::Sort};
  for (const Instr& child : Children(at)) {
    const NodeInfo& info = Info(child);
    if (info.type == XmlTreeNodeType::Element) {
      if (info.is_xsl && std::ranges::find(allowed, info.instruction) != allowed.end()) continue;
      if (std::ranges::count(kNamedInErrors, Info(at).instruction) > 0)
        Fail(u"unexpected element in xsl:" + Info(at).local);
      Fail(u"unexpected element");
    } else if ((info.type == XmlTreeNodeType::Text || info.type == XmlTreeNodeType::Cdata) && !text &&
               !XmlTrimSpace(info.text).empty()) {
      Fail(u"unexpected character data");
    }
  }
}

const XsltEngine::Template* XsltEngine::FindNamedTemplate(const XmlExpandedName& name) const {
  const Template* found = nullptr;
  for (const Template& rule : templates_) {
    // The highest import precedence wins, and `>=` lets the later of two equals replace the
    // earlier one.
    if (rule.name == name && (!found || rule.precedence >= found->precedence)) found = &rule;
  }
  return found;
}

/// The template, named or matching, whose body holds `at`, found through the element's ancestors.
const XsltEngine::Template* XsltEngine::EnclosingTemplate(const Instr& at) {
  XmlTreeAccessor& tree = *at.sheet->tree;
  tree.ResetFilter();
  for (XmlTreeNode node = at.node; node != XmlTreeNode::None; node = tree.GetParent(node)) {
    for (const Template& rule : templates_) {
      // A node identifies an element within its own tree, so the sheet has to be the same as well.
      // The search begins with `at` itself and goes outwards.
      if (rule.at.sheet == at.sheet && rule.at.node == node) return &rule;
    }
  }
  return nullptr;
}

// Chooses the code for an XSLT element. CompileNode calls it under a guard, so the functions below
// may fail halfway through their code.
void XsltEngine::CompileInstruction(const Instr& at, XsltProgramBuilder& builder) {
  NodeInfo& info = Info(at);
  const auto element = reinterpret_cast<uintptr_t>(&info);
  switch (info.instruction) {
    case XslName::ApplyTemplates: return CompileApplyTemplates(at, builder);
    case XslName::CallTemplate: return CompileCallTemplate(at, builder);
    case XslName::ApplyImports: return CompileApplyImports(at, builder);
    case XslName::ForEach: return CompileForEach(at, builder);
    case XslName::ValueOf:
      CheckChildren(at, {}, false);
      builder.Emit(XsltOpcode::EvalString, builder.AddExpression(RequiredAttribute(at, u"select"), &info));
      // EvalString leaves the value in the text register, and Text writes it with the escaping
      // that the element asks for.
      builder.Emit(XsltOpcode::Text, DisablesEscaping(at));
      return;
    case XslName::Text: return CompileText(at, builder);
    case XslName::If: return CompileIf(at, builder);
    case XslName::Choose: return CompileChoose(at, builder);
    case XslName::Variable: return CompileBinding(at, builder);
    case XslName::CopyOf:
      CheckChildren(at, {}, false);
      builder.Emit(XsltOpcode::EvalValue, builder.AddExpression(RequiredAttribute(at, u"select"), &info));
      builder.Emit(XsltOpcode::CopyOf, element);
      return;
    case XslName::Copy: return CompileCopy(at, builder);
    case XslName::Element: return CompileElement(at, builder);
    case XslName::Attribute: return CompileAttribute(at, builder);
    case XslName::Comment:
      CompileCapturedBody(at, builder);
      builder.Emit(XsltOpcode::Comment);
      return;
    case XslName::ProcessingInstruction: return CompileProcessingInstruction(at, builder);
    case XslName::Message: return CompileMessage(at, builder);
    case XslName::Number:
      CheckChildren(at, {}, false);
      // Whether xsl:number has a value or counts nodes is settled here, by the attribute alone,
      // and not on each run.
      builder.Emit(FindAttribute(at, u"value") ? XsltOpcode::NumberValue : XsltOpcode::NumberCount, element);
      return;
    case XslName::Fallback:
    case XslName::Sort:
    case XslName::WithParam:
    case XslName::Param:
    case XslName::When:
    case XslName::Otherwise: return;  // Their parents read them.
    case XslName::Other: return CompileFallbacks(at, builder);
  }
}

void XsltEngine::CompileApplyTemplates(const Instr& at, XsltProgramBuilder& builder) {
  CheckChildren(at, {XslName::Sort, XslName::WithParam}, true);
  NodeInfo& info = Info(at);
  if (const WideString* mode = FindAttribute(at, u"mode")) ExpandName(at, *mode, false);
  // Parameters come before the node list: the body of one may itself evaluate a list, and no such
  // code may stand between this list and the instruction that uses it.
  const bool params = CompileWithParams(at, builder);
  const WideString* select = FindAttribute(at, u"select");
  // Without a select attribute the templates are applied to all children of the current node.
  builder.Emit(XsltOpcode::EvalNodeList, builder.AddExpression(select ? WideView(*select) : u"node()", &info));
  CompileSort(at, builder);
  builder.Emit(XsltOpcode::ApplyTemplates, reinterpret_cast<uintptr_t>(&info));
  if (params) builder.Emit(XsltOpcode::DropParams);
}

// The name is resolved now, so a call to a missing template is an error of the stylesheet even
// where it would not run. The body called may still be empty, since Finish makes all bodies first;
// a template can therefore call itself or one declared later.
void XsltEngine::CompileCallTemplate(const Instr& at, XsltProgramBuilder& builder) {
  CheckChildren(at, {XslName::WithParam}, true);
  const XmlExpandedName name = ExpandName(at, RequiredAttribute(at, u"name"), false);
  const Template* called = FindNamedTemplate(name);
  if (!called) Fail(u"no template is named " + name.local_part);
  const bool params = CompileWithParams(at, builder);
  builder.Emit(XsltOpcode::CallProgram, builder.AddProgram(called->body.get()));
  if (params) builder.Emit(XsltOpcode::DropParams);
}

void XsltEngine::CompileApplyImports(const Instr& at, XsltProgramBuilder& builder) {
  CheckChildren(at, {}, false);
  const Template* rule = EnclosingTemplate(at);
  // The instruction may stand in a global variable, where no template is current. The error waits
  // until the instruction runs.
  if (!rule) FailWhenRun(u"xsl:apply-imports instantiated outside xsl:template");
  // Each node of xsl:for-each is processed without a template rule.
  XmlTreeAccessor& tree = *at.sheet->tree;
  // Climbs from the instruction to its template and stops there; an xsl:for-each on the way means
  // that no rule is current at run time.
  for (XmlTreeNode node = at.node; node != rule->at.node && node != XmlTreeNode::None;) {
    tree.ResetFilter();
    node = tree.GetParent(node);
    if (node != XmlTreeNode::None && IsXsl({at.sheet, node}, XslName::ForEach))
      FailWhenRun(u"xsl:apply-imports instantiated with null current template rule");
  }
  // The dispatcher has the template's own mode and just the rules imported below its unit. It is
  // not compiled yet: Finish does that once all templates are done.
  const XsltProgram& imports = GetDispatcher(&rule->mode, rule->at.sheet->unit, nullptr, false);
  builder.Emit(XsltOpcode::CallProgram, builder.AddProgram(&imports));
}

void XsltEngine::CompileForEach(const Instr& at, XsltProgramBuilder& builder) {
  builder.Emit(XsltOpcode::EvalNodeList, builder.AddExpression(RequiredAttribute(at, u"select"), &Info(at)));
  CompileSort(at, builder);
  // The body is a program of its own, because ForEachNode runs it once for every node of the list.
  builder.Emit(XsltOpcode::ForEachNode, builder.AddProgram(&CompileOwnBody(at, XsltProgramKind::ForEachBody)));
}

void XsltEngine::CompileText(const Instr& at, XsltProgramBuilder& builder) {
  CheckChildren(at, {}, true);
  const WideString text = LiteralText(at);
  // An empty xsl:text adds nothing, so no code is needed.
  if (text.empty()) return;
  builder.Emit(XsltOpcode::SetText, builder.AddString(text));
  builder.Emit(XsltOpcode::Text, DisablesEscaping(at));
}

void XsltEngine::CompileIf(const Instr& at, XsltProgramBuilder& builder) {
  builder.Emit(XsltOpcode::EvalBoolean, builder.AddExpression(RequiredAttribute(at, u"test"), &Info(at)));
  const size_t skip = builder.EmitJump(XsltOpcode::JumpIfFalse);
  CompileBody(at, builder, false);
  builder.PatchJump(skip);
}

// Catches a fixed name whose prefix is not declared, and emits a Fail for it. With `p` undeclared,
// `p:x` is caught, while `{$p}:x` splits into two pieces and is left to the check at run time.
// True means that the instruction is dealt with and the caller must emit nothing more.
bool XsltEngine::CompileUndeclaredNamePrefix(const Instr& at, bool element, XsltProgramBuilder& builder) {
  const WideString* name = FindAttribute(at, u"name");
  if (!name || FindAttribute(at, u"namespace")) return false;
  const std::vector<ValueTemplatePiece> pieces = SplitValueTemplate(*name);
  if (pieces.size() != 1 || pieces.front().expression) return false;
  const WideView text = pieces.front().text;
  const size_t colon = text.find(u':');
  if (colon == WideView::npos || !IsQName(text) || LookupPrefix(at, text.substr(0, colon))) return false;
  builder.Emit(XsltOpcode::Fail, builder.AddString(element ? WideView(u"unresolved prefix in xsl:element/@name")
                                                           : WideView(u"unresolved prefix in xsl:attribute/@name")));
  return true;
}

// The content is compiled twice, once between the start and end of the element and once for a
// value that is no name. An xsl:for-each within it shares one program between both places, since
// CompileOwnBody keeps what it compiled.
void XsltEngine::CompileElement(const Instr& at, XsltProgramBuilder& builder) {
  if (CompileUndeclaredNamePrefix(at, true, builder)) return;
  const size_t check = CompileComputedName(at, true, builder);
  builder.Emit(XsltOpcode::StartElement, kXsltComputedName);
  ExpandUsedAttributeSets(at, builder);
  CompileBody(at, builder, false);
  builder.Emit(XsltOpcode::EndElement, kXsltComputedName);
  // An element that cannot be named leaves its content in its place.
  EmitBadName(builder, check, [&] { CompileBody(at, builder, false); });
}

void XsltEngine::CompileAttribute(const Instr& at, XsltProgramBuilder& builder) {
  if (CompileUndeclaredNamePrefix(at, false, builder)) return;
  const size_t check = CompileComputedName(at, false, builder);
  // The body is captured as the attribute's value, not written to the result. When the name is
  // bad, EmitBadName has no replacement and the attribute is left out together with its content.
  CompileCapturedBody(at, builder);
  builder.Emit(XsltOpcode::Attribute, kXsltComputedName);
  EmitBadName(builder, check);
}

void XsltEngine::CompileProcessingInstruction(const Instr& at, XsltProgramBuilder& builder) {
  const WideString* name = FindAttribute(at, u"name");
  if (!name) FailMissingAttribute(at, u"name");
  CompileValueTemplate(at, *name, builder);
  // A target has no namespace, so the name is checked and no prefix is resolved. A bad one drops
  // the instruction.
  const size_t check = builder.EmitJump(XsltOpcode::CheckName);
  CompileCapturedBody(at, builder);
  builder.Emit(XsltOpcode::ProcessingInstruction);
  EmitBadName(builder, check);
}

void XsltEngine::CompileMessage(const Instr& at, XsltProgramBuilder& builder) {
  CompileCapturedBody(at, builder);
  const WideString* terminate = FindAttribute(at, u"terminate");
  // The operand is 1 for exactly `yes`; any other value, or none, lets the run go on after the
  // message.
  builder.Emit(XsltOpcode::Message, terminate && *terminate == u"yes" ? 1 : 0);
}

// Compiles the content once and keeps it with the element, so later calls return the same program
// and their `kind` has no effect. It is stored after it is finished: an error on the way leaves
// the element without a body instead of with half of one.
const XsltProgram& XsltEngine::CompileOwnBody(const Instr& at, XsltProgramKind kind) {
  NodeInfo& info = Info(at);
  if (!info.body) {
    auto body = std::make_unique<XsltProgram>(kind);
    XsltProgramBuilder inner = NewBuilder();
    CompileBody(at, inner, false);
    inner.Finish(*body);
    info.body = std::move(body);
  }
  return *info.body;
}

// Every captured body needs both instructions, so that what it writes becomes text for the
// instruction that follows.
void XsltEngine::CompileCapturedBody(const Instr& at, XsltProgramBuilder& builder) {
  builder.Emit(XsltOpcode::BeginCapture);
  CompileBody(at, builder, false);
  builder.Emit(XsltOpcode::EndCapture);
}

void XsltEngine::ExpandUsedAttributeSets(const Instr& at, XsltProgramBuilder& builder) {
  if (const WideString* sets = FindAttribute(at, u"use-attribute-sets")) {
    // ExpandAttributeSets works on views of this string, so a copy of its own keeps them valid
    // throughout.
    const WideString names = *sets;
    ExpandAttributeSets(at, names, builder);
  }
}

uintptr_t XsltEngine::DisablesEscaping(const Instr& at) {
  const WideString* raw = FindAttribute(at, u"disable-output-escaping");
  return raw && *raw == u"yes" ? 1 : 0;
}

/// The text of xsl:text: its text and CDATA children together.
WideString XsltEngine::LiteralText(const Instr& at) {
  WideString text;
  for (const Instr& child : Children(at)) {
    const NodeInfo& each = Info(child);
    if (each.type == XmlTreeNodeType::Text || each.type == XmlTreeNodeType::Cdata) text += each.text;
  }
  return text;
}

// The first pass checks the order of the branches before code is made. In the second, each
// xsl:when is a test, a jump to the next branch if it is false, the body and a jump to the end.
// With two xsl:when and an xsl:otherwise, two such jumps are collected, and both lead past the
// body of xsl:otherwise.
void XsltEngine::CompileChoose(const Instr& at, XsltProgramBuilder& builder) {
  CheckChildren(at, {XslName::When, XslName::Otherwise}, false);
  bool when = false;
  bool otherwise = false;
  for (const Instr& child : Children(at)) {
    if (IsXsl(child, XslName::When) && otherwise) Fail(u"xsl:when after xsl:otherwise in xsl:choose");
    if (IsXsl(child, XslName::Otherwise) && !when) Fail(u"xsl:otherwise before xsl:when in xsl:choose");
    if (IsXsl(child, XslName::Otherwise) && std::exchange(otherwise, true))
      Fail(u"too many xsl:otherwise in xsl:choose");
    when = when || IsXsl(child, XslName::When);
  }
  if (!when) Fail(u"xsl:choose without xsl:when");
  std::vector<size_t> ends;
  for (const Instr& child : Children(at)) {
    if (IsXsl(child, XslName::When)) {
      builder.Emit(XsltOpcode::EvalBoolean, builder.AddExpression(RequiredAttribute(child, u"test"), &Info(child)));
      const size_t next = builder.EmitJump(XsltOpcode::JumpIfFalse);
      CompileBody(child, builder, false);
      ends.push_back(builder.EmitJump(XsltOpcode::Jump));
      builder.PatchJump(next);
    } else if (IsXsl(child, XslName::Otherwise)) {
      CompileBody(child, builder, false);
      break;
    }
  }
  // The end is not known until the last branch is compiled, so the jumps get their target here.
  for (const size_t end : ends) builder.PatchJump(end);
}

void XsltEngine::CompileCopy(const Instr& at, XsltProgramBuilder& builder) {
  // The content is a program of its own, run inside a copied element or, for a root, alone.
  const size_t content = builder.AddProgram(&CompileOwnBody(at, XsltProgramKind::Plain));
  // CopyNode has three ways to go on: its own jump to the end for a node without content to run,
  // the next instruction for a root, and the code after that one for an element, which it has then
  // started.
  const size_t copy = builder.EmitJump(XsltOpcode::CopyNode);
  const size_t root = builder.EmitJump(XsltOpcode::Jump);
  ExpandUsedAttributeSets(at, builder);
  // Both calls share one operand, as the same content runs inside the element or alone. Attribute
  // sets are applied for an element only, before its content.
  builder.Emit(XsltOpcode::CallProgramShared, content);
  builder.Emit(XsltOpcode::EndElement, kXsltComputedName);
  const size_t done = builder.EmitJump(XsltOpcode::Jump);
  builder.PatchJump(root);
  builder.Emit(XsltOpcode::CallProgramShared, content);
  builder.PatchJump(done);
  builder.PatchJump(copy);
}

bool XsltEngine::IsExtensionElement(const Instr& at) {
  XmlTreeAccessor& tree = *at.sheet->tree;
  tree.ResetFilter();
  // Copied, because the tree is read again on the way up and the name's view may not last. An
  // element in no namespace is not an extension element.
  const WideString uri(tree.GetName(at.node).uri);
  if (uri.empty()) return false;
  for (XmlTreeNode node = tree.GetParent(at.node); node != XmlTreeNode::None; node = tree.GetParent(node)) {
    // Reading attributes and namespaces may have moved the tree's iterators.
    tree.ResetFilter();
    if (tree.GetNodeType(node) != XmlTreeNodeType::Element) break;
    const Instr ancestor{at.sheet, node};
    std::optional<WideString> prefixes;
    if (tree.GetName(node).uri != kXsltNamespaceUri) {
      // On elements outside the XSLT namespace the attribute carries that namespace; on
      // xsl:stylesheet and xsl:transform it has none. Other XSLT elements are passed over.
      XmlTreeAttribute attribute;
      WideString buffer;
      if (IsOk(tree.GetAttribute(node, {kXsltNamespaceUri, u"extension-element-prefixes", u""}, attribute, buffer)))
        prefixes = WideString(attribute.value);
    } else if (IsXsl(ancestor, u"stylesheet") || IsXsl(ancestor, u"transform")) {
      prefixes = Attribute(ancestor, u"extension-element-prefixes");
    }
    if (!prefixes) continue;
    for (WideView prefix : SplitSpace(*prefixes)) {
      // `#default` stands for the namespace declared without a prefix. Prefixes are resolved where
      // the attribute stands, since the same prefix may mean something else further in.
      const auto declared = LookupPrefix(ancestor, prefix == u"#default" ? WideView() : prefix);
      if (!declared) Fail(u"extension-element-prefixes names an undeclared prefix: " + WideString(prefix));
      if (*declared == uri) return true;
    }
  }
  return false;
}

/// An instruction of a later XSLT version runs its fallbacks; one of XSLT 1.0 that is unknown is an error.
void XsltEngine::CompileFallbacks(const Instr& at, XsltProgramBuilder& builder) {
  // With a fallback the instruction passes under any version. Without one, `1.1` yields no code,
  // while `1.0` or no version at all yields a failure, which waits until the instruction runs.
  bool had_fallback = false;
  for (const Instr& child : Children(at)) {
    if (!IsXsl(child, XslName::Fallback)) continue;
    had_fallback = true;
    CompileBody(child, builder, false);
  }
  const auto version = Attribute({at.sheet, at.sheet->tree->GetDocumentElement()}, u"version");
  if (!had_fallback && (!version || XPathStringToNumber(*version) <= 1.0))
    FailWhenRun(u"unknown instruction xsl:" + Info(at).local);
}

// Compiles a global variable or parameter when it is first asked for, and keeps the program. The
// value comes from the same three sources as in CompileBinding, but no ParamCheck is emitted, so a
// value passed in from outside is not looked at here. An error leaves `program` null, and the next
// call compiles again.
const XsltProgram& XsltEngine::GlobalProgram(Global& global) {
  if (global.program) return *global.program;
  auto program = std::make_unique<XsltProgram>(XsltProgramKind::GlobalVariable);
  XsltProgramBuilder builder = NewBuilder();
  const NodeInfo& info = Info(global.at);
  if (const WideString* select = FindAttribute(global.at, u"select")) {
    builder.Emit(XsltOpcode::EvalValue, builder.AddExpression(*select, &info));
    builder.Emit(XsltOpcode::BindVariableValue, reinterpret_cast<uintptr_t>(&info));
  } else if (!Children(global.at).empty()) {
    builder.Emit(XsltOpcode::BeginFragment);
    CompileBody(global.at, builder, false);
    builder.Emit(XsltOpcode::EndFragment);
    builder.Emit(XsltOpcode::BindVariableFragment, reinterpret_cast<uintptr_t>(&info));
  } else {
    builder.Emit(XsltOpcode::SetText, builder.AddString(u""));
    builder.Emit(XsltOpcode::BindVariableText, reinterpret_cast<uintptr_t>(&info));
  }
  builder.Finish(*program);
  global.program = std::move(program);
  return *global.program;
}

}  // namespace torvi
