#pragma once

#include <list>

#include "script/compiler/es_emitter.h"

namespace torvi {

/// One function under compilation: its code, the names it declares, and the functions inside it. Its code refers to
/// variables by name; Finish turns those into slots where no eval, "with" or "catch" could come between.
class EsFunctionScope {
 public:
  EsFunctionScope(const EsCompileRequest& request, EsFunctionScope* enclosing);

  EsFunctionScope& AddChild() { return children_.emplace_back(request_, this); }
  EsFunctionScope* Enclosing() const { return enclosing_; }
  int Depth() const { return depth_; }
  /// The record that Finish fills.
  EsFunctionCode& Code() const { return *code_; }
  bool IsProgram() const { return code_->is_program; }

  void DeclareParameter(EsAtom* name);
  void DeclareVariable(EsAtom* name);
  void DeclareFunction(EsAtom* name, EsFunctionScope& function);
  /// The name of a function expression: its own body and the functions inside it can read it but not assign it.
  void DeclareFunctionExpressionName(EsAtom* name, EsFunctionScope& function);
  /// Notes "arguments" and "eval".
  void NoteIdentifier(EsAtom* name);
  /// For "with" and "try".
  void NoteScopeChange() { changes_scope_ = true; }

  /// Puts the declarations before the statements, and the last return after them.
  void Close();
  /// For the outermost scope, once it is closed.
  void Finish();

  EsEmitter emitter;
  /// The temporary that holds the value of the last expression statement.
  std::optional<uint32_t> completion;

 private:
  void EmitDeclarations();
  uint32_t SlotOf(EsAtom* name);
  bool Classify();
  void Build();
  void ResolveVariables();
  EsInstruction ResolveVariable(EsInstruction access) const;
  void DropReadOnlyAssignments();
  bool IsReadOnlyHere(EsAtom* name) const;

  const EsCompileRequest& request_;
  EsFunctionScope* enclosing_;
  int depth_;
  EsFunctionCode* code_;
  std::list<EsFunctionScope> children_;
  std::vector<EsAtom*> locals_;  ///< By slot, the parameters first.
  std::unordered_map<EsAtom*, uint32_t> slots_;
  size_t parameter_count_ = 0;
  std::vector<std::pair<EsAtom*, EsFunctionScope*>> declared_functions_;
  EsAtom* read_only_name_ = nullptr;
  bool mentions_arguments_ = false;
  bool mentions_eval_ = false;
  bool changes_scope_ = false;
  bool needs_arguments_ = false;
  bool has_slots_ = false;
};

}  // namespace torvi
