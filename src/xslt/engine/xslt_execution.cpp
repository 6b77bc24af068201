// Running the compiled programs: a stack of frames, each running one program, an instruction at a time.

#include <algorithm>

#include "xslt/engine/xslt_engine.h"
#include "xslt/engine/xslt_program.h"
#include "xslt/engine/xslt_text_capture.h"
#include "xslt/xpath/xpath_expr.h"

namespace torvi {

namespace {

/// The native stack that nested templates may take, measured from where the transformation started.
constexpr uintptr_t kMaxStackBytes = 2 << 20;

/// What a selection that must give nodes says of a value of another kind: the words of the expression's own errors.
WideString NotNodesText(const XsltExpressionAttr& expression, XPathValueKind kind) {
  // An expression that has not been compiled yet has no range to report, so an empty range stands
  // in for it.
  const XPathSourceRange range = expression.compiled ? expression.compiled->expression().range() : XPathSourceRange{};
  return XPathEvaluationErrorText("expected node-set, got %s", range, expression.text, kind);
}

}  // namespace

// Templates take no native stack, only the memory of their frames: recursion as deep as memory allows runs, and
// endless recursion ends when the allocator refuses a frame.
void XsltEngine::CheckDepth() {
  if (StackUsed() > kMaxStackBytes) Fail(u"templates call each other too deeply");
}

// Takes the address of its own native frame as the present position and returns its distance from
// stack_start_. The larger address is always the minuend, so the unsigned subtraction cannot wrap,
// whichever way the stack grows. With a start of 0x9000 and a position of 0x8000 the result is
// 0x1000 bytes.
uintptr_t XsltEngine::StackUsed() const {
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return stack_start_ > here ? stack_start_ - here : here - stack_start_;
}

// Guards the work that really does recurse on the native stack. RunFrame is such a case:
// evaluating an expression can compute a global variable, which runs more frames inside the step
// that asked for it.
void XsltEngine::CheckNesting() {
  if (StackUsed() > kMaxStackBytes) FailWhenRun(u"the stylesheet or what it copies nests too deeply");
}

// Runs a whole transformation in one call: Begin sets up the entry frame, then Continue is called
// with the largest slice until it reports the end. A failure in either returns at once, and by
// then Ended has dropped the frames.
Status XsltEngine::Transform(XmlTreeAccessor& source, const Url& base, std::span<const XsltParameter> parameters,
                             XsltOutputHandler& out) {
  RETURN_IF_ERROR(Begin(source, base, parameters, out));
  bool finished = false;
  while (!finished) RETURN_IF_ERROR(Continue(INT32_MAX, finished));
  return STATUS_OK;
}

// Returns the engine to its state between runs while keeping what was compiled. Passing an error
// to Ended is only a way to have it drop the frames, captures and open names; the message is
// cleared afterwards, so none survives into the next run.
void XsltEngine::EndRun() {
  static_cast<void>(Ended(STATUS_ERROR));
  begun_ = false;
  error_.clear();
  parameters_.clear();
  source_tree_ = nullptr;
  current_ = nullptr;
  instruction_ = nullptr;
  // The computing flag is reset along with the value because a run that failed halfway through a
  // global leaves it set. Left so, the next run would report that variable as depending on itself.
  for (Global& global : globals_) {
    global.value.reset();
    global.computing = false;
  }
  documents_.clear();
  key_indexes_.clear();
  any_level_counts_.clear();
  indexing_.clear();
  ids_.clear();
  pattern_indexes_.Clear();
  spare_runners_.clear();
  // The copies of sources and documents, and the result tree fragments, go last: the rest may point into them.
  trees_.resize(std::min(trees_.size(), compiled_trees_));
}

// Prepares a run without executing any instruction: the entry program's frame is pushed with the
// source root as context node, position 1 of 1, and Continue does the rest. The source and the
// output handler are kept by address, so both must outlive the last Continue.
Status XsltEngine::Begin(XmlTreeAccessor& source, const Url& base, std::span<const XsltParameter> parameters,
                         XsltOutputHandler& out) {
  // A run that was started before, finished or not, is cleared first, so its globals, indexes and
  // trees cannot be mistaken for those of the new source.
  if (begun_) EndRun();
  begun_ = true;
  parameters_.assign(parameters.begin(), parameters.end());
  out_ = &out;
  stack_start_ = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  const Status status = TrapFrame::Run([&] {
    if (!entry_program_) Fail(u"the stylesheet is not compiled");
    // The source is read in place unless white space is to be stripped from it.
    source_tree_ = space_rules_.empty() ? &source : CopyTree(source, false);
    // The source is entered under its base URL in the same map that holds the other documents, and
    // the entry is the tree actually in use, which may be the stripped copy.
    documents_[base.UniName()] = source_tree_;
    // A global variable is computed when an expression first reads it: one that nothing reads costs nothing.
    const XPathTreeNode root = XPathTreeNode::Of(*source_tree_, source_tree_->GetRoot());
    PushFrame(*entry_program_, {root, 1, 1}, nullptr, false);
  });
  return Ended(status);
}

// Runs at most the given number of steps and keeps the frames for the next call. With finished
// false and STATUS_OK there is more to do; a slice of 3 runs three instructions of the main loop
// at most. Steps that RunFrame takes inside an instruction do not lower the budget there, so a
// slice can do more work than its number suggests.
Status XsltEngine::Continue(int steps, bool& finished) {
  finished = false;
  // The handler is gone after a failure and after the end of the document, so calling again in
  // either state gives an error and does not run anything.
  if (!out_) return STATUS_ERROR;
  // The starting point is measured anew for each slice, since the caller may call from a different
  // stack depth than Begin or the slice before.
  stack_start_ = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  slice_budget_ = steps;
  const Status status = TrapFrame::Run([&] {
    while (slice_budget_ >= 1 && !frames_.empty()) {
      --slice_budget_;
      Step();
    }
  });
  if (IsError(status)) return Ended(status);
  if (!frames_.empty()) return STATUS_OK;
  finished = true;
  // The handler is detached before EndDocument is called, so the document is ended once at most.
  // finished is already true here, even when EndDocument itself returns an error.
  XsltOutputHandler& out = *std::exchange(out_, nullptr);
  return out.EndDocument();
}

// Passes a good status through untouched. On a failure it drops the handler, which makes later
// calls of Continue fail, and everything that describes a half-run program; the results cached in
// globals and trees stay until EndRun.
Status XsltEngine::Ended(Status status) {
  if (IsOk(status)) return status;
  out_ = nullptr;
  frames_.clear();
  captures_.clear();
  name_stack_.clear();
  slice_budget_ = 0;
  // Running out of memory can arrive as a bare status, so the message is supplied here, but not
  // over one that is already recorded.
  if (status == STATUS_NO_MEMORY && error_.empty()) error_ = u"out of memory";
  return status;
}

// Computes a global on its first read and keeps the result for the rest of the run. The program is
// run to its end within this call, on top of whatever frames are active, because the expression
// that reads the variable needs the value before it can go on.
const XPathValue& XsltEngine::GlobalValue(Global& global) {
  if (global.value) return *global.value;
  // Finding the flag set means that the computation below is still active further down the stack:
  // with a reading b and b reading a, the second request for a ends here instead of recursing.
  if (global.computing) Fail(u"the variable " + global.name.local_part + u" depends on itself");
  global.computing = true;
  // Values from the caller replace the declared default only for parameters, not for plain
  // variables. The loop does not stop at a match, so when a name is given twice the later value
  // holds.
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
    // The flag describes the output that is being set aside, so it is saved and restored together
    // with out_. Otherwise the interrupted element could wrongly accept or refuse its next
    // attribute.
    const bool saved_attribute = std::exchange(can_add_attribute_, false);
    PushFrame(program, {root, 1, 1}, nullptr, false);
    // Bind writes the result through this pointer when it meets the element named by global. The
    // pointer may refer to a local variable because RunFrame returns only after the frame has been
    // popped.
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

// Finds a value by the declaring element when one is given, and by name among the globals
// otherwise. A null element, or one that no reachable frame has bound, leads to the globals; a
// null result means that no global has that name either.
const XPathValue* XsltEngine::LookupVariable(const NodeInfo* element, const XmlExpandedName& name) {
  if (element) {
    // The search goes from the innermost frame outwards and looks at the nearest template or
    // global variable frame last. Going past it would expose the local variables of the caller.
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
    // The highest precedence wins, and among equals the later declaration, because of the >=
    // comparison: with precedences 1, 3 and 3 the third is taken.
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
  // A stylesheet whose document element is not xsl:stylesheet or xsl:transform is itself a
  // template body, so the children of that element can hold local variables. In the ordinary form
  // they are top-level declarations, and the walk must stop before them.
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
      // The filter is reset before each move through the tree, since the calls in between work on
      // the same tree and may leave one set.
      tree.ResetFilter();
      sibling = tree.GetPreviousSibling(sibling);
    }
    node = parent;
  }
  return nullptr;
}

// Puts a program on top of the stack; it starts running at the next Step. received is borrowed,
// usually from the pending parameters of the calling frame, which stays in place below and does
// not run until this frame is popped.
void XsltEngine::PushFrame(const XsltProgram& program, const Context& context, const std::vector<Binding>* received,
                           bool shares_variables) {
  if (program.kind() == XsltProgramKind::Template) CheckDepth();
  Frame& frame = frames_.emplace_back();
  frame.program = &program;
  frame.context = context;
  frame.received = received;
  frame.shares_variables = shares_variables;
}

void XsltEngine::PopFrame() { frames_.pop_back(); }

// Runs the frame on top, and all that it pushes, before returning. With five frames the base is 4,
// so stepping goes on until four are left and the frames that were there before are not stepped.
void XsltEngine::RunFrame() {
  CheckNesting();
  const size_t base = frames_.size() - 1;
  while (frames_.size() > base) Step();
}

// The two fields are one string in two forms: constant, when set, points at a string of the
// program and takes precedence over text. Both must be emptied together, or the next instruction
// would see old content.
void XsltEngine::Clear(Frame& frame) {
  frame.text.clear();
  frame.constant = nullptr;
}

// Stores a value in the frame that owns the variables. The frame must be the top one, as the
// search for the owner starts from the top of the stack.
void XsltEngine::Bind(Frame& frame, const NodeInfo& element, XPathValue value) {
  if (frame.global_value && &element == &Info(frame.global)) {
    *frame.global_value = std::move(value);
    return;
  }
  Frame* owner = &frame;
  // Frames that share variables pass the binding down to the first one that does not. If frames 6
  // and 5 share and frame 4 does not, the variable lands in frame 4, where it outlives the two
  // above.
  for (size_t i = frames_.size() - 1; owner->shares_variables && i > 0; --i) owner = &frames_[i - 1];
  const XmlExpandedName& name = BoundName(element);
  for (Binding& binding : owner->variables) {
    // A declaration that runs again in the same owner, as in the body of a loop that shares its
    // variables, replaces its value and adds no second binding.
    if (binding.element == &element) {
      binding.value = std::move(value);
      return;
    }
  }
  owner->variables.push_back({&element, &name, std::move(value)});
}

// Expands the name attribute once and keeps the interned result on the element. Equal names yield
// the same address, which is why parameters are matched by comparing pointers.
const XmlExpandedName& XsltEngine::BoundName(const NodeInfo& element) {
  if (element.bound_name) return *element.bound_name;
  const Instr at = InstrOf(element);
  element.bound_name = &InternBoundName(ExpandName(at, RequiredName(at), false));
  return *element.bound_name;
}

const XmlExpandedName& XsltEngine::InternBoundName(const XmlExpandedName& name) {
  for (const XmlExpandedName& kept : bound_names_)
    if (kept == name) return kept;
  // The address of the new entry is kept in elements and bindings, so entries of this list must
  // neither move nor be removed while those are in use.
  return bound_names_.emplace_back(name);
}

// Collects the parameters of a call before it is made. Each call has its own entry on the pending
// stack, so a call nested inside the content of a parameter does not mix its values with those of
// the outer one.
void XsltEngine::BindParam(Frame& frame, const NodeInfo& element, XPathValue value) {
  if (frame.pending.empty() || frame.pending.back().call != element.call) frame.pending.push_back({element.call, {}});
  std::vector<Binding>& params = frame.pending.back().params;
  const XmlExpandedName& name = BoundName(element);
  // A name given twice in one call keeps only the later value, so the receiver finds at most one
  // binding for it.
  std::erase_if(params, [&](const Binding& binding) { return binding.name == &name; });
  params.push_back({&element, &name, std::move(value)});
}

XPathValue XsltEngine::EvaluateAt(const Frame& frame, uintptr_t expression) {
  const XsltExpressionAttr& holder = frame.program->expressions[expression];
  const Instr at = InstrOf(*holder.element);
  // Compilation waits for the first evaluation and its result is kept in the program, so an
  // expression that is never reached costs nothing and a repeated one is compiled once.
  if (!holder.compiled) holder.compiled = CompileExpression(at, holder.text);
  return Evaluate(at, holder.compiled, frame.context);
}

// Chooses a narrower dispatcher for text and comment nodes, built on first use and kept in the
// general one. Other kinds of node, and programs that are not mode dispatchers, get back the
// program passed in.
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
  using enum XsltOpcode;
  // A deque keeps the frame where it is while others are pushed above it.
  Frame& frame = frames_.back();
  // A built-in rule keeps the dispatcher it finds in its instruction.
  XsltInstruction& instruction = const_cast<XsltInstruction&>(frame.program->instructions[frame.index]);
  switch (instruction.opcode) {
    case EvalString:
    case EvalBoolean:
    case EvalNumber:
    case EvalNodeList:
    case EvalNodeIterator:
    case EvalValue:
    case EvalKeyUse:
    case AppendText:
    case SetText:
    case MatchPatterns:
    case IndexKey: RunEvaluation(frame, instruction); break;
    case SetNameNamespace:
    case ResolveNamePrefix:
    case StartElement:
    case OutputNamespaces:
    case Attribute:
    case Text:
    case Comment:
    case ProcessingInstruction:
    case EndElement:
    case CopyOf:
    case BeginCapture:
    case BeginFragment:
    case EndCapture:
    case EndFragment:
    case NumberValue:
    case NumberCount: RunOutput(frame, instruction); break;
    case ParamCheck:
    case BindVariableValue:
    case BindVariableText:
    case BindVariableFragment:
    case BindParamFragment:
    case BindParamValue:
    case BindParamText:
    case DropParams:
    case Message:
    case Fail:
    case SortSetting: RunBinding(frame, instruction); break;
    default:
      // Moved means that the index is already right or that the frame no longer exists. After End
      // the reference is dangling, so nothing here may touch the frame again.
      if (RunControl(frame, instruction) == Flow::Moved) return;
      break;
  }
  // The frame is still valid at this point: an evaluation may have pushed frames to compute a
  // global, but RunFrame has popped them all again.
  ++frame.index;
}

XsltEngine::Flow XsltEngine::RunControl(Frame& frame, XsltInstruction& instruction) {
  const XsltProgram& program = *frame.program;
  const uintptr_t operand = instruction.operand;
  switch (instruction.opcode) {
    case XsltOpcode::CheckName: return TakeName(frame, operand);
    case XsltOpcode::CopyNode: return CopyContextNode(frame, operand);
    case XsltOpcode::CallProgram:
    case XsltOpcode::CallProgramShared: return CallProgram(frame, instruction);
    case XsltOpcode::ForEachNode:
    case XsltOpcode::ForEachNodeShared: {
      // The instruction is visited once per node and once more when none are left. Clearing the
      // list and the counter then lets the same instruction start afresh with a new selection.
      if (frame.counter >= frame.nodes.size()) {
        frame.nodes.clear();
        frame.counter = 0;
        return Flow::Next;
      }
      const Context context = NextNodeContext(frame);
      PushFrame(*program.programs[operand], context, nullptr, instruction.opcode == XsltOpcode::ForEachNodeShared);
      // The index stays on this instruction, so it runs again for the next node when the body's
      // frame has been popped.
      return Flow::Moved;
    }
    case XsltOpcode::ApplyTemplates: return ApplyTemplates(frame, *reinterpret_cast<const NodeInfo*>(operand));
    case XsltOpcode::BuiltInRule: return ApplyBuiltInRule(frame, instruction);
    // Offsets count from the jump itself, not from the instruction after it: an operand of 3 at
    // index 10 leads to index 13.
    case XsltOpcode::Jump: frame.index += operand; return Flow::Moved;
    case XsltOpcode::JumpIfTrue:
    case XsltOpcode::JumpIfFalse:
      if (frame.boolean != (instruction.opcode == XsltOpcode::JumpIfTrue)) return Flow::Next;
      frame.index += operand;
      return Flow::Moved;
    case XsltOpcode::Sort: {
      const NodeInfo& element = *reinterpret_cast<const NodeInfo*>(operand);
      XmlTreeAccessor& tree = *element.sheet->tree;
      tree.ResetFilter();
      const Instr parent{element.sheet, tree.GetParent(element.node)};
      // A false result leaves the index unchanged, so the sort is entered again at a later step
      // until it reports that it is done. SelectMatching below works the same way.
      return SortNodes(frame, parent) ? Flow::Next : Flow::Moved;
    }
    case XsltOpcode::SelectMatching: return SelectMatching(frame, operand) ? Flow::Next : Flow::Moved;
    case XsltOpcode::End: PopFrame(); return Flow::Moved;
    default: return Flow::Next;
  }
}

void XsltEngine::RunEvaluation(Frame& frame, const XsltInstruction& instruction) {
  const XsltProgram& program = *frame.program;
  const uintptr_t operand = instruction.operand;
  switch (instruction.opcode) {
    case XsltOpcode::EvalString: {
      const WideString text = EvaluateAt(frame, operand).ToString();
      // Appending needs a string that the frame owns, so a constant is first copied into text,
      // replacing whatever was there. A constant "a" followed by a result "b" gives "ab".
      if (frame.constant) frame.text = *std::exchange(frame.constant, nullptr);
      frame.text += text;
      break;
    }
    case XsltOpcode::EvalBoolean: frame.boolean = EvaluateAt(frame, operand).ToBoolean(); break;
    case XsltOpcode::EvalNumber: frame.value = XPathValue::Number(EvaluateAt(frame, operand).ToNumber()); break;
    case XsltOpcode::EvalNodeList: {
      XPathValue value = EvaluateAt(frame, operand);
      if (!value.IsNodeSet()) Fail(NotNodesText(program.expressions[operand], value.kind()));
      frame.nodes = value.nodes();
      frame.counter = 0;
      ChargeNodes(frame.nodes.size());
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
    // Only the address is stored, so a literal that is written out unchanged is not copied.
    case XsltOpcode::SetText: frame.constant = &program.strings[operand]; break;
    case XsltOpcode::MatchPatterns: {
      // The operand packs the first index and the length of a run in the pattern table. A start of
      // 4 and a count of 3 tests patterns 4, 5 and 6 and stops at the first match; an empty run
      // leaves the result false.
      const size_t start = XsltPatternRunStart(operand);
      const size_t end = start + XsltPatternRunCount(operand);
      frame.boolean = false;
      for (size_t i = start; i < end && !frame.boolean; ++i)
        frame.boolean = Matches(*program.patterns[i], frame.context.node);
      break;
    }
    case XsltOpcode::IndexKey: IndexKey(frame, *reinterpret_cast<const NodeInfo*>(operand)); break;
    default: break;
  }
}

void XsltEngine::RunOutput(Frame& frame, const XsltInstruction& instruction) {
  const XsltProgram& program = *frame.program;
  const uintptr_t operand = instruction.operand;
  switch (instruction.opcode) {
    case XsltOpcode::SetNameNamespace:
      frame.name.uri = WideString(CurrentString(frame));
      Clear(frame);
      break;
    case XsltOpcode::ResolveNamePrefix: ResolveNamePrefix(frame, operand); break;
    case XsltOpcode::StartElement:
      if (operand == kXsltComputedName) {
        // The content of the element may compute other names in this frame, so the name is kept on
        // a stack for the matching EndElement. Nested elements close in reverse order, innermost
        // first.
        name_stack_.push_back(frame.name);
        OutStart(name_stack_.back().AsRef());
      } else {
        OutStart(program.names[operand].AsRef());
      }
      break;
    case XsltOpcode::OutputNamespaces: {
      const Instr at = InstrOf(*reinterpret_cast<const NodeInfo*>(operand));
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
      // Comments go straight to the handler, so the flag must be lowered here: once an element has
      // content, it can take no more attributes.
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
    case XsltOpcode::BeginCapture:
    case XsltOpcode::BeginFragment: BeginCapture(frame, instruction.opcode == XsltOpcode::BeginFragment); break;
    case XsltOpcode::EndCapture:
    case XsltOpcode::EndFragment: EndCapture(frame); break;
    case XsltOpcode::NumberValue:
    case XsltOpcode::NumberCount: Number(InstrOf(*reinterpret_cast<const NodeInfo*>(operand)), frame.context); break;
    default: break;
  }
}

void XsltEngine::RunBinding(Frame& frame, const XsltInstruction& instruction) {
  const uintptr_t operand = instruction.operand;
  // The operand is an element's address for the binding instructions only; for Message it is a
  // flag and for Fail an index. Converting it on demand keeps those two from treating a number as
  // a pointer.
  const auto element = [&]() -> const NodeInfo& { return *reinterpret_cast<const NodeInfo*>(operand); };
  switch (instruction.opcode) {
    // The result goes into frame.boolean, the flag that the conditional jumps read, so the program
    // can tell a parameter that was passed from one that needs its default.
    case XsltOpcode::ParamCheck: frame.boolean = BindReceivedParam(frame, element()); break;
    case XsltOpcode::BindVariableValue:
      // The nodes are charged before the value is moved out, since frame.value is empty
      // afterwards.
      ChargeNodes(frame.value);
      Bind(frame, element(), std::exchange(frame.value, {}));
      break;
    case XsltOpcode::BindVariableText:
      Bind(frame, element(), XPathValue::String(WideString(CurrentString(frame))));
      Clear(frame);
      break;
    case XsltOpcode::BindVariableFragment:
    case XsltOpcode::BindParamFragment:
      BindFragment(frame, element(), instruction.opcode == XsltOpcode::BindParamFragment);
      break;
    case XsltOpcode::BindParamValue:
      ChargeNodes(frame.value);
      BindParam(frame, element(), std::exchange(frame.value, {}));
      break;
    case XsltOpcode::BindParamText:
      BindParam(frame, element(), XPathValue::String(WideString(CurrentString(frame))));
      Clear(frame);
      break;
    case XsltOpcode::DropParams:
      if (!frame.pending.empty()) frame.pending.pop_back();
      break;
    case XsltOpcode::Message: {
      // A message that does not end the transformation is not shown anywhere.
      WideString text(CurrentString(frame));
      Clear(frame);
      if (operand) Fail(u"stopped by xsl:message: " + text);
      break;
    }
    case XsltOpcode::Fail: {
      Fail(frame.program->strings[operand]);
    }
    case XsltOpcode::SortSetting: Fail(u"the stylesheet is in error");
    default: break;
  }
}

// Advances the counter and builds the context from it; the counter must be below the number of
// nodes. XPath positions start at 1 while the list starts at 0, so with three nodes and a counter
// of 0 the result is the first node at position 1 of 3.
XsltEngine::Context XsltEngine::NextNodeContext(Frame& frame) {
  const auto position = static_cast<uint32_t>(++frame.counter);
  return {frame.nodes[position - 1], position, static_cast<uint32_t>(frame.nodes.size())};
}

// Splits the computed string into prefix and local part: "a:b" gives "a" and "b", while "b" alone
// has an empty prefix. A string that is no QName jumps ahead by the operand, past the instructions
// that would have used the name.
XsltEngine::Flow XsltEngine::TakeName(Frame& frame, uintptr_t jump) {
  // The string is copied before Clear empties the fields that it is read from.
  const WideString qname(CurrentString(frame));
  Clear(frame);
  if (!IsQName(qname)) {
    frame.index += jump;
    return Flow::Moved;
  }
  const size_t colon = qname.find(u':');
  // The namespace of an earlier name must not carry over to this one; SetNameNamespace or
  // ResolveNamePrefix fills it in afterwards.
  frame.name.uri.clear();
  frame.name.local_part = colon == WideString::npos ? qname : qname.substr(colon + 1);
  frame.name.prefix = colon == WideString::npos ? WideString() : qname.substr(0, colon);
  return Flow::Next;
}

// The operand holds an index into the program's scopes with one flag bit mixed in, so the bit is
// masked off first. Without the flag a name that has no prefix belongs to no namespace; with it,
// the default namespace in scope is looked up.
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

// Adjusts a copy of the computed name so that the attribute can be serialized. With a namespace,
// "xmlns:a" becomes "ns:a" and a bare "a" becomes "ns:a" too; without one, "p:a" loses its prefix.
// The test for the XML namespace comes last because it must override the prefix chosen before it.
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
  WideString data(CurrentString(frame));
  // The text is cleared before the early return, so the data of an instruction that is left out
  // does not end up in the next output.
  Clear(frame);
  // A target is a name without a colon; an instruction that cannot have one is left out.
  if (!frame.name.prefix.empty()) return;
  // White space between target and data is only a separator in XML, so leading white space is
  // dropped: "  x " becomes "x ", and data of white space alone becomes empty.
  const size_t start = data.find_first_not_of(u" \t\r\n");
  data.erase(0, start == WideString::npos ? data.size() : start);
  can_add_attribute_ = false;
  out_->ProcessingInstruction(frame.name.local_part, data);
}

// Picks one of three continuations by the kind of node. From index 10 an element goes on at 12
// with its start tag written, the root goes on at 11, and any other node is copied whole and goes
// on at 10 plus skip, past the content.
XsltEngine::Flow XsltEngine::CopyContextNode(Frame& frame, uintptr_t skip) {
  const XPathTreeNode& node = frame.context.node;
  if (node.kind == XPathNodeKind::Element) {
    name_stack_.emplace_back(node.tree->GetName(node.handle));
    OutStart(name_stack_.back().AsRef());
    // The copy has the element's name but none of its namespace nodes or attributes: only the namespaces that its
    // name and the attributes given to it use are declared, by the output's fix-up.
    frame.index += 2;
    return Flow::Moved;
  }
  if (node.kind == XPathNodeKind::Root) return Flow::Next;
  CopyNode(node, false);
  frame.index += skip;
  return Flow::Moved;
}

XsltEngine::Flow XsltEngine::CallProgram(Frame& frame, const XsltInstruction& instruction) {
  // The flag tells the return from the call. The first visit sets it and leaves the index in
  // place; the second, after the called frame has been popped, clears it and moves on. Without it
  // the program would be called again without end.
  if (std::exchange(frame.calling, false)) return Flow::Next;
  const XsltProgram& program = *frame.program;
  const std::vector<Binding>* received = nullptr;
  if (program.kind() == XsltProgramKind::ModeDispatcher) {
    // A dispatcher takes no part in the parameters itself and hands on what it was given to the
    // template it chose.
    received = frame.received;
  } else if (frame.index > 0 && !frame.pending.empty()) {
    // The with-params of a call are bound just before it.
    const XsltOpcode before = program.instructions[frame.index - 1].opcode;
    // Pending parameters can belong to an enclosing call whose own parameters are still being
    // collected. Only a binding instruction directly before this one shows that they are meant for
    // this call.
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

// Visits the selected nodes one by one, as ForEachNode does, but each goes to a dispatcher that
// picks its template. The dispatcher is built on the first visit and kept on the element for later
// runs.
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
  // The newest pending entry is used only if it was collected for this very element. It stays
  // pending between nodes, so each template reached receives the same parameters.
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
  // Comments, processing instructions and the remaining kinds of node produce no output and have
  // no children to go through.
  if (node.kind != XPathNodeKind::Root && node.kind != XPathNodeKind::Element) return Flow::Next;
  // The flag is needed besides the list: a list alone could not tell an element without children
  // from one whose children have not been fetched.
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

// Redirects output into a tree or a plain text buffer until the matching EndCapture. The frame's
// name and text are put aside because the captured content uses the same fields, and captures may
// nest, so they are kept on a stack.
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
  // The new output has no open element yet, so an attribute written first must not count as
  // belonging to the element outside.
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
    // Captured text is added to what the frame held before: "ab" put aside and "cd" captured give
    // "abcd". A fragment goes to its own field instead, where BindFragment picks it up.
    frame.text += capture.text->text_;
  } else {
    frame.fragment = std::move(capture.fragment);
  }
}

bool XsltEngine::BindReceivedParam(Frame& frame, const NodeInfo& param) {
  const XmlExpandedName& name = BoundName(param);
  if (!frame.received) return false;
  for (const Binding& binding : *frame.received) {
    // Names are interned, so comparing addresses is enough. This holds only while both sides take
    // their names from BoundName.
    if (binding.name != &name) continue;
    // The value is copied, not moved, because the same received list may serve further nodes of
    // one apply-templates.
    Bind(frame, param, binding.value);
    return true;
  }
  return false;
}

void XsltEngine::BindFragment(Frame& frame, const NodeInfo& element, bool as_param) {
  if (!frame.fragment) Fail(u"the stylesheet is in error");
  // The reference is taken before the pointer is moved into trees_ and stays good, as the move
  // changes the owner but not the tree's address. The engine must own the tree because the
  // node-set made from it can outlive the frame; EndRun releases it.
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
