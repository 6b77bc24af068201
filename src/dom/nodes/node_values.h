// Small helpers for the property answers of node objects.
#pragma once

#include "script/es_exported_value.h"
#include "script/es_host_object.h"

namespace torvi {

/// Fills the value when one is asked for; a null value only asks whether the property exists.
inline EsGetResult FoundValue(EsExportedValue* value, EsExportedValue found) {
  if (value) *value = std::move(found);
  return EsGetResult::Found;
}
inline EsGetResult FoundNull(EsExportedValue* value) { return FoundValue(value, nullptr); }
inline EsGetResult FoundText(EsExportedValue* value, WideView text) { return FoundValue(value, WideString(text)); }
inline EsGetResult FoundNumber(EsExportedValue* value, double number) { return FoundValue(value, number); }
inline EsGetResult FoundBool(EsExportedValue* value, bool on) { return FoundValue(value, on); }
inline EsGetResult FoundObject(EsExportedValue* value, EsObject* object) {
  return FoundValue(value, object ? EsExportedValue(object) : EsExportedValue(nullptr));
}

inline const WideString* AsString(const EsExportedValue& value) { return std::get_if<WideString>(&value); }
inline EsObject* AsObject(const EsExportedValue& value) {
  EsObject* const* object = std::get_if<EsObject*>(&value);
  return object ? *object : nullptr;
}
inline bool IsNullOrUndefined(const EsExportedValue& value) {
  return std::holds_alternative<std::monostate>(value) || std::holds_alternative<std::nullptr_t>(value);
}

}  // namespace torvi
