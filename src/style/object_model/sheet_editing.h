// What the object model's classes share when they change a sheet.
#pragma once

#include <cstddef>

#include "style/object_model/css_dom_result.h"
#include "style/sheets/css_rule.h"

namespace torvi {

/// Null for an element, or the sheet of one, that is in no document.
DocumentProfile* GetProfileOf(const HtmlElement& element);
DocumentProfile* GetProfileOf(const StyleSheet& sheet);

/// Loads any new imports and has the document apply its sheets again.
void ApplySheetChange(StyleSheet& sheet);

/// The element that loads an @import rule's sheet; null for any other rule.
HtmlElement* FindImportLink(const CssRule& rule, const StyleSheet& sheet);
/// Removes what an @import rule has loaded.
void DropImport(const CssRule& rule, StyleSheet& sheet);

/// These work on the rules of `parent`, or on the sheet's own when it is null.
CssDomResult InsertRuleInto(StyleSheet& sheet, CssMediaRule* parent, WideView text, size_t index);
CssDomResult DeleteRuleFrom(StyleSheet& sheet, CssMediaRule* parent, size_t index);

}  // namespace torvi
