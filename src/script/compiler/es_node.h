#pragma once

#include "script/compiler/es_emitter.h"

namespace torvi {

/// A node of an expression's syntax tree. Statements have none: their code is generated as they are parsed.
struct EsNode {
  enum class Kind : uint8_t {
    Number,
    Constant,  ///< `opcode` pushes `constant`: a string, a regular expression or a function.
    Simple,    ///< `opcode` pushes it, given `operand`: this, null, a boolean or a temporary.
    Identifier,
    Member,   ///< first.constant
    Element,  ///< first[second]
    Call,     ///< first(items)
    New,
    Array,     ///< A hole is a null item.
    Object,    ///< Its items are properties.
    Property,  ///< first: second. `opcode` is PutProperty, DefineGetter or DefineSetter.
    Infix,
    Logical,  ///< `opcode` is the branch that skips the second operand.
    Comma,
    Conditional,  ///< first ? items[0] : items[1]
    Prefix,       ///< `opcode` is Not, BitNot, Negate, or Nop for "+".
    Delete,
    Void,
    Typeof,
    Assignment,    ///< `opcode` is the operator of a compound one, or Nop.
    PreIncrement,  ///< Both: by `number`.
    PostIncrement,
    Code,  ///< A literal made only of data, whose instructions were generated as soon as it was parsed: `code`.
           ///< `operand` is how many levels of such literals it is made of.
  };

  EsAtom* Name() const { return static_cast<EsAtom*>(constant); }
  bool IsReference() const { return kind == Kind::Identifier || kind == Kind::Member || kind == Kind::Element; }

  Kind kind;
  EsOpcode opcode = EsOpcode::Nop;
  uint32_t operand = 0;
  const EsNode* first = nullptr;
  const EsNode* second = nullptr;
  // No kind has more than one of these, and large literals have many nodes.
  union {
    EsCell* constant = nullptr;
    double number;
    const std::vector<EsInstruction>* code;
  };
  std::vector<const EsNode*> items;
};

/// Counts how deep the parser or the code generator has gone into nested source, and stops it in good time.
class EsNestingGuard {
 public:
  explicit EsNestingGuard(int& depth) : depth_(depth) {
    if (depth_ >= kMaxDepth) EsCompilerError(EsSyntaxErrorCode::TooComplex);
    ++depth_;
  }
  ~EsNestingGuard() { --depth_; }

 private:
  static constexpr int kMaxDepth = 1200;
  int& depth_;
};

/// Generates the code of expressions. Every conversion is an instruction of its own, in the order that ECMA-262 gives.
class EsCodeGen {
 public:
  explicit EsCodeGen(EsEmitter& emitter) : out_(emitter) {}

  /// Leaves the value on the stack.
  void EmitExpression(const EsNode& node);
  void EmitCondition(const EsNode& node, bool jump_when, EsLabel target);
  /// Moves the value on top of the stack into a reference.
  void EmitStoreInto(const EsNode& target);

 private:
  void EmitOperatorChain(const EsNode& node);
  void EmitInfixOperator(EsOpcode opcode, const EsNode& right);
  void EmitConditional(const EsNode& node);
  void EmitArray(const EsNode& node);
  void EmitProperty(const EsNode& node);
  void EmitDelete(const EsNode& operand);
  void EmitAssignment(const EsNode& node);
  void EmitDestructuring(const EsNode& pattern);
  void EmitIncrement(const EsNode& node);
  void EmitCall(const EsNode& node);
  void EmitDirectEval(const EsNode& call, EsLabel done);

  // A reference is its base, which may be nothing, an object, or an object and a key.
  void EmitBase(const EsNode& reference);
  void EmitLoad(const EsNode& reference, bool keep_base);
  void EmitCopyBelowBase(const EsNode& reference);
  void EmitStore(const EsNode& reference);
  void EmitReferenceError();

  EsEmitter& out_;
  int depth_ = 0;
  int eval_depth_ = 0;
};

}  // namespace torvi
