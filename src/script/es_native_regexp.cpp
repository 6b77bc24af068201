/*
 * Keeps one compiled program and runs a fresh matcher over each text, both inside a trap frame
 * that turns a raised failure into a status. A search without a match still gives STATUS_OK.
 */
#include "script/es_native_regexp.h"

namespace torvi {

Status EsNativeRegExp::Compile(WideView pattern, EsRegExpOptions options) {
  return TrapFrame::Run([&] {
    // A syntax error replaces an earlier program with null, too.
    program_ = EsRegExpProgram::Compile(pattern, options);
    return program_ ? STATUS_OK : STATUS_ERROR;
  });
}

Status EsNativeRegExp::Match(WideView text, EsRegExpMatch& match) const {
  match.clear();
  if (!program_) return STATUS_NULL_POINTER;
  return TrapFrame::Run([&] {
    EsRegExpMatcher matcher;
    matcher.Start(program_, 0, true);
    const EsRegExpMatcher::Outcome outcome = matcher.Run(text, kStepLimit);
    if (outcome == EsRegExpMatcher::Outcome::Matched) matcher.GetMatch(match);
    return outcome == EsRegExpMatcher::Outcome::Suspended ? STATUS_ERROR : STATUS_OK;
  });
}

}  // namespace torvi
