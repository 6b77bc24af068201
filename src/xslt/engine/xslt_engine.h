// Runs an XSLT 1.0 stylesheet over a source tree into an output handler.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "url/url.h"
#include "xslt/output/xslt_serializer.h"
#include "xslt/tree/stored_tree.h"
#include "xslt/xpath/xpath.h"
#include "xslt/xpath/xpath_host.h"
#include "xslt/xpath/xpath_pattern.h"

namespace torvi {

class TextCaptureHandler;
class XsltDispatcher;
struct XsltInstruction;
enum class XsltProgramKind : uint32_t;
class XsltProgram;
class XsltProgramBuilder;

/// Gives the engine the trees of the stylesheets that a stylesheet imports and includes, and of the documents that
/// document() asks for.
class XsltDocumentLoader {
 public:
  virtual ~XsltDocumentLoader() = default;
  /// The tree at `url`, kept by the loader until the engine is gone; null when it cannot be had or is refused.
  virtual XmlTreeAccessor* LoadTree(XsltResource kind, const Url& url) = 0;
};

/// A top-level parameter given by the caller. The nodes of a node-set are of trees that outlive the transformation.
struct XsltParameter {
  XmlExpandedName name;
  XPathValue value;
};

/// A compiled stylesheet and the state of one transformation with it. Once one transformation has ended, or been
/// given up, Begin starts another with the same compiled stylesheet.
class XsltEngine {
 public:
  explicit XsltEngine(XsltDocumentLoader& loader);
  ~XsltEngine();

  /// Where the documents that document() names come from from now on.
  void SetLoader(XsltDocumentLoader& loader) { loader_ = &loader; }

  /// Reads the stylesheet, with what it imports and includes. STATUS_ERROR with the reason in error().
  Status Compile(XmlTreeAccessor& stylesheet, const Url& base);
  const XsltOutputSettings& output() const { return output_; }
  /// Transforms the source, which loses its white space where the stylesheet says so.
  Status Transform(XmlTreeAccessor& source, const Url& base, std::span<const XsltParameter> parameters,
                   XsltOutputHandler& out);
  /// The same in slices: Begin sets the transformation up, and each Continue runs about `steps` instructions of it
  /// until `finished`. The source and the output must stay until then.
  Status Begin(XmlTreeAccessor& source, const Url& base, std::span<const XsltParameter> parameters,
               XsltOutputHandler& out);
  Status Continue(int steps, bool& finished);
  /// Begin has been called, and the transformation has not been given up since.
  bool Begun() const { return begun_; }
  /// Forgets the transformation under way or ended, and all that it made, keeping what the stylesheet compiled to.
  void EndRun();
  const WideString& error() const { return error_; }

  /// One stylesheet document, the main one or one that it imports or includes.
  struct Sheet {
    XmlTreeAccessor* tree = nullptr;
    /// As it was read, white space and all: what document('') gives.
    XmlTreeAccessor* original = nullptr;
    Url base;
    int precedence = 0;
    /// The document whose import this one belongs to: itself, or for an included one its includer's.
    const Sheet* unit = this;
    /// For a unit: the unit that imported it.
    const Sheet* imported_by = nullptr;
  };

  struct NodeInfo;
  struct Instr {
    Sheet* sheet = nullptr;
    XmlTreeNode node = XmlTreeNode::None;
    /// What the engine has read of the node, once it has.
    mutable NodeInfo* info = nullptr;
  };
  struct Context {
    XPathTreeNode node;
    uint32_t position = 1;
    uint32_t size = 1;
  };
  struct NodeHash {
    size_t operator()(const XPathTreeNode& node) const { return node.Hash(); }
  };
  struct NodeEqual {
    bool operator()(const XPathTreeNode& a, const XPathTreeNode& b) const { return a.Equals(b); }
  };
  using NodeSet = std::unordered_set<XPathTreeNode, NodeHash, NodeEqual>;

  // For the variables and functions that expressions call.
  /// The value of a local variable or parameter by its declaration, else of the global of that name; valid until
  /// the next binding is made.
  const XPathValue* LookupVariable(const NodeInfo* element, const XmlExpandedName& name);
  /// What the resolver of an expression at `at` binds a variable name to.
  const NodeInfo* ResolveVariable(const Instr& at, const XmlExpandedName& name) { return FindLocalVariable(at, name); }
  XPathValue CallFunction(int function, XPathCallRecord& call);
  [[noreturn]] void Fail(WideString message);
  /// Fails as Fail does; while compiling, the instruction is compiled into this failure, which comes when it runs.
  [[noreturn]] void FailWhenRun(WideString message);
  /// Ends it for a function argument that could not be read, with the argument's own error when it reported one.
  [[noreturn]] void FailArgument(const XPathFunctionArgument& argument, WideView otherwise);

  struct Pattern {
    Instr at;
    std::shared_ptr<const XPathPattern> pattern;
    double priority = 0.5;
  };

  /// The dispatcher of the mode, or null for the default mode, for every kind of node; compiled.
  const XsltProgram& GetModeDispatcher(const XmlExpandedName* mode);
  /// The program to run for a node: the dispatcher of the mode (null or empty for the default mode), for the
  /// templates imported into `import_entry` alone when that is given, and for nodes of `filter` alone when that is
  /// given, in which case it may be the body of the template that matches every such node.
  const XsltProgram& GetDispatcher(const XmlExpandedName* mode, const Sheet* import_entry,
                                   const XPathNodeTestSet* filter, bool compile_now);
  /// The dispatcher for text nodes, or for comment nodes for any other kind.
  const XsltProgram& GetKindDispatcher(const XmlExpandedName* mode, XPathNodeType kind);

 private:
  struct Template {
    Instr at;
    /// The compiled body.
    std::unique_ptr<XsltProgram> body;
    std::vector<Pattern> patterns;
    XmlExpandedName name;
    XmlExpandedName mode;
    std::optional<double> priority;
    int precedence = 0;
    int order = 0;
  };
  struct Global {
    Instr at;
    /// Computes and binds the value; made on first demand.
    std::unique_ptr<XsltProgram> program;
    XmlExpandedName name;
    bool is_param = false;
    int precedence = 0;
    std::optional<XPathValue> value;
    bool computing = false;
  };
  struct Key {
    XmlExpandedName name;
    Instr at;
    std::vector<Pattern> match;
    Ref<XPathEvaluation> use;
  };
  struct SpaceRule {
    XmlExpandedName name;  ///< Empty local part for "*" or "prefix:*".
    bool any_namespace = false;
    bool strip = false;
    int precedence = 0;
  };
  /// What xsl:decimal-format says; the defaults are those of the unnamed format.
  /// Each character is a whole code point, also one beyond 16 bits.
  struct DecimalFormat {
    char32_t decimal_separator = U'.';
    char32_t grouping_separator = U',';
    char32_t minus_sign = U'-';
    char32_t percent = U'%';
    char32_t per_mille = U'\x2030';
    char32_t zero_digit = U'0';
    char32_t digit = U'#';
    char32_t pattern_separator = U';';
    WideString infinity = u"Infinity";
    WideString nan = u"NaN";
  };
  /// A value bound to a variable, a parameter or a with-param, known by its element.
  struct Binding {
    const NodeInfo* element;
    /// One of the names that the stylesheet's nodes keep.
    const XmlExpandedName* name;
    XPathValue value;
  };
  /// The with-param values that one call instruction is gathering, or passing to the template it calls.
  struct PendingParams {
    const NodeInfo* call;
    std::vector<Binding> params;
  };
  struct Sort {
    Instr at;
  };
  /// The instructions of the XSLT namespace, told apart once.
  enum class XslName : uint8_t {
    Other,
    ApplyTemplates,
    CallTemplate,
    ApplyImports,
    ForEach,
    ValueOf,
    Text,
    If,
    Choose,
    When,
    Otherwise,
    Variable,
    CopyOf,
    Copy,
    Element,
    Attribute,
    Comment,
    ProcessingInstruction,
    Message,
    Number,
    Fallback,
    Sort,
    WithParam,
    Param,
  };
  /// One program running. Templates, the bodies of loops and the dispatchers between them are frames of the
  /// engine's own stack rather than native calls, so that a transformation can stop after some work and go on later,
  /// and deep recursion costs memory rather than native stack.
  struct SortRun;
  struct Frame {
    const XsltProgram* program = nullptr;
    /// The next instruction.
    size_t index = 0;
    Context context;
    /// The current string: `text`, or the constant that SetText named.
    WideString text;
    const WideString* constant = nullptr;
    bool boolean = false;
    XmlCompleteName name;
    /// What EvalValue gave.
    XPathValue value;
    /// The nodes of an iteration, and the next one.
    std::vector<XPathTreeNode> nodes;
    size_t counter = 0;
    /// The built-in rule has gathered the context node's children into `nodes`.
    bool children_gathered = false;
    /// A call instruction of this frame has pushed a frame that has not ended.
    bool calling = false;
    std::unique_ptr<StoredTree> fragment;
    /// Binds go to the frame below, whose variables this frame shares.
    bool shares_variables = false;
    std::vector<Binding> variables;
    /// The parameters that the caller passed, for a template; what a dispatcher passes on.
    const std::vector<Binding>* received = nullptr;
    /// A list, which allocates nothing while empty and keeps its entries in place.
    std::list<PendingParams> pending;
    /// SelectMatching: the next tree node to look at, once it has begun.
    XmlTreeNode cursor = XmlTreeNode::None;
    bool selecting = false;
    /// A global variable's frame binds the value of `global` here.
    XPathValue* global_value = nullptr;
    Instr global;
    /// The sort of `nodes` under way: its keys are read over as many steps as there are nodes.
    std::shared_ptr<SortRun> sorting;
  };

 public:
  /// What the engine reads of one node of a stylesheet, read once: the stylesheet's trees never change, and reading
  /// them through the accessor on every instruction cost more than the instructions did.
  struct NodeInfo {
    /// Where the node is.
    Sheet* sheet = nullptr;
    XmlTreeNode node = XmlTreeNode::None;
    XmlTreeNodeType type = XmlTreeNodeType::Element;
    bool is_xsl = false;
    XslName instruction = XslName::Other;
    WideString local;
    /// A text node's value.
    WideString text;
    std::vector<Instr> children;
    /// The attributes in no namespace, in document order.
    std::vector<std::pair<WideString, WideString>> attributes;
    /// The namespaces in scope, as prefix and URI, once asked for.
    std::optional<std::vector<std::pair<WideString, WideString>>> namespaces;
    std::list<std::pair<WideString, XmlExpandedName>> expanded[2];
    /// Compiled expressions by their text, and where in the node's own attributes that text lies, if it does: most
    /// are asked for with such a text, which never changes, and is then found without comparing it.
    struct Expression {
      WideString text;
      const char16_t* seen;
      Ref<XPathEvaluation> evaluation;
    };
    std::vector<Expression> expressions;
    /// Compiled patterns by their text.
    std::list<std::pair<WideString, std::vector<Pattern>>> patterns;
    /// Attribute value templates split into literal text and expressions.
    struct Piece {
      WideString text;
      Ref<XPathEvaluation> expression;
    };
    std::list<std::pair<WideString, std::vector<Piece>>> value_templates;
    /// The namespaces that a literal result element declares, once known.
    std::optional<std::vector<std::pair<WideString, WideString>>> literal_namespaces;
    /// xsl:for-each: its body, compiled once.
    std::unique_ptr<XsltProgram> body;
    /// xsl:with-param: the call that it passes a value to.
    const NodeInfo* call = nullptr;
    /// xsl:variable, xsl:param and xsl:with-param: the name bound, once known; the one of `bound_names_` that is
    /// equal to it, so that bindings compare names as pointers.
    mutable const XmlExpandedName* bound_name = nullptr;
    /// xsl:apply-templates: the dispatcher of its mode, once it has run.
    const XsltProgram* dispatcher = nullptr;
  };

 private:
  // Compiling the stylesheet into programs.
  /// Compiles every template, their dispatchers and the entry program.
  void Finish();
  void CompileTemplate(Template& rule);
  void CompileDispatcher(XsltDispatcher& dispatcher);
  /// Emits the attributes of the named attribute sets, at the place of use.
  void ExpandAttributeSets(const Instr& at, WideView names, XsltProgramBuilder& builder);
  XsltProgramBuilder NewBuilder();
  /// Runs `compile`; a compile error becomes a Fail instruction in place of what it emitted, so that only a
  /// transformation that reaches the element fails.
  void CompileGuarded(XsltProgramBuilder& builder, const std::function<void()>& compile);
  /// The children of `at` in order; a template's own parameters only in a template's body.
  void CompileBody(const Instr& at, XsltProgramBuilder& builder, bool template_body);
  void CompileNode(const Instr& at, XsltProgramBuilder& builder);
  void CompileInstruction(const Instr& at, XsltProgramBuilder& builder);
  void CompileApplyTemplates(const Instr& at, XsltProgramBuilder& builder);
  void CompileCallTemplate(const Instr& at, XsltProgramBuilder& builder);
  void CompileApplyImports(const Instr& at, XsltProgramBuilder& builder);
  void CompileForEach(const Instr& at, XsltProgramBuilder& builder);
  void CompileText(const Instr& at, XsltProgramBuilder& builder);
  void CompileIf(const Instr& at, XsltProgramBuilder& builder);
  void CompileElement(const Instr& at, XsltProgramBuilder& builder);
  void CompileAttribute(const Instr& at, XsltProgramBuilder& builder);
  /// A name written out whose prefix is undeclared: the instruction compiles to its failure alone, which comes only
  /// when it runs. False for any other name.
  bool CompileUndeclaredNamePrefix(const Instr& at, bool element, XsltProgramBuilder& builder);
  void CompileProcessingInstruction(const Instr& at, XsltProgramBuilder& builder);
  void CompileMessage(const Instr& at, XsltProgramBuilder& builder);
  void CompileLiteralElement(const Instr& at, XsltProgramBuilder& builder);
  void CompileChoose(const Instr& at, XsltProgramBuilder& builder);
  /// Refuses the children that the instruction cannot have: elements other than the `allowed` instructions, and
  /// text other than white space unless `text` is set.
  void CheckChildren(const Instr& at, std::initializer_list<XslName> allowed, bool text);
  void CompileCopy(const Instr& at, XsltProgramBuilder& builder);
  void CompileFallbacks(const Instr& at, XsltProgramBuilder& builder);
  /// Whether the element is in a namespace that the stylesheet element, or a literal result element around it,
  /// declares a namespace of extension elements.
  bool IsExtensionElement(const Instr& at);
  /// The body of `at` as a program of its own, compiled once and kept with the node.
  const XsltProgram& CompileOwnBody(const Instr& at, XsltProgramKind kind);
  /// The body, with what it outputs caught as the current string.
  void CompileCapturedBody(const Instr& at, XsltProgramBuilder& builder);
  void ExpandUsedAttributeSets(const Instr& at, XsltProgramBuilder& builder);
  /// The operand of a Text instruction: 1 where `at` disables output escaping.
  uintptr_t DisablesEscaping(const Instr& at);
  WideString LiteralText(const Instr& at);
  struct ValueTemplatePiece {
    WideString text;
    bool expression;
  };
  /// The literal texts and expression texts of an attribute value template, in order; fails on an unclosed brace.
  std::vector<ValueTemplatePiece> SplitValueTemplate(WideView source);
  /// Leaves the value of an attribute value template as the current string.
  void CompileValueTemplate(const Instr& at, WideView text, XsltProgramBuilder& builder);
  size_t CompileComputedName(const Instr& at, bool element, XsltProgramBuilder& builder);
  /// The value and the bind of a variable, a parameter or a with-param.
  void CompileBinding(const Instr& at, XsltProgramBuilder& builder);
  /// Whether there were any.
  bool CompileWithParams(const Instr& at, XsltProgramBuilder& builder);
  /// Emits the sort of the frame's node list when `at` has xsl:sort children.
  void CompileSort(const Instr& at, XsltProgramBuilder& builder);
  const Template* FindNamedTemplate(const XmlExpandedName& name) const;
  const Template* EnclosingTemplate(const Instr& at);
  const XsltProgram& GlobalProgram(Global& global);
  Instr InstrOf(const NodeInfo& info) { return {info.sheet, info.node, const_cast<NodeInfo*>(&info)}; }

  // Loading.
  Sheet& AddSheet(XmlTreeAccessor& tree, const Url& base);
  void LoadSheet(Sheet& sheet, int depth);
  void CompileExpressions(Sheet& sheet);
  void CheckTemplateBodies(Sheet& sheet);
  /// `versioned`: the stylesheet is for this version, so its instructions carry no attribute that they do not know.
  void CheckTemplateBody(const Instr& parent, bool versioned);
  /// Whether an attribute in no namespace has a name that some instruction or declaration knows.
  static bool IsKnownAttributeName(WideView name);
  void CollectTopLevel(Sheet& sheet, std::vector<Instr>& top, std::vector<Instr>& imports, int depth);
  void RegisterTopLevel(const Instr& at, int precedence);
  /// Whether an element of that name in the XSLT namespace may stand at the top level of a stylesheet.
  static bool IsDeclarationName(WideView local);
  /// The namespaces that an exclude-result-prefixes value at `at` names. A prefix that is not declared fails.
  std::vector<WideString> ExcludedUris(const Instr& at, WideView prefixes);
  /// An extension-element-prefixes value at `at` names only declared prefixes, or #default.
  void CheckExtensionPrefixes(const Instr& at, WideView prefixes);
  void RegisterTemplate(const Instr& at, int precedence);
  /// xsl:strip-space or xsl:preserve-space: a rule for each name test of its list.
  void RegisterSpaceRules(const Instr& at, int precedence, bool strip);
  /// A declaration's attributes in no namespace are those it knows.
  void CheckAttributes(const Instr& at, std::initializer_list<WideView> allowed);
  /// It holds no text and no elements but the instructions `allowed`.
  void CheckDeclarationContent(const Instr& at, std::initializer_list<XslName> allowed);
  void ReadDecimalFormat(const Instr& at);
  void RegisterNamespaceAlias(const Instr& at, int precedence);
  void ReadOutput(const Instr& at);
  /// Kept with the node for the engine's life.
  const std::vector<Pattern>& CompilePattern(const Instr& at, WideView text);
  XmlTreeAccessor* CopyTree(XmlTreeAccessor& from, bool stylesheet);
  bool CopyAttributes(XmlTreeAccessor& from, XmlTreeNode element, StoredTree& copy, bool preserve);
  /// The node's own text, in `buffer` or the tree; fails the transformation when the tree cannot give it.
  WideView ReadNodeValue(XmlTreeAccessor& from, XmlTreeNode node, WideString& buffer);
  bool StripsSpace(const XmlCompleteName& element) const;

  // The stylesheet's nodes.
  std::optional<WideString> Attribute(const Instr& at, WideView name);
  WideString RequiredAttribute(const Instr& at, WideView name);
  [[noreturn]] void FailMissingAttribute(const Instr& at, WideView name);
  const WideString& RequiredName(const Instr& at);
  bool IsXsl(const Instr& at, WideView local);
  bool IsXsl(const Instr& at, XslName instruction);
  std::optional<WideString> LookupPrefix(const Instr& at, WideView prefix);
  /// The name is kept with the node for the engine's life.
  const XmlExpandedName& ExpandName(const Instr& at, WideView qname, bool use_default);
  /// The one kept copy of the name, the same for every element that binds it.
  const XmlExpandedName& InternBoundName(const XmlExpandedName& name);
  NodeInfo& Info(const Instr& at);
  const std::vector<std::pair<WideString, WideString>>& NamespacesInScope(const Instr& at);
  const WideString* FindAttribute(const Instr& at, WideView name);
  const std::vector<Instr>& Children(const Instr& at);

  // Expressions.
  /// Binds the functions of XSLT, and each variable to its declaration in scope at the node.
  std::unique_ptr<XPathResolver> MakeResolver(const Instr& at);
  Ref<XPathEvaluation> CompileExpression(const Instr& at, WideView text);
  /// Binds the prefixes of the text as they are in scope at the node.
  void BindPrefixes(const Instr& at, XPathExpression& expression, WideView text);
  XPathValue Evaluate(const Instr& at, const Ref<XPathEvaluation>& evaluation, const Context& context);
  XPathValue Evaluate(const Instr& at, WideView text, const Context& context) {
    return Evaluate(at, CompileExpression(at, text), context);
  }
  WideString AttributeValue(const Instr& at, WideView name, const Context& context);
  WideString ExpandTemplate(const Instr& at, WideView text, const Context& context);
  bool Matches(const std::vector<Pattern>& patterns, const XPathTreeNode& node);
  bool Matches(const Pattern& pattern, const XPathTreeNode& node);

  static bool IsQName(WideView text);
  /// The children of a root or element as XPath sees them: adjacent texts and CDATA sections as one, no DOCTYPE.
  static std::vector<XPathTreeNode> ChildrenOf(const XPathTreeNode& node);
  /// The attributes of an element, without its namespace declarations; none for any other node.
  static std::vector<XPathTreeNode> AttributesOf(const XPathTreeNode& node);
  /// The words of a white-space separated list.
  static std::vector<WideView> SplitSpace(WideView text);
  /// The key under which the maps of named things keep a name.
  static WideString NameKey(const XmlExpandedName& name) { return name.uri + u'\x01' + name.local_part; }

  // Running.
  /// A failure ends the transformation.
  Status Ended(Status status);
  /// Runs one instruction of the frame on top.
  void Step();
  void Charge(int64_t steps) { slice_budget_ -= steps; }
  /// Collecting a node-set into a list costs a step for each node.
  void ChargeNodes(size_t count) { Charge(static_cast<int64_t>(std::min<size_t>(count, INT32_MAX))); }
  void ChargeNodes(const XPathValue& value) {
    if (value.IsNodeSet()) ChargeNodes(value.nodes().size());
  }
  /// After a step: on to the next instruction, or the step has itself jumped, pushed or popped a frame.
  enum class Flow { Next, Moved };
  /// The instructions that may jump, call another program or end the frame.
  Flow RunControl(Frame& frame, XsltInstruction& instruction);
  /// The instructions that evaluate expressions, match patterns, index keys and gather text into the frame's
  /// registers.
  void RunEvaluation(Frame& frame, const XsltInstruction& instruction);
  /// The instructions that write to the output.
  void RunOutput(Frame& frame, const XsltInstruction& instruction);
  /// The instructions that bind variables and parameters, and those that stop or tell the user.
  void RunBinding(Frame& frame, const XsltInstruction& instruction);
  /// Moves the frame's counter on to the next node of its list, which must have one, and gives that node's context.
  static Context NextNodeContext(Frame& frame);
  /// Splits the current string into the name register; jumps by `jump` when it is no QName.
  Flow TakeName(Frame& frame, uintptr_t jump);
  void ResolveNamePrefix(Frame& frame, uintptr_t operand);
  void OutComputedAttribute(const Frame& frame);
  void OutProcessingInstruction(Frame& frame);
  /// xsl:copy: an element opens and its body runs; any other node is copied and its body, `skip` long, is passed.
  Flow CopyContextNode(Frame& frame, uintptr_t skip);
  /// Pushes the called program; runs on once it has returned.
  Flow CallProgram(Frame& frame, const XsltInstruction& instruction);
  /// Pushes the dispatcher for the next node of the frame's list, or runs on when none is left.
  Flow ApplyTemplates(Frame& frame, const NodeInfo& apply);
  Flow ApplyBuiltInRule(Frame& frame, XsltInstruction& instruction);
  /// Sends output to a new text or tree until EndCapture, which leaves it as the current string or fragment.
  void BeginCapture(Frame& frame, bool fragment);
  void EndCapture(Frame& frame);
  /// Binds the parameter to the value that the caller passed; false when it passed none.
  bool BindReceivedParam(Frame& frame, const NodeInfo& param);
  void BindFragment(Frame& frame, const NodeInfo& element, bool as_param);
  void PushFrame(const XsltProgram& program, const Context& context, const std::vector<Binding>* received,
                 bool shares_variables);
  void PopFrame();
  /// Runs the frame on top until it ends, whatever it calls.
  void RunFrame();
  /// The current string; Clear empties it.
  static WideView CurrentString(const Frame& frame) { return frame.constant ? WideView(*frame.constant) : frame.text; }
  static void Clear(Frame& frame);
  void Bind(Frame& frame, const NodeInfo& element, XPathValue value);
  void BindParam(Frame& frame, const NodeInfo& element, XPathValue value);
  /// The expanded name that a variable, parameter or with-param binds.
  const XmlExpandedName& BoundName(const NodeInfo& element);
  /// The value of an expression of the running program.
  XPathValue EvaluateAt(const Frame& frame, uintptr_t expression);
  /// The dispatcher for a node: the one of its kind for text and comment nodes.
  const XsltProgram& DispatcherFor(const XsltProgram& general, const XPathTreeNode& node);
  /// The declaration of a local variable or parameter of that name in scope at `at`, or null.
  const NodeInfo* FindLocalVariable(const Instr& at, const XmlExpandedName& name);
  /// Reads the next keys of the frame's sort and, once every key is read, sorts its nodes; true then.
  bool SortNodes(Frame& frame, const Instr& at);
  /// Gathers some of the nodes of the context node's tree that match one of the patterns into the frame's node
  /// list; true once the whole tree has been looked at.
  bool SelectMatching(Frame& frame, uintptr_t run);
  void IndexKey(const Frame& frame, const NodeInfo& key);
  void CopyNode(const XPathTreeNode& node, bool deep);
  void Number(const Instr& at, const Context& context);
  /// xsl:number without a value: the counted nodes at the level that `at` asks for.
  std::vector<uint64_t> CountForNumber(const Instr& at, const XPathTreeNode& self);
  const XPathValue& GlobalValue(Global& global);
  /// Fails a transformation whose templates nest too deeply for the native stack.
  void CheckDepth();
  /// Fails a transformation whose stylesheet or copied input nests too deeply for the native stack.
  void CheckNesting();
  uintptr_t StackUsed() const;

  // Output.
  void OutStart(const XmlNameRef& name);
  void OutAttribute(const XmlNameRef& name, WideView value);
  void OutText(WideView text, bool disable_escaping);
  void OutEnd(const XmlNameRef& name);
  void OutNamespaces(XmlTreeAccessor& tree, XmlTreeNode element, const Instr* literal);
  void OutNamespace(const WideString& prefix, const WideString& uri);
  std::vector<std::pair<WideString, WideString>> NamespacesOf(XmlTreeAccessor& tree, XmlTreeNode element,
                                                              const Instr* literal);

  // Functions.
  XPathValue KeyFunction(XPathCallRecord& call);
  XPathValue DocumentFunction(XPathCallRecord& call);
  static XPathValue UnparsedEntityUri(const XmlTreeAccessor& tree, WideView name);
  XPathValue FormatNumber(XPathCallRecord& call);
  /// The decimal format that the call's third argument names, or the unnamed one.
  const DecimalFormat& DecimalFormatOf(XPathCallRecord& call);
  /// The text that a format-number() sub-pattern puts around the number, and what it multiplies the number by.
  struct NumberAffixes {
    WideString prefix, suffix;
    double scale = 1;
  };
  /// Reads the prefix and the suffix of the sub-pattern that starts at `text`.
  static NumberAffixes ReadNumberAffixes(std::u32string_view text, const DecimalFormat& format);
  /// The digit places of a format-number() pattern's number part.
  struct NumberPlaces {
    int min_integer = 0;
    int min_fraction = 0;
    int max_fraction = 0;
    /// Digits between grouping separators; 0 for no grouping.
    int grouping = 0;
  };
  static NumberPlaces ReadNumberPlaces(std::u32string_view pattern, const DecimalFormat& format);
  /// The digits of a finite, non-negative value as the places ask, all in the format's digits. None when the value
  /// cannot be written out.
  static std::optional<WideString> FormatDecimalDigits(double value, const NumberPlaces& places,
                                                       const DecimalFormat& format);
  XmlTreeAccessor* LoadDocument(const Url& url);

  XsltDocumentLoader* loader_;
  std::vector<std::unique_ptr<Sheet>> sheets_;
  std::vector<std::unique_ptr<StoredTree>> trees_;
  /// How many of `trees_` the stylesheet itself made; those after them belong to one transformation.
  size_t compiled_trees_ = 0;
  std::vector<Template> templates_;
  std::vector<Global> globals_;
  std::vector<Key> keys_;
  std::vector<SpaceRule> space_rules_;
  std::map<WideString, std::vector<Instr>> attribute_sets_;
  std::map<WideString, DecimalFormat> decimal_formats_;
  std::map<WideString, std::pair<WideString, WideString>> namespace_aliases_;  ///< URI to prefix and URI.
  std::map<WideString, int> alias_precedence_;  ///< The import precedence of each alias above.
  std::vector<WideString> excluded_uris_;
  XsltOutputSettings output_;
  int precedence_counter_ = 0;
  std::vector<std::unique_ptr<XsltDispatcher>> dispatchers_;
  const XsltProgram* entry_program_ = nullptr;
  std::unique_ptr<XsltProgram> root_program_;
  /// Indexes the keys whose patterns a node matches.
  std::unique_ptr<XsltProgram> key_program_;
  /// The key indexes that the root program fills, by tree and key name; others are made when key() first asks.
  std::set<std::pair<XmlTreeAccessor*, WideString>> indexing_;
  /// The attribute sets being expanded, to find those that use themselves.
  std::vector<const NodeInfo*> attribute_set_stack_;
  bool compile_started_ = false;
  /// What the dispatchers for text and for comment nodes admit.
  const XPathNodeTestSet text_nodes_{XPathNodeType::Text};
  const XPathNodeTestSet comment_nodes_{XPathNodeType::Comment};

  struct InstrHash {
    size_t operator()(const std::pair<Sheet*, XmlTreeNode>& at) const {
      return std::hash<const void*>()(at.first) ^ (static_cast<size_t>(at.second) * 31);
    }
  };
  /// The expressions of each stylesheet node by their text; a node has few, so they are searched in turn.
  std::unordered_map<std::pair<Sheet*, XmlTreeNode>, NodeInfo, InstrHash> nodes_;
  std::unordered_map<const XPathEvaluation*, std::vector<std::unique_ptr<XPathRunner>>> spare_runners_;
  /// The names that variables and parameters bind, each once; a list keeps them in place.
  std::list<XmlExpandedName> bound_names_;
  XPathPatternIndexCache pattern_indexes_;
  /// The nodes of one key value, in document order and each once: nodes are indexed as the document is walked.
  using KeyEntries = std::unordered_map<WideString, std::shared_ptr<XPathNodeSet>>;
  static void AddKeyEntry(KeyEntries& entries, const WideString& value, const XPathTreeNode& node);
  std::map<std::pair<XmlTreeAccessor*, WideString>, KeyEntries> key_indexes_;
  /// What each xsl:number of level any counted last in the source, from where: numbering the nodes of a document in
  /// turn counts only what lies between one and the next.
  struct AnyLevelCount {
    XPathTreeNode self;
    XmlTreeNode start = XmlTreeNode::None;
    uint64_t count = 0;
  };
  std::unordered_map<std::pair<Sheet*, XmlTreeNode>, AnyLevelCount, InstrHash> any_level_counts_;
  std::map<WideString, XmlTreeAccessor*> documents_;
  std::unordered_map<XPathTreeNode, uint64_t, NodeHash, NodeEqual> ids_;

  std::deque<Frame> frames_;
  /// What is left of the slice that Continue runs: each instruction costs a step, and the work that an instruction
  /// does beyond that is charged as it is done. The slice ends once it is used up.
  int64_t slice_budget_ = 0;
  bool begun_ = false;
  XsltOutputHandler* out_ = nullptr;
  bool can_add_attribute_ = false;
  /// Names of the elements started with a computed name, until they end.
  std::vector<XmlCompleteName> name_stack_;
  /// The output handlers that capture text or build a fragment, innermost last, with what they replaced.
  struct Capture {
    std::unique_ptr<TextCaptureHandler> text;
    std::unique_ptr<StoredTree> fragment;
    XsltOutputHandler* saved_out;
    bool saved_can_add_attribute;
    XmlCompleteName saved_name;
    WideString saved_text;
  };
  std::vector<Capture> captures_;
  /// The context node of the evaluation under way: current() gives it.
  const XPathTreeNode* current_ = nullptr;
  const Instr* instruction_ = nullptr;
  uintptr_t stack_start_ = 0;
  std::vector<XsltParameter> parameters_;
  WideString error_;
  /// The failure being raised is one that a compiled instruction makes when it runs.
  bool fails_when_run_ = false;
  XmlTreeAccessor* source_tree_ = nullptr;
};

}  // namespace torvi
