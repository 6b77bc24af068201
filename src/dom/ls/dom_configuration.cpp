#include "dom/ls/dom_configuration.h"

#include <cmath>

#include "dom/core/dom_exception.h"
#include "dom/nodes/node_values.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

struct ParameterRow {
  std::string_view name;
  std::optional<bool> default_value;
  DomParameterCheck check;
};

// Only "error-handler" can be changed; the others answer what this implementation does and refuse the rest.
constexpr ParameterRow kParameters[] = {
    {"canonical-form", false, DomParameterCheck::FalseOnly},
    {"cdata-sections", true, DomParameterCheck::TrueOnly},
    {"check-character-normalization", false, DomParameterCheck::FalseOnly},
    {"comments", true, DomParameterCheck::TrueOnly},
    {"datatype-normalization", false, DomParameterCheck::FalseOnly},
    {"entities", false, DomParameterCheck::FalseOnly},
    {"error-handler", std::nullopt, DomParameterCheck::ObjectOrNull},
    {"infoset", false, DomParameterCheck::FalseOnly},
    {"namespaces", true, DomParameterCheck::TrueOnly},
    {"namespace-declarations", true, DomParameterCheck::TrueOnly},
    {"normalize-characters", false, DomParameterCheck::FalseOnly},
    {"schema-location", std::nullopt, DomParameterCheck::NullOnly},
    {"schema-type", std::nullopt, DomParameterCheck::NullOnly},
    {"split-cdata-sections", false, DomParameterCheck::FalseOnly},
    {"validate", false, DomParameterCheck::FalseOnly},
    {"validate-if-schema", false, DomParameterCheck::FalseOnly},
    {"well-formed", true, DomParameterCheck::TrueOnly},
    {"element-content-whitespace", true, DomParameterCheck::TrueOnly},
};

WideString Widen(std::string_view text) { return WideString(text.begin(), text.end()); }

bool IsNull(const EsExportedValue& value) { return std::holds_alternative<std::nullptr_t>(value); }

/// Nullopt when the value may be set, else the DOMException code that refuses it.
std::optional<DomExceptionCode> CheckValue(DomParameterCheck check, const EsExportedValue& value) {
  const bool* on = std::get_if<bool>(&value);
  switch (check) {
    case DomParameterCheck::TrueOnly:
    case DomParameterCheck::FalseOnly:
      if (!on) return DomExceptionCode::TypeMismatch;
      if (*on != (check == DomParameterCheck::TrueOnly)) return DomExceptionCode::NotSupported;
      return std::nullopt;
    case DomParameterCheck::AnyBoolean:
      if (!on) return DomExceptionCode::TypeMismatch;
      return std::nullopt;
    case DomParameterCheck::ObjectOrNull:
      if (IsNull(value) || AsObject(value)) return std::nullopt;
      return DomExceptionCode::TypeMismatch;
    case DomParameterCheck::NullOnly:
      if (IsNull(value)) return std::nullopt;
      return DomExceptionCode::NotSupported;
  }
  return DomExceptionCode::NotSupported;
}

bool EqualsNarrow(WideView wide, std::string_view narrow) {
  if (wide.size() != narrow.size()) return false;
  for (size_t i = 0; i < wide.size(); ++i)
    if (wide[i] != static_cast<unsigned char>(narrow[i])) return false;
  return true;
}

}  // namespace

// The string list.

DomDOMStringList* DomDOMStringList::Make(DomObject& owner, const DomStringListSource& source) {
  DomRuntime* runtime = owner.GetDomRuntime();
  if (!runtime) return nullptr;
  return Bind(std::unique_ptr<DomDOMStringList>(new DomDOMStringList(owner, source)), *runtime,
              runtime->GetPrototype(DomPrototype::DomStringList), "DOMStringList");
}

EsGetResult DomDOMStringList::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return FoundNumber(value, source_.Count());
  return DomObject::GetByAtom(atom, value, access);
}

EsPutResult DomDOMStringList::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
  return DomObject::PutByAtom(atom, value, access);
}

EsGetResult DomDOMStringList::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) {
  WideString& text = GetScratchBuffer();
  text.clear();
  if (!source_.Item(index, text)) return EsGetResult::NotFound;
  return FoundText(value, text);
}

std::vector<uint32_t> DomDOMStringList::GetIndexes(EsHostRuntime&) {
  std::vector<uint32_t> indexes(source_.Count());
  for (uint32_t i = 0; i < indexes.size(); ++i) indexes[i] = i;
  return indexes;
}

void DomDOMStringList::GCTrace(EsHeap& heap) {
  if (EsObject* owner = owner_.GetEngineObject()) heap.Mark(owner);
}

DomResult<std::optional<WideString>> DomDOMStringList::item(double given) {
  const double index = std::trunc(given);
  WideString text;
  if (index < 0 || index >= source_.Count() || !source_.Item(static_cast<uint32_t>(index), text))
    return std::optional<WideString>();
  return std::optional<WideString>(std::move(text));
}

DomResult<bool> DomDOMStringList::contains(WideView text) { return source_.Contains(text); }

// The configuration.

DomDOMConfiguration* DomDOMConfiguration::Make(DomRuntime& runtime) {
  DomDOMConfiguration* configuration = Bind(std::unique_ptr<DomDOMConfiguration>(new DomDOMConfiguration()), runtime,
                                            runtime.GetPrototype(DomPrototype::DomConfiguration), "DOMConfiguration");
  if (!configuration) return nullptr;
  const Status status = TrapFrame::Run([&] {
    EsObject* values = runtime.GetEngineRuntime().NewObject();
    if (!values) RaiseOutOfMemory();
    configuration->PutPrivate(DomPrivateSlot::ParameterValues, values);
    for (const ParameterRow& row : kParameters) {
      const EsExportedValue default_value =
          row.default_value ? EsExportedValue(*row.default_value) : EsExportedValue(nullptr);
      configuration->AddParameter(row.name, default_value, row.check);
    }
  });
  return IsOk(status) ? configuration : nullptr;
}

void DomDOMConfiguration::AddParameter(std::string_view name, const EsExportedValue& default_value,
                                       DomParameterCheck check) {
  parameters_.push_back({std::string(name), check});
  if (IsNull(default_value)) return;
  EsObject* values = Values();
  if (!values) RaiseError(STATUS_ERROR);
  RaiseIfError(values->PutName(Widen(name), default_value));
}

std::optional<EsExportedValue> DomDOMConfiguration::GetValue(std::string_view name) const {
  EsObject* values = Values();
  if (!values) return std::nullopt;
  std::optional<EsExportedValue> value = values->GetName(Widen(name));
  if (!value || std::holds_alternative<std::monostate>(*value)) return std::nullopt;
  return value;
}

EsObject* DomDOMConfiguration::Values() const {
  const std::optional<EsExportedValue> slot = GetPrivate(DomPrivateSlot::ParameterValues);
  return slot ? AsObject(*slot) : nullptr;
}

const DomDOMConfiguration::Parameter* DomDOMConfiguration::Find(WideView name) const {
  for (const Parameter& parameter : parameters_)
    if (EqualsNarrow(name, parameter.name)) return &parameter;
  return nullptr;
}

bool DomDOMConfiguration::Item(uint32_t index, WideString& text) const {
  if (index >= parameters_.size()) return false;
  text = Widen(parameters_[index].name);
  return true;
}

EsGetResult DomDOMConfiguration::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom != DomAtom::ParameterNames) return DomObject::GetByAtom(atom, value, access);
  constexpr DomPrivateSlot kSlot = DomPrivateSlot::ParameterNames;
  if (const std::optional<EsExportedValue> names = GetPrivate(kSlot)) return FoundValue(value, *names);
  DomDOMStringList* names = DomDOMStringList::Make(*this, *this);
  if (!names) return EsGetResult::NoMemory;
  PutPrivate(kSlot, names->GetEngineObject());
  return FoundObject(value, names->GetEngineObject());
}

EsPutResult DomDOMConfiguration::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::ParameterNames) return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
  return DomObject::PutByAtom(atom, value, access);
}

DomResult<EsExportedValue> DomDOMConfiguration::getParameter(WideView name) {
  const Parameter* parameter = Find(name);
  if (!parameter) return DomExceptionCode::NotFound;
  std::optional<EsExportedValue> stored = GetValue(parameter->name);
  return stored ? std::move(*stored) : EsExportedValue(nullptr);
}

DomResult<void> DomDOMConfiguration::setParameter(WideView name, const EsExportedValue& value) {
  const Parameter* parameter = Find(name);
  if (!parameter) return DomExceptionCode::NotFound;
  if (const std::optional<DomExceptionCode> refused = CheckValue(parameter->check, value)) return *refused;
  // The values live in an object that the configuration made with itself.
  EsObject* values = Values();
  if (!values) return DomFailure::Failed();
  if (IsNull(value)) {
    values->DeleteName(name);
  } else if (IsError(values->PutName(name, value))) {
    return DomFailure::NoMemory();
  }
  return {};
}

DomResult<bool> DomDOMConfiguration::canSetParameter(WideView name, const EsExportedValue& value) {
  const Parameter* parameter = Find(name);
  return parameter && !CheckValue(parameter->check, value);
}

namespace {

constexpr DomMethod kConfigurationMethods[] = {
    DomBind<&DomDOMConfiguration::getParameter, "s-", "s">("getParameter"),
    DomBind<&DomDOMConfiguration::setParameter, "s-", "s">("setParameter"),
    DomBind<&DomDOMConfiguration::canSetParameter, "s-", "s">("canSetParameter"),
};

constexpr DomMethod kStringListMethods[] = {
    DomBind<&DomDOMStringList::item, "n-", "n">("item"),
    DomBind<&DomDOMStringList::contains, "s-", "s">("contains"),
};

}  // namespace

DomPrototypeMethods DomLsPrototypeMethods(DomPrototype prototype) {
  switch (prototype) {
    case DomPrototype::DomConfiguration: return {.methods = kConfigurationMethods};
    case DomPrototype::DomStringList: return {.methods = kStringListMethods};
    default: return {};
  }
}

}  // namespace torvi
