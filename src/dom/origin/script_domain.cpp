// The document.domain setter of a runtime.
#include "dom/core/dom_runtime.h"
#include "dom/origin/document_domain.h"

namespace torvi {

Status DomRuntime::SetDomainFromScript(WideView domain) {
  // The copy keeps `relaxed`, a view into it, valid while SetDomain runs.
  const WideString current(GetDomain());
  const std::optional<WideView> relaxed = RelaxedDomain(current, domain);
  if (!relaxed) return STATUS_ERROR;
  // Equal length means the same domain, so the flag stays as it was.
  if (relaxed->size() == current.size()) return STATUS_OK;
  domain_set_by_script_ = true;
  return SetDomain(WideString(*relaxed));
}

}  // namespace torvi
