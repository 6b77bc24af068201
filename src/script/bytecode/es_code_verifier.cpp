/*
 * Checks bytecode by following every reachable path and recording the stack depth on entry to each
 * word. Visit checks one instruction and passes its successors to Reach, which refuses positions
 * out of range and paths that meet at different depths. Functions in the constant pool are checked
 * in turn, each with a pointer to the verifier of the function around it. The walk also renumbers
 * temporaries in place and records the sizes that a frame needs. Once all have passed,
 * EsVerifyCode lets the runs be fused.
 */
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "script/bytecode/es_function_code.h"
#include "script/interpreter/es_fused_runs.h"

namespace torvi {
namespace {

using enum EsOpcode;

constexpr int kUnreached = -1;

/// Follows every path through one function.
class Verifier {
 public:
  Verifier(EsFunctionCode& code, const Verifier* outer)
      : code_(code), outer_(outer), depths_(code.words.size(), kUnreached) {}

  // Empty code fails at once, since position 0 is then out of range. A refusal may come after some
  // operands have been renumbered, so refused code is not left as it was.
  bool Verify() {
    if (!HasSoundHeader() || !Reach(0, 0)) return false;
    while (!unvisited_.empty()) {
      size_t position = unvisited_.back();
      unvisited_.pop_back();
      // A run of instructions that fall through to the next is followed here, without the list.
      do {
        if (!Visit(position)) return false;
        // Clearing next_ ends the run after an instruction that does not fall through; a stale
        // position would be visited again.
        position = std::exchange(next_, kNoPosition);
      } while (position != kNoPosition);
    }
    code_.temporary_count = static_cast<uint32_t>(temporaries_.size());
    code_.frame_size = code_.variable_count + code_.max_stack_depth;
    // Inner functions come last, when this function's header has passed, so their slot checks can
    // rely on its variable count.
    return std::ranges::all_of(code_.constants, [this](EsCell* constant) {
      return constant->Kind() != EsCellKind::Code || Verifier(*static_cast<EsFunctionCode*>(constant), this).Verify();
    });
  }

 private:
  // In slot form the parameters are the first of the variables, so 3 parameters need at least 3
  // variables. Otherwise each parameter needs a name.
  bool HasSoundHeader() const {
    if (!code_.IsSlotForm()) return code_.parameter_names.size() == code_.parameter_count;
    return !code_.is_program && code_.parameter_count <= code_.variable_count &&
           (!code_.arguments_slot || *code_.arguments_slot < code_.variable_count);
  }

  /// A position not reached before is visited later: next, when `next` is asked for.
  [[gnu::always_inline]] bool Reach(size_t position, int depth, bool next = false) {
    if (position >= depths_.size()) return false;
    // A known position is not queued again, so each word is visited at most once and loops end. A
    // loop that left one more value on the stack each time round would come back with another
    // depth and fail.
    if (depths_[position] != kUnreached) return depths_[position] == depth;
    depths_[position] = depth;
    code_.max_stack_depth = std::max<uint32_t>(code_.max_stack_depth, depth);
    if (next)
      next_ = position;
    else
      unvisited_.push_back(position);
    return true;
  }

  [[gnu::always_inline]] bool Visit(size_t position) {
    EsInstruction& instruction = code_.words[position];
    const EsOpcode opcode = instruction.Opcode();
    const EsOpcodeInfo& info = EsInfoOf(opcode);
    // A call also pops as many values as its index says, beyond the count in the table.
    const int pops = info.pops + (opcode == Call ? static_cast<int>(instruction.Index()) : 0);
    // The operand must be checked before BranchTarget runs, which reads the word that a label
    // operand points to without a bounds test of its own.
    if (depths_[position] < pops || !FitsItsFunction(opcode) || !CheckOperand(instruction, info.operand)) return false;
    const int depth = depths_[position] - pops + info.pushes;

    // Handlers and finally blocks begin and end with an empty stack.
    const bool enters_try = opcode == TryEnter || opcode == TryEnterLong;
    const bool concerns_finally = (opcode >= CallFinally && opcode <= ReturnFromFinally) || opcode == CallFinallyLong;
    if ((enters_try || concerns_finally) && depth != 0) return false;

    if (const auto target = BranchTarget(position, info.operand)) {
      // The target of a try must lie ahead and is entered with one value on the stack, while the
      // code that follows the instruction goes on with none.
      if ((enters_try && *target <= position) || !Reach(*target, enters_try ? 1 : depth)) return false;
    }
    const bool falls_through = opcode != Jump && opcode != JumpBack && opcode != JumpLong && opcode != Return &&
                               opcode != Throw && opcode != ReturnFromFinally;
    // PushDouble fills three words, so from position 5 the next instruction is at 8. Code whose
    // last instruction falls through fails here, as the next position is past the end.
    return !falls_through || Reach(position + (opcode == PushDouble ? 3 : 1), depth, true);
  }

  std::optional<size_t> BranchTarget(size_t position, EsOperandKind kind) const {
    const size_t operand = code_.words[position].Operand();
    if (kind == EsOperandKind::Forward) return position + 1 + operand;
    // An operand too large for the position wraps around to a huge number, which Reach refuses as
    // out of range.
    if (kind == EsOperandKind::Backward) return position + 1 - operand;
    if (kind == EsOperandKind::Label) return code_.words[operand].Operand();
    return std::nullopt;
  }

  /// Slots are found by counting scopes, so nothing may change the chain of a function that has them.
  bool FitsItsFunction(EsOpcode opcode) const {
    // A closure could still refer to the variables after the function returns, which slots on the
    // stack do not allow.
    if (opcode == MakeClosure) return !code_.HasSlotsOnStack();
    return !code_.IsSlotForm() || (opcode != PushScope && opcode != PopScope && opcode != Eval);
  }

  bool CheckOperand(EsInstruction& instruction, EsOperandKind kind) {
    const uint32_t operand = instruction.Operand();
    switch (kind) {
      case EsOperandKind::Invalid:
      case EsOperandKind::Object: return false;
      // A label operand is the index of a Nop word, whose own operand holds the real target; Reach
      // checks that one.
      case EsOperandKind::Label: return operand < code_.words.size() && code_.words[operand].Opcode() == Nop;
      case EsOperandKind::Call: return instruction.Count() <= static_cast<uint32_t>(EsCallKind::Construct);
      case EsOperandKind::NumberConstant: return operand < kEsNumberConstants.size();
      case EsOperandKind::Name: return IsConstant(operand, EsCellKind::Atom);
      case EsOperandKind::Variable: return IsConstant(instruction.Index(), EsCellKind::Atom);
      case EsOperandKind::String:
        return IsConstant(operand, EsCellKind::String) || IsConstant(operand, EsCellKind::Atom);
      case EsOperandKind::Function: return IsConstant(operand, EsCellKind::Code);
      case EsOperandKind::Slot: return HasSlot(instruction.Index(), instruction.Count());
      case EsOperandKind::Local: return HasSlot(instruction.LocalSlot(), 0);
      case EsOperandKind::Temporary: {
        // Numbers are given in the order of first visit: operands 40, 7, 40 become 0, 1, 0. This
        // relies on each word being visited once, since a second visit would take the new number
        // for an old one.
        const uint32_t number = temporaries_.try_emplace(operand, temporaries_.size()).first->second;
        instruction = EsInstruction::Make(instruction.Opcode(), number);
        return !code_.IsSlotForm();
      }
      default: return true;
    }
  }

  bool IsConstant(uint32_t index, EsCellKind kind) const {
    return index < code_.constants.size() && code_.constants[index]->Kind() == kind;
  }

  bool HasSlot(uint32_t slot, uint32_t depth) const {
    if (!code_.IsSlotForm()) return false;
    // Each step outwards takes one from the depth, and every function on the way must be in slot
    // form. Depth 2 asks the function two levels out; running out of outer functions fails.
    return depth == 0 ? slot < code_.variable_count : outer_ && outer_->HasSlot(slot, depth - 1);
  }

  EsFunctionCode& code_;
  const Verifier* outer_;
  std::vector<int> depths_;  ///< On entry to each word.
  std::vector<size_t> unvisited_;
  static constexpr size_t kNoPosition = SIZE_MAX;
  size_t next_ = kNoPosition;  ///< Reached from the instruction visited last, by falling through.
  std::unordered_map<uint32_t, uint32_t> temporaries_;
};

}  // namespace

bool EsVerifyCode(EsFunctionCode& code) {
  // Fused code has passed already and must not go through the verifier again, which would renumber
  // its temporaries and meet the fused instructions.
  if (code.runs_fused) return true;
  if (!Verifier(code, nullptr).Verify()) return false;
  EsFuseRuns(code);
  return true;
}

}  // namespace torvi
