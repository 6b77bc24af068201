// Filling forms and lists from XML resources that their data attribute names, or that a submission returns.
#pragma once

#include "foundation/status.h"

namespace torvi {

class DocumentParts;
class HtmlElement;
class Url;

/// Loads the reply of a replace="values" submission, whose fields then become the form's new values.
[[nodiscard]] Status FormLoadReplacementValues(DocumentParts& document, HtmlElement& form, const Url& request);

}  // namespace torvi
