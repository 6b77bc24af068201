#include "dom/core/dom_binding.h"

namespace torvi {

EsCallResult DomFailure::Answer(const DomCall& call, EsExportedValue& result) const {
  switch (kind_) {
    case Kind::DomException:
      return call.This() ? call.This()->CallThrowDomException(code_, result) : DomThrowFromCall(call, code_, result);
    case Kind::Internal:
      if (call.This()) return call.This()->CallThrowInternalException(internal_, result);
      return EsCallResult::Error;
    case Kind::NoMemory: return EsCallResult::NoMemory;
    case Kind::Suspended: return DomCall::Suspend(result, *std::get<EsObject*>(value_));
    case Kind::Answered: result = value_; return answer_;
    case Kind::Failed: return EsCallResult::Error;
  }
  return EsCallResult::Error;
}

}  // namespace torvi
