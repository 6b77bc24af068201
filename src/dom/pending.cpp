// What the script binding does not do yet, switched off.

#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/environment/dom_environment_impl.h"
#include "dom/threads/es_thread.h"
#include "dom/threads/script_scheduler.h"

namespace torvi {

// The DOM classes have not given these prototypes methods yet.
DomPrototypeMethods DomGetObjectPrototypeMethods(size_t) { return {}; }

// What the environment has of loaders and of the tree's notices, while they are not built.
void DomEnvironmentImpl::BeforeUnload() {}
void DomEnvironmentImpl::OnDocumentSuspended() {}
void DomEnvironmentImpl::SetListenerAttribute(HtmlElement&, XmlEventsAttr, WideView) {}
void DomEnvironmentImpl::ContinueThread(EsThread&) {}
void DomEnvironmentImpl::NewRootElement(HtmlElement&) {}
void DomEnvironmentImpl::OnAttributeChanged(HtmlElement&, WideView) {}

}  // namespace torvi
