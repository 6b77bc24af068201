/*
 * Carries values between script and native code, inward by visiting the variant's alternatives and
 * outward by testing the value's kind; text is copied on its way out, while an object crosses as a
 * bare pointer.
 */
#include "script/es_exported_value.h"

#include "script/heap/es_string.h"

namespace torvi {

EsValue EsValueImport(const EsExportedValue& value) {
  struct Importer {
    EsValue operator()(std::monostate) const { return {}; }
    EsValue operator()(std::nullptr_t) const { return EsValue::Null(); }
    EsValue operator()(bool boolean) const { return EsValue::Boolean(boolean); }
    EsValue operator()(double number) const { return EsValue::Number(number); }
    EsValue operator()(const WideString& text) const { return EsValue(EsString::FromHostText(text)); }
    EsValue operator()(EsObject* object) const { return object ? EsValue(object) : EsValue::Null(); }
  };
  return std::visit(Importer(), value);
}

EsExportedValue EsValueExport(EsValue value) {
  // Integers leave as doubles too, the variant's only kind of number.
  if (value.IsNumber()) return value.AsNumber();
  // Made in place: a short text is copied once, into the string that the host reads.
  if (value.IsString()) return EsExportedValue(std::in_place_type<WideString>, value.AsString()->Text());
  if (value.IsObject()) return value.AsObject();
  if (value.IsBoolean()) return value.IsTrue();
  if (value.IsNull()) return nullptr;
  // What remains, undefined included, becomes the variant's first alternative, monostate.
  return {};
}

}  // namespace torvi
