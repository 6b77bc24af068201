#pragma once

#include <optional>
#include <unordered_map>

#include "script/compiler/es_compiler.h"

namespace torvi {

/// Ends the compilation that is under way.
[[noreturn]] void EsCompilerError(EsSyntaxErrorCode code);
/// What EsCompilerError raises.
constexpr int kEsSyntaxErrorStatusBase = 1000;

enum class EsLabel : uint32_t {};

/// The instructions and constants of one function under compilation. Branches are written in their long form, with a
/// label for an operand, and get their distances when the code is assembled.
class EsEmitter {
 public:
  /// The place of a label, among the instructions. No opcode has this number.
  static constexpr auto kLabelMark = static_cast<EsOpcode>(0xFE);

  void Emit(EsOpcode opcode, uint32_t operand = 0) { code.push_back(EsInstruction::Make(opcode, operand)); }
  void Emit(std::initializer_list<EsOpcode> opcodes);
  template <class Choice>
  requires std::is_enum_v<Choice>
  void Emit(EsOpcode opcode, Choice operand) { Emit(opcode, static_cast<uint32_t>(operand)); }

  void EmitNumber(double value);
  /// How many words EmitNumber writes.
  static size_t LengthOfNumber(double value) { return IsImmediate(value) ? 1 : EsEncodeDouble(0).size(); }
  /// Code generated aside, as for a literal.
  void EmitCode(std::span<const EsInstruction> words);
  void EmitWithConstant(EsOpcode opcode, EsCell* constant) { Emit(opcode, AddConstant(constant)); }
  /// For the instructions that find a name on the scope chain, whose short form has only 16 bits for it.
  void EmitVariable(EsOpcode opcode, EsAtom* name, uint32_t count = 0);

  EsLabel NewLabel();
  void PlaceLabel(EsLabel label) { Emit(kLabelMark, label); }
  uint32_t NewTemporary() { return temporary_count++; }
  uint32_t AddConstant(EsCell* constant);

  /// Shortens the code without changing what it does.
  void Optimise();
  /// For the code of a function whose variables have slots and that has no function inside it, once its variables
  /// are resolved: a variable that is only ever given primitives needs no conversion to a primitive where it is read,
  /// nor to a number before an increment, which converts a primitive itself. The slots before `first_local` and the
  /// arguments object's are filled by the call.
  void DropConversionsOfPrimitiveLocals(uint32_t first_local, std::optional<uint32_t> arguments_slot);
  /// Moves the finished code and its constants into `function`.
  void Assemble(EsFunctionCode& function);

  std::vector<EsInstruction> code;
  std::vector<EsCell*> constants;
  uint32_t temporary_count = 0;
  bool uses_indirect_names = false;

 private:
  static bool IsImmediate(double value);
  void ThreadJumps();
  /// typeof and delete of a name have no indirect form: past the short index, the name's scope object is found first.
  void EmitThroughScopeObject(EsOpcode opcode, uint32_t index);
  /// Indexed by label: where its mark stands in `code`.
  std::vector<size_t> FindLabels() const;

  std::unordered_map<EsCell*, uint32_t> constant_indexes_;
  uint32_t label_count_ = 0;
};

}  // namespace torvi
