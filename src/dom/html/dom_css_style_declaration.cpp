#include "dom/html/dom_css_style_declaration.h"

#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/html/dom_html_element.h"
#include "dom/nodes/node_values.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

EsCallResult Throw(const DomCall& call, DomExceptionCode code, EsExportedValue& result) {
  return call.This()->CallThrowDomException(static_cast<int>(code), result);
}

constexpr DomMethod kStyleMethods[] = {
    {DomCSSStyleDeclaration::GetPropertyValue, "getPropertyValue", "s-"},
    {DomCSSStyleDeclaration::GetPropertyPriority, "getPropertyPriority", "s-"},
    {DomCSSStyleDeclaration::SetProperty, "setProperty", "sss-"},
    {DomCSSStyleDeclaration::RemoveProperty, "removeProperty", "s-"},
};

}  // namespace

DomCSSStyleDeclaration* DomCSSStyleDeclaration::Make(DomHTMLElement& owner, Type type, WideView pseudo) {
  HtmlElement* element = owner.GetTreeElement();
  DomRuntime* runtime = owner.GetDomRuntime();
  if (!element || !runtime) return nullptr;
  DomEnvironment* environment = owner.GetEnvironment();
  CssDomDeclaration declaration = type == Type::Computed
                                      ? CssDomDeclaration::MakeComputed(*element, environment, pseudo)
                                  : type == Type::Current ? CssDomDeclaration::MakeCurrent(*element, environment)
                                                          : CssDomDeclaration::MakeInline(*element, environment);
  return Bind(
      std::unique_ptr<DomCSSStyleDeclaration>(new DomCSSStyleDeclaration(&owner, &owner, type, std::move(declaration))),
      *runtime, runtime->GetPrototype(DomPrototype::CssStyleDeclaration), "CSSStyleDeclaration");
}

DomCSSStyleDeclaration* DomCSSStyleDeclaration::MakeForRule(DomObject& rule, Ref<CssRuleHandle> handle) {
  DomRuntime* runtime = rule.GetDomRuntime();
  if (!runtime) return nullptr;
  return Bind(std::unique_ptr<DomCSSStyleDeclaration>(
                  new DomCSSStyleDeclaration(rule, CssDomDeclaration::MakeForRule(std::move(handle)))),
              *runtime, runtime->GetPrototype(DomPrototype::CssStyleDeclaration), "CSSStyleDeclaration");
}

EsGetResult DomCSSStyleDeclaration::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::CssText: {
      if (!value) return EsGetResult::Found;
      if (IsReadOnly()) return FoundText(value, {});
      return FoundText(value, declaration_.GetCssText());
    }
    case DomAtom::Length: return FoundNumber(value, IsReadOnly() ? 0 : static_cast<double>(declaration_.Length()));
    default: break;
  }
  if (const std::optional<CssProperty> property = DomAtomGetCssProperty(atom)) {
    if (!value) return EsGetResult::Found;
    return FoundText(value, declaration_.GetPropertyValue(*property));
  }
  return DomObject::GetByAtom(atom, value, access);
}

EsPutResult DomCSSStyleDeclaration::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::Length)
    return PutThrowDomException(static_cast<int>(DomExceptionCode::NoModificationAllowed), value);
  const std::optional<CssProperty> property = DomAtomGetCssProperty(atom);
  if (atom != DomAtom::CssText && !property) return DomObject::PutByAtom(atom, value, access);
  const WideString* text = AsString(value);
  if (!text) return EsPutResult::NeedString;
  if (atom == DomAtom::CssText) {
    if (IsReadOnly()) return EsPutResult::Done;
    if (!owner_) {
      // A rule's text that does not parse leaves the rule as it was.
      (void)declaration_.SetCssText(*text);
      return EsPutResult::Done;
    }
    const Status status = owner_->SetOrRemoveAttribute(u"style", std::nullopt, WideView(*text), DomCallerOf(access));
    return status == STATUS_NO_MEMORY ? EsPutResult::NoMemory : EsPutResult::Done;
  }
  if (IsReadOnly()) return PutThrowDomException(static_cast<int>(DomExceptionCode::NoModificationAllowed), value);
  // A value that does not parse changes nothing, and is no error to the script.
  (void)declaration_.SetPropertyValue(*property, *text);
  return EsPutResult::Done;
}

EsGetResult DomCSSStyleDeclaration::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) {
  return FoundText(value, IsReadOnly() ? WideString() : declaration_.Item(index));
}

void DomCSSStyleDeclaration::GCTrace(EsHeap& heap) {
  if (keeper_)
    if (EsObject* keeper = keeper_->GetEngineObject()) heap.Mark(keeper);
}

EsCallResult DomCSSStyleDeclaration::GetPropertyValue(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, static_cast<DomKind>(kKind), result)) return *done;
  if (auto done = DomCheckArguments(call, "s", result)) return *done;
  auto& style = static_cast<DomCSSStyleDeclaration&>(*call.This());
  result = style.declaration_.GetPropertyValue(std::get<WideString>(call.Argument(0)));
  return EsCallResult::Value;
}

EsCallResult DomCSSStyleDeclaration::GetPropertyPriority(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, static_cast<DomKind>(kKind), result)) return *done;
  if (auto done = DomCheckArguments(call, "s", result)) return *done;
  auto& style = static_cast<DomCSSStyleDeclaration&>(*call.This());
  result = style.declaration_.GetPropertyPriority(std::get<WideString>(call.Argument(0)));
  return EsCallResult::Value;
}

EsCallResult DomCSSStyleDeclaration::SetProperty(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, static_cast<DomKind>(kKind), result)) return *done;
  if (auto done = DomCheckArguments(call, "sss", result)) return *done;
  auto& style = static_cast<DomCSSStyleDeclaration&>(*call.This());
  if (style.IsReadOnly()) return Throw(call, DomExceptionCode::NoModificationAllowed, result);
  // An unknown name or a value that does not parse changes nothing, and is no error to the script.
  (void)style.declaration_.SetProperty(std::get<WideString>(call.Argument(0)), std::get<WideString>(call.Argument(1)),
                                       std::get<WideString>(call.Argument(2)));
  result = std::monostate();
  return EsCallResult::Value;
}

EsCallResult DomCSSStyleDeclaration::RemoveProperty(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, static_cast<DomKind>(kKind), result)) return *done;
  if (auto done = DomCheckArguments(call, "s", result)) return *done;
  auto& style = static_cast<DomCSSStyleDeclaration&>(*call.This());
  if (style.IsReadOnly()) return Throw(call, DomExceptionCode::NoModificationAllowed, result);
  WideString removed;
  (void)style.declaration_.RemoveProperty(std::get<WideString>(call.Argument(0)), removed);
  result = std::move(removed);
  return EsCallResult::Value;
}

DomPrototypeMethods DomStylePrototypeMethods(DomPrototype prototype) {
  if (prototype == DomPrototype::CssStyleDeclaration) return {.methods = kStyleMethods};
  return {};
}

}  // namespace torvi
