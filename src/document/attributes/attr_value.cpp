/*
 * Builds texts that carry their own name and copies attribute values according to their kind.
 */
#include "document/attributes/attr_value.h"

namespace torvi {

AttrValue AttrValue::NamedText(WideView name, WideView text) {
  return {AttrValueKind::Text, static_cast<int32_t>(name.size()), PackedText({name, text})};
}

AttrValue AttrValue::Clone() const {
  if (HasText()) return {kind_, number_, PackedText(Packed())};
  if (HasNumber()) return {kind_, number_, nullptr};
  // Pointer and None values get here too; object() is null for them, so the copy is None.
  std::unique_ptr<AttrObject> copy = object() ? object()->Clone() : nullptr;
  return copy ? Object(std::move(copy)) : AttrValue();
}

}  // namespace torvi
