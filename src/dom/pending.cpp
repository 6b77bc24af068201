// What the script binding does not do yet, switched off.

#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/environment/dom_environment_impl.h"
#include "dom/threads/es_thread.h"
#include "dom/threads/script_scheduler.h"

namespace torvi {

// The DOM classes have not given these prototypes methods yet.
DomPrototypeMethods DomGetObjectPrototypeMethods(size_t) { return {}; }
DomPrototypeMethods DomGetSvgElementPrototypeMethods(size_t) { return {}; }

// What the environment has of CSS rule objects, user scripts, plug-ins and loaders, while they are not built: no
// user script sees a script first, and no plug-in hears that it has started.
void DomEnvironmentImpl::BeforeUnload() {}
Status DomEnvironmentImpl::GetCssRuleObject(CssRule&, DomObject*& object) {
  object = nullptr;
  return STATUS_NOT_SUPPORTED;
}
void DomEnvironmentImpl::OnDocumentSuspended() {}
void DomEnvironmentImpl::SetListenerAttribute(HtmlElement&, XmlEventsAttr, WideView) {}
Status DomEnvironmentImpl::BeforeJavascriptUrl(EsThread&) { return STATUS_SCRIPT_NOT_STARTED; }
Status DomEnvironmentImpl::AfterJavascriptUrl(EsThread&) { return STATUS_SCRIPT_NOT_STARTED; }
void DomEnvironmentImpl::ContinueThread(EsThread&) {}
bool DomEnvironmentImpl::MayRunScript(HtmlElement&) { return true; }
bool DomEnvironmentImpl::MayLoadScript(HtmlElement&) { return true; }
Status DomEnvironmentImpl::BeforeScript(HtmlElement&, EsThread*) { return STATUS_SCRIPT_NOT_STARTED; }
Status DomEnvironmentImpl::AfterScript(HtmlElement&, EsThread*) { return STATUS_SCRIPT_NOT_STARTED; }
Status DomEnvironmentImpl::BeforeExternalScript(HtmlElement&, EsThread*) { return STATUS_SCRIPT_NOT_STARTED; }
bool DomEnvironmentImpl::IsHandlingBeforeScriptEvent(const HtmlElement&) const { return false; }
void DomEnvironmentImpl::NewRootElement(HtmlElement&) {}
void DomEnvironmentImpl::OnAttributeChanged(HtmlElement&, WideView) {}
void DomEnvironmentImpl::PluginInitialized(HtmlElement&) {}

}  // namespace torvi
