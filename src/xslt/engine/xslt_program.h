// The compiled form of a stylesheet: flat instruction programs that the engine runs, and the builder that makes them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "xslt/engine/xslt_engine.h"

namespace torvi {

/// What the engine runs. The codes are those of the instruction words; 9, 10 and 14 are unused.
enum class XsltOpcode : uint32_t {
  EvalString = 0,
  EvalBoolean = 1,
  EvalNumber = 2,
  EvalNodeList = 3,
  EvalNodeIterator = 4,
  EvalValue = 5,
  EvalKeyUse = 6,
  AppendText = 7,
  SetText = 8,
  CheckName = 11,
  SetNameNamespace = 12,
  ResolveNamePrefix = 13,
  StartElement = 15,
  OutputNamespaces = 16,
  Attribute = 17,
  Text = 18,
  Comment = 19,
  ProcessingInstruction = 20,
  EndElement = 21,
  CopyOf = 22,
  CopyNode = 23,
  MatchPatterns = 24,
  SelectMatching = 25,
  NumberCount = 26,
  IndexKey = 27,
  CallProgram = 28,
  CallProgramShared = 29,
  ForEachNode = 30,
  ForEachNodeShared = 31,
  ApplyTemplates = 32,
  BuiltInRule = 33,
  Jump = 34,
  JumpIfTrue = 35,
  JumpIfFalse = 36,
  BeginCapture = 37,
  EndCapture = 38,
  BeginFragment = 39,
  EndFragment = 40,
  Sort = 41,
  SortSetting = 42,
  NumberValue = 43,
  ParamCheck = 44,
  BindVariableValue = 45,
  BindVariableText = 46,
  BindVariableFragment = 47,
  BindParamValue = 48,
  BindParamText = 49,
  BindParamFragment = 50,
  DropParams = 51,
  Message = 52,
  Fail = 53,
  End = 54,
};

enum class XsltProgramKind : uint32_t {
  /// The body of an xsl:template: receives the caller's parameters.
  Template = 0,
  /// Tries the template rules of one mode in turn: passes the caller's parameters on.
  ModeDispatcher = 1,
  ForEachBody = 2,
  GlobalVariable = 3,
  /// The content of xsl:copy, the root program, the key program.
  Plain = 4,
};

/// An operand of StartElement, Attribute and EndElement that means the name register rather than the names table.
inline constexpr uintptr_t kXsltComputedName = ~uintptr_t{0};
/// With ResolveNamePrefix: an unprefixed name takes the default namespace.
inline constexpr uintptr_t kXsltUseDefaultNamespace = uintptr_t{1} << 31;

struct XsltInstruction {
  XsltOpcode opcode = XsltOpcode::End;
  /// A table index, a jump distance, a pattern run, a flag, or the compiling element.
  uintptr_t operand = 0;
};

/// A pattern run names `count` patterns of the pattern pool from `start`.
inline uintptr_t XsltPatternRun(size_t start, size_t count) { return start | (count << 16); }
inline size_t XsltPatternRunStart(uintptr_t run) { return run & 0xFFFF; }
inline size_t XsltPatternRunCount(uintptr_t run) { return (run >> 16) & 0xFFFF; }

/// An expression of a program, compiled when it first runs: a branch that never runs never compiles.
struct XsltExpressionAttr {
  WideString text;
  /// The element whose namespaces and variables are in scope.
  const XsltEngine::NodeInfo* element = nullptr;
  mutable Ref<XPathEvaluation> compiled;
};

/// One executable piece of a compiled stylesheet. Built once and never changed afterwards, but for the dispatcher
/// that a BuiltInRule instruction keeps in its operand once it has looked it up.
class XsltProgram {
 public:
  explicit XsltProgram(XsltProgramKind kind) : kind_(kind) {}
  virtual ~XsltProgram() = default;
  XsltProgram(const XsltProgram&) = delete;
  XsltProgram& operator=(const XsltProgram&) = delete;

  XsltProgramKind kind() const { return kind_; }
  /// The dispatchers of a named mode, and the bodies of templates that have a mode, record it.
  const std::optional<XmlExpandedName>& mode_name() const { return mode_name_; }
  void set_mode_name(XmlExpandedName name) { mode_name_ = std::move(name); }

  std::vector<XsltInstruction> instructions;
  std::vector<WideString> strings;
  std::vector<XmlCompleteName> names;
  std::vector<XsltExpressionAttr> expressions;
  /// Owned by the elements that compiled them.
  std::vector<const XsltEngine::Pattern*> patterns;
  /// The elements whose namespace declarations resolve prefixes.
  std::vector<const XsltEngine::NodeInfo*> namespace_scopes;
  /// Owned by the elements or the stylesheet that made them.
  std::vector<const XsltProgram*> programs;

 private:
  XsltProgramKind kind_;
  std::optional<XmlExpandedName> mode_name_;
};

/// The template-rule dispatcher of one mode, for one import level and one kind of node.
class XsltDispatcher final : public XsltProgram {
 public:
  XsltDispatcher() : XsltProgram(XsltProgramKind::ModeDispatcher) {}

  std::optional<XmlExpandedName> mode;
  /// The import unit whose imported templates alone take part, for xsl:apply-imports.
  const XsltEngine::Sheet* import_entry = nullptr;
  /// Every node given to the dispatcher passes this set, when there is one.
  const XPathNodeTestSet* filter = nullptr;
  bool compiled = false;
  /// The body of the template that the dispatcher would call first, without a test, for every node of its filter.
  const XsltProgram* direct = nullptr;
  /// The dispatchers of this one's mode for text and for comment nodes, once asked for.
  mutable const XsltProgram* text_dispatcher = nullptr;
  mutable const XsltProgram* comment_dispatcher = nullptr;
};

/// Makes one program: instructions appended in order, and the tables they index.
class XsltProgramBuilder {
 public:
  /// Maps the URI of a name to the result-side URI of a namespace alias, or null.
  using AliasLookup = std::function<const WideString*(const WideString&)>;

  explicit XsltProgramBuilder(AliasLookup aliases = {}) : aliases_(std::move(aliases)) {}

  void Emit(XsltOpcode opcode, uintptr_t operand = 0) { instructions_.push_back({opcode, operand}); }
  /// The index of a jump whose distance PatchJump sets later.
  size_t EmitJump(XsltOpcode opcode);
  /// Makes the jump at `index` lead to the next instruction to be emitted.
  void PatchJump(size_t index);
  size_t AddString(WideView text);
  /// Applies the namespace aliases to the name first.
  size_t AddName(const XmlNameRef& name);
  size_t AddExpression(WideView text, const XsltEngine::NodeInfo* element);
  uintptr_t AddPatternRun(std::span<const XsltEngine::Pattern* const> patterns);
  size_t AddNamespaceScope(const XsltEngine::NodeInfo* element);
  size_t AddProgram(const XsltProgram* program);
  size_t size() const { return instructions_.size(); }
  /// Drops the instructions from `size` on: what an element that failed to compile had emitted.
  void Truncate(size_t size) { instructions_.resize(size); }
  /// Ends the program and moves everything into it.
  void Finish(XsltProgram& program);

 private:
  AliasLookup aliases_;
  std::vector<XsltInstruction> instructions_;
  std::vector<WideString> strings_;
  std::vector<XmlCompleteName> names_;
  std::vector<XsltExpressionAttr> expressions_;
  std::vector<const XsltEngine::Pattern*> patterns_;
  std::vector<const XsltEngine::NodeInfo*> namespace_scopes_;
  std::vector<const XsltProgram*> programs_;
};

}  // namespace torvi
