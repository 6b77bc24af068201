#pragma once

#include <variant>

#include "foundation/strings/wide_string.h"
#include "script/heap/es_value.h"

namespace torvi {

/// A script value as native code holds it: undefined, null, a boolean, a number, a text of its own, or an object,
/// which it does not keep alive.
using EsExportedValue = std::variant<std::monostate, std::nullptr_t, bool, double, WideString, EsObject*>;

/// A null object pointer becomes null.
EsValue EsValueImport(const EsExportedValue& value);
EsExportedValue EsValueExport(EsValue value);

}  // namespace torvi
