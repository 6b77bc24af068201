/*
 * Keeps a host object's numbered values in a short list that is searched from the front, and
 * converts them as native code stores and reads them.
 */
#include "script/es_host_object.h"

#include "script/objects/es_hosted_object.h"

namespace torvi {

// Needs a bound host, as the pointer is null before.
EsObject& EsHostObject::GetTarget() { return *object_; }

std::optional<EsExportedValue> EsHostObject::GetPrivate(int index) const {
  for (const auto& [number, value] : private_slots_)
    if (number == index) return EsValueExport(value);
  return std::nullopt;
}

EsObject* EsHostObject::GetPrivateObject(int index) const {
  for (const auto& [number, value] : private_slots_)
    if (number == index) return value.IsObject() ? value.AsObject() : nullptr;
  return nullptr;
}

void EsHostObject::PutPrivate(int index, const EsExportedValue& value) {
  // Converted before the old slot goes, so a failed conversion leaves the old value in place.
  const EsValue imported = EsValueImport(value);
  DeletePrivate(index);
  private_slots_.emplace_back(index, imported);
}

void EsHostObject::DeletePrivate(int index) {
  std::erase_if(private_slots_, [index](const auto& slot) { return slot.first == index; });
}

}  // namespace torvi
