#pragma once

#include <span>

#include "script/bytecode/es_function_code.h"

namespace torvi {

struct EsCompileRequest {
  std::vector<WideView> source_pieces;
  /// With these, the source is the body of a function.
  std::optional<std::span<const WideView>> parameter_names;
  bool keep_completion_value = false;
  bool is_eval = false;  ///< What it declares can be deleted.
  /// 0 leaves the code as generated, with every variable looked up by name.
  int optimisation_level = 1;
  bool mark_code = false;
  EsTrustLevel privilege_level = EsTrustLevel::Lowest;
};

enum class EsSyntaxErrorCode {
  MissingToken = 1,
  MissingIdentifier = 2,
  BadTerm = 3,
  SeveralForInVariables = 5,
  ReturnOutsideFunction = 8,
  BadForInTarget = 9,
  ConstWithoutValue = 10,
  CompoundAssignmentToPattern = 13,
  AccessorAndValue = 19,
  MissingJumpTarget = 34,
  UndefinedGotoLabel = 35,
  DuplicateLabel = 36,
  GotoIntoBlock = 37,
  TooComplex = 550,
};

struct EsSyntaxError {
  EsSyntaxErrorCode code;
  int line;
};

/// Null after a syntax error, which is described in `error` if that is given. Raises a lack of memory.
EsFunctionCode* EsCompile(const EsCompileRequest& request, EsSyntaxError* error = nullptr);

}  // namespace torvi
