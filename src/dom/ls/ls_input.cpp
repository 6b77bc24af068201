/*
 * Builds the plain script objects that describe a parse source or a write destination, and reads
 * them back. Scripts can rewrite the properties after Make, so the getters look the values up
 * afresh at each call and judge them by type. Several entries may be filled in at once; the shared
 * helpers settle which one counts by letting a set stream hide weaker entries. The parser asks for
 * the byte stream first, then the string data, then the system id.
 */
#include "dom/ls/ls_input.h"

#include "dom/core/dom_runtime.h"
#include "dom/nodes/node_values.h"

namespace torvi {
namespace {

class DomLsPlainObject final : public DomObject {};

// Bind takes ownership of the new object, and `out` is written only on success.
Status MakePlain(DomRuntime& runtime, std::string_view class_name, EsObject*& out) {
  DomLsPlainObject* object =
      DomObject::Bind(std::make_unique<DomLsPlainObject>(), runtime,
                      runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object), class_name);
  if (!object) return STATUS_NO_MEMORY;
  out = object->GetEngineObject();
  return STATUS_OK;
}

/// Undefined, null and the empty string all leave a source unset.
bool IsSet(EsObject& object, WideView name) {
  const std::optional<EsExportedValue> value = object.GetName(name);
  if (!value || IsNullOrUndefined(*value)) return false;
  const WideString* text = AsString(*value);
  // Anything that is not a string counts as set, even false or 0, so characterStream = 0 hides a
  // byteStream.
  return !text || !text->empty();
}

// A value of another type is not converted: a systemId of 5 gives nothing, just like an empty
// string.
std::optional<WideString> NonEmptyString(EsObject& object, WideView name) {
  std::optional<EsExportedValue> value = object.GetName(name);
  const WideString* text = value ? AsString(*value) : nullptr;
  if (!text || text->empty()) return std::nullopt;
  return *text;
}

EsObject* ByteStreamOf(EsObject& object) {
  if (IsSet(object, u"characterStream")) return nullptr;
  const std::optional<EsExportedValue> value = object.GetName(u"byteStream");
  return value ? AsObject(*value) : nullptr;
}

bool HasStream(EsObject& object) { return IsSet(object, u"characterStream") || IsSet(object, u"byteStream"); }

}  // namespace

// `out` points to the object before its properties are added, so after an error status it may be
// only partly filled; callers must check the status first.
Status DomLSInput::Make(EsObject*& out, DomRuntime& runtime, std::optional<WideView> string_data,
                        std::optional<WideView> system_id) {
  RETURN_IF_ERROR(MakePlain(runtime, "LSInput", out));
  RETURN_IF_ERROR(out->PutName(u"characterStream", nullptr));
  RETURN_IF_ERROR(out->PutName(u"byteStream", nullptr));
  RETURN_IF_ERROR(out->PutName(u"stringData", WideString(string_data.value_or(WideView()))));
  RETURN_IF_ERROR(out->PutName(u"systemId", WideString(system_id.value_or(WideView()))));
  RETURN_IF_ERROR(out->PutName(u"publicId", WideString()));
  RETURN_IF_ERROR(out->PutName(u"baseURI", WideString()));
  RETURN_IF_ERROR(out->PutName(u"encoding", WideString()));
  return out->PutName(u"certifiedText", false);
}

EsObject* DomLSInput::GetByteStream(EsObject& input) { return ByteStreamOf(input); }

std::optional<WideString> DomLSInput::GetStringData(EsObject& input) {
  if (HasStream(input)) return std::nullopt;
  return NonEmptyString(input, u"stringData");
}

// A set stream does not hold the systemId back, as it empties GetStringData: with characterStream
// 1, stringData "abc" and systemId "a.xml", the answer is "a.xml".
std::optional<WideString> DomLSInput::GetSystemId(EsObject& input) {
  if (GetStringData(input)) return std::nullopt;
  return NonEmptyString(input, u"systemId");
}

Status DomLSOutput::Make(EsObject*& out, DomRuntime& runtime, std::optional<WideView> system_id) {
  RETURN_IF_ERROR(MakePlain(runtime, "LSOutput", out));
  RETURN_IF_ERROR(out->PutName(u"characterStream", nullptr));
  RETURN_IF_ERROR(out->PutName(u"byteStream", nullptr));
  RETURN_IF_ERROR(out->PutName(u"systemId", WideString(system_id.value_or(WideView()))));
  return out->PutName(u"encoding", WideString());
}

EsObject* DomLSOutput::GetByteStream(EsObject& output) { return ByteStreamOf(output); }

// Here any set stream wins over the systemId, even a byteStream that is not an object and that
// GetByteStream therefore does not return.
std::optional<WideString> DomLSOutput::GetSystemId(EsObject& output) {
  if (HasStream(output)) return std::nullopt;
  return NonEmptyString(output, u"systemId");
}

std::optional<WideString> DomLSOutput::GetEncoding(EsObject& output) { return NonEmptyString(output, u"encoding"); }

}  // namespace torvi
