#include "script/es_error.h"

#include <array>
#include <cstdio>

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

constexpr size_t kLongestReport = 1023;

}  // namespace

void EsThrow(EsValue exception) {
  EsEngine::Get().pending_exception = {.value = exception};
  RaiseError(EsStatusException);
}

void EsThrowError(EsErrorKind kind, WideView message) {
  EsEngine::Get().pending_exception = {.value = EsValue(EsString::FromText(message)), .error_kind = kind};
  RaiseError(EsStatusException);
}

WideString EsFormatUncaughtException(EsValue exception) {
  WideString report;
  if (exception.IsObject()) {
    report = FormatObject(*exception.AsObject());
  } else if (exception.IsInternal()) {
    report = u"Internal error in unhandled-exception handler: bogus value";
  } else if (exception.IsDouble()) {
    // A number that is not a small integer is written as C's %g writes it, in at most six significant digits.
    std::array<char, 32> digits{};
    std::snprintf(digits.data(), digits.size(), "%g", exception.AsNumber());
    report = Concat(u"Unhandled exception: ", FromLatin1(digits.data()));
  } else {
    const WideView quote = exception.IsString() ? u"\"" : u"";
    report = Concat(u"Unhandled exception: ", quote, EsToString(exception)->Text(), quote);
  }
  // The report is one line of the console, whatever the size of what was thrown.
  if (report.size() > kLongestReport) report.resize(kLongestReport);
  return report;
}

}  // namespace torvi
