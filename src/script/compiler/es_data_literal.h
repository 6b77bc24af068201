#pragma once

#include <optional>

#include "foundation/strings/wide_string.h"
#include "script/heap/es_value.h"

namespace torvi {

class EsPropertyAccess;
class EsRuntime;

/// The value of an eval text that is one parenthesized literal of data, "({...})" or "([...])" as scripts decode JSON:
/// objects and arrays of strings, numbers, booleans and null, made as running the text's code would make them, without
/// compiling it. Nothing for any other text, or where making the value could take another course than that code would,
/// as through a setter: such a text is compiled as usual. Raises a lack of memory.
std::optional<EsValue> EsReadDataLiteral(EsRuntime& runtime, EsPropertyAccess& access, WideView text);

}  // namespace torvi
