/*
 * Turns a method's failure into the engine's answer: the call or a given object supplies the
 * runtime that makes an exception, and the kinds that need no runtime share one fallback.
 */
#include "dom/core/dom_binding.h"

namespace torvi {

EsCallResult DomFailure::Answer(const DomCall& call, EsExportedValue& result) const {
  // Tested before `this`, because AnswerFor would have the runtime of `this` make the exception.
  if (kind_ == Kind::CallerDomException) return DomThrowFromCall(call, code_, result);
  if (call.This()) return AnswerFor(*call.This(), result);
  // Without a this-object, only the caller's runtime can make an exception.
  switch (kind_) {
    case Kind::DomException: return DomThrowFromCall(call, code_, result);
    // With no object to throw through, the index is dropped.
    case Kind::Internal: return EsCallResult::Error;
    default: return AnswerWithoutThrower(result);
  }
}

EsCallResult DomFailure::AnswerFor(const DomObject& thrower, EsExportedValue& result) const {
  switch (kind_) {
    case Kind::DomException:
    case Kind::CallerDomException: return thrower.CallThrowDomException(code_, result);
    case Kind::Internal: return thrower.CallThrowInternalException(internal_, result);
    default: return AnswerWithoutThrower(result);
  }
}

EsCallResult DomFailure::AnswerWithoutThrower(EsExportedValue& result) const {
  switch (kind_) {
    case Kind::NoMemory: return EsCallResult::NoMemory;
    // The get relies on Suspend() having stored an EsObject* for this kind.
    case Kind::Suspended: return DomCall::Suspend(result, *std::get<EsObject*>(value_));
    case Kind::Answered: result = value_; return answer_;
    // Both callers answer these three kinds themselves, so only Failed gets here.
    case Kind::DomException:
    case Kind::CallerDomException:
    case Kind::Internal:
    case Kind::Failed: return EsCallResult::Error;
  }
  return EsCallResult::Error;
}

}  // namespace torvi
