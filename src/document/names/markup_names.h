// From names to codes and back, in whichever vocabulary a namespace has. Names given out are static and terminated.
#pragma once

#include <string_view>

#include "document/names/html_names.h"
#include "foundation/strings/wide_string.h"
#include "xml/names/xml_namespace_table.h"

namespace torvi {

/// HTML names in HTML text ignore ASCII case; every other name matches exactly.
enum class NameCase : bool { Ignore, Exact };

ElementType HtmlElementTypeFromName(WideView name, NameCase name_case = NameCase::Ignore);
ElementType HtmlElementTypeFromNarrowName(std::string_view name);
ElementType ElementTypeFromName(WideView name, NamespaceType vocabulary, NameCase name_case = NameCase::Exact);
/// Empty for a type without a name.
WideView ElementNameFromType(ElementType type, NamespaceType vocabulary);

/// kNoAttr for an empty name, kNamedAttr for one that the vocabulary lacks.
AttrCode HtmlAttrCodeFromName(WideView name, NameCase name_case = NameCase::Ignore);
AttrCode AttrCodeFromName(WideView name, NamespaceType vocabulary, NameCase name_case = NameCase::Exact);
/// Empty for a code without a name.
WideView AttrNameFromCode(AttrCode code, NamespaceType vocabulary);

}  // namespace torvi
