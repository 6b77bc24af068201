/*
 * Gives scripts named class objects on the window that can be inspected but neither called nor
 * constructed. Each holds a table and an index, and asks the runtime for the prototype on every
 * read that wants the value.
 */
#include "dom/svg/dom_svg_interface.h"

#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"

namespace torvi {

void DomSvgInterface::Initialize(EsHostRuntime&) {
  for (const DomIntegerConstant& constant : constants_) DomAddIntegerConstant(*this, constant.name, constant.value);
}

EsGetResult DomSvgInterface::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess&) {
  if (atom != DomAtom::Prototype) return EsGetResult::NotFound;
  if (!value) return EsGetResult::Found;
  DomRuntime* runtime = GetDomRuntime();
  // A missing runtime and a prototype that could not be had both end as NoMemory below.
  EsObject* prototype = !runtime             ? nullptr
                        : table_ == Elements ? runtime->GetSvgElementPrototype(index_)
                                             : runtime->GetSvgValuePrototype(index_);
  if (!prototype) return EsGetResult::NoMemory;
  *value = prototype;
  return EsGetResult::Found;
}

EsPutResult DomSvgInterface::PutByAtom(DomAtom atom, EsExportedValue&, const EsHostAccess&) {
  // An assignment to prototype reports success but stores nothing, so scripts cannot replace it.
  return atom == DomAtom::Prototype ? EsPutResult::Done : EsPutResult::NotHandled;
}

EsCallResult DomSvgInterface::Construct(const EsHostCall&, EsExportedValue& result) {
  return CallThrowDomException(DomExceptionCode::NotSupported, result);
}

EsCallResult DomSvgInterface::Call(const EsHostCall&, EsExportedValue& result) {
  return CallThrowDomException(DomExceptionCode::NotSupported, result);
}

void DomAddSvgInterface(DomObject& window, std::string_view name, DomSvgInterface::Table table, size_t index,
                        std::span<const DomIntegerConstant> constants) {
  // The object keeps the span, not a copy, so the constants' array must still exist when
  // Initialize reads it.
  DomAddObject(window, name, std::make_unique<DomSvgInterface>(table, index, constants), "Function", true, kEsHidden);
}

}  // namespace torvi
