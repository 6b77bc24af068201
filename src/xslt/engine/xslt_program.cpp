/*
 * Builds one instruction program step by step: each Add method puts a value in its table and
 * returns the index or packed run that the caller passes to Emit as an operand. Strings, names and
 * namespace scopes are searched first, so equal entries share an index, while expressions,
 * patterns and programs are appended as they come. Finish hands the instructions and tables over
 * together, since the operands mean nothing without them.
 */
#include "xslt/engine/xslt_program.h"

#include <algorithm>

namespace torvi {

size_t XsltProgramBuilder::EmitJump(XsltOpcode opcode) {
  Emit(opcode, 0);
  return instructions_.size() - 1;
}

// The distance counts from the jump itself: a jump at index 3, patched when 7 instructions exist,
// gets 4 and leads to index 7.
void XsltProgramBuilder::PatchJump(size_t index) { instructions_[index].operand = instructions_.size() - index; }

size_t XsltProgramBuilder::AddString(WideView text) {
  const auto found = std::ranges::find(strings_, text);
  if (found != strings_.end()) return static_cast<size_t>(found - strings_.begin());
  strings_.emplace_back(text);
  return strings_.size() - 1;
}

size_t XsltProgramBuilder::AddName(const XmlNameRef& name) {
  XmlCompleteName complete(name);
  // An aliased name keeps its prefix unless it is aliased to no namespace, which takes no prefix.
  if (const WideString* alias = aliases_ ? aliases_(complete.uri) : nullptr) {
    complete.uri = *alias;
    if (complete.uri.empty()) complete.prefix.clear();
  }
  // The search follows the aliasing, so the table is compared with the name as it will be written.
  const auto found = std::ranges::find(names_, complete);
  if (found != names_.end()) return static_cast<size_t>(found - names_.begin());
  names_.push_back(std::move(complete));
  return names_.size() - 1;
}

size_t XsltProgramBuilder::AddExpression(WideView text, const XsltEngine::NodeInfo* element) {
  expressions_.push_back({WideString(text), element, nullptr});
  return expressions_.size() - 1;
}

uintptr_t XsltProgramBuilder::AddPatternRun(std::span<const XsltEngine::Pattern* const> patterns) {
  const size_t start = patterns_.size();
  // A run has sixteen bits for its start and for its length.
  if (start + patterns.size() > 0xFFFF) RaiseError(STATUS_ERROR);
  patterns_.insert(patterns_.end(), patterns.begin(), patterns.end());
  // Two patterns added after three others give 3 | (2 << 16), which is 0x20003.
  return XsltPatternRun(start, patterns.size());
}

size_t XsltProgramBuilder::AddNamespaceScope(const XsltEngine::NodeInfo* element) {
  const auto found = std::ranges::find(namespace_scopes_, element);
  if (found != namespace_scopes_.end()) return static_cast<size_t>(found - namespace_scopes_.begin());
  namespace_scopes_.push_back(element);
  return namespace_scopes_.size() - 1;
}

size_t XsltProgramBuilder::AddProgram(const XsltProgram* program) {
  programs_.push_back(program);
  return programs_.size() - 1;
}

void XsltProgramBuilder::Finish(XsltProgram& program) {
  // Also gives a jump patched after the last instruction a place to land.
  Emit(XsltOpcode::End, 0);
  program.instructions = std::move(instructions_);
  program.strings = std::move(strings_);
  program.names = std::move(names_);
  program.expressions = std::move(expressions_);
  program.patterns = std::move(patterns_);
  program.namespace_scopes = std::move(namespace_scopes_);
  program.programs = std::move(programs_);
  // A moved-from vector has no specified content; clearing makes the next program's indexes start
  // at 0.
  instructions_.clear();
  strings_.clear();
  names_.clear();
  expressions_.clear();
  patterns_.clear();
  namespace_scopes_.clear();
  programs_.clear();
}

}  // namespace torvi
