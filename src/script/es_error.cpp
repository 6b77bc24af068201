#include "script/es_error.h"

#include "script/es_conversions.h"
#include "script/es_engine.h"
#include "script/objects/es_object.h"

namespace torvi {
namespace {

WideString FormatObject(EsObject& object) {
  WideString details;
  for (const WideView name : {u"name", u"message", u"stacktrace"}) {
    const EsValue value = object.GetQuietly(EsAtom::FromText(name));
    if (value.IsString()) details += Concat(name, u": ", value.AsString()->Text(), u"\r\n");
  }
  if (!details.empty() || object.ClassId() == EsClassId::Error) return u"Error:\r\n" + details;
  return Concat(u"Unhandled exception: [Object ", FromLatin1(object.GetClassName()), u']');
}

constexpr size_t kLongestQuotedText = 40;

}  // namespace

WideString EsDescribeValue(EsValue value) {
  if (value.IsObject()) return Concat(u"[object ", FromLatin1(value.AsObject()->GetClassName()), u']');
  if (!value.IsString()) return WideString(EsToString(value)->Text());
  const WideView text = value.AsString()->Text();
  const bool cut = text.size() > kLongestQuotedText;
  return Concat(u"\"", text.substr(0, kLongestQuotedText), cut ? u"...\"" : u"\"");
}

void EsThrow(EsValue exception) {
  EsEngine::Get().pending_exception = {.value = exception};
  RaiseError(EsStatusException);
}

void EsThrowError(EsErrorKind kind, WideView message) {
  EsEngine::Get().pending_exception = {.value = EsValue(EsString::FromText(message)), .error_kind = kind};
  RaiseError(EsStatusException);
}

WideString EsFormatUncaughtException(EsValue exception) {
  if (exception.IsObject()) return FormatObject(*exception.AsObject());
  const WideView quote = exception.IsString() ? u"\"" : u"";
  return Concat(u"Unhandled exception: ", quote, EsToString(exception)->Text(), quote);
}

}  // namespace torvi
