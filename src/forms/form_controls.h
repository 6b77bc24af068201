// Which elements belong to a form and which of them a submission sends. Only the forms folder uses these.
#pragma once

#include <optional>
#include <vector>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentParts;
class HtmlElement;

/// The form attribute of the element or, when it has none, of the nearest FIELDSET around it inside its FORM.
std::optional<WideView> GetFormAttributeText(const HtmlElement& element);
/// The first element that one of the white-space separated ids names, trying the ids in turn.
HtmlElement* FindElementByIdList(DocumentParts* document, const HtmlElement& element, WideView ids);

/// Whether the element or one of its ancestors is a repetition template, whose content is never a live control.
bool ElementInRepetitionTemplate(const HtmlElement& element);

/// The value that the plug-in serving an OBJECT element gives for submission. An error for any other element, and
/// when no plug-in serves it or the plug-in gives none.
[[nodiscard]] Status ObjectGetPluginFormValue(const HtmlElement& element, WideString& value);

/// Whether the control's name and value go into the data set that `submitter` sends.
bool FormIsSuccessfulControl(DocumentParts& document, const HtmlElement& element, const HtmlElement* submitter);

/// The paths of a file control's value, which lists them separated by commas, semicolons or white space.
std::vector<WideString> FormSplitFileList(WideView value);

/// Which elements besides INPUT, SELECT, KEYGEN, BUTTON and TEXTAREA a FormControlIterator gives.
struct FormControlKinds {
  bool include_output = false;
  bool include_object = false;
};

/// The controls of one form in the order of the document, elements made by layout left out.
class FormControlIterator {
 public:
  using Options = FormControlKinds;

  FormControlIterator(DocumentParts* document, const HtmlElement& form, Options options = {});

  /// Null at the end.
  HtmlElement* Next();

 private:
  bool IsControl(const HtmlElement& element) const;

  DocumentParts* document_;
  const HtmlElement& form_;
  Options options_;
  HtmlElement* next_;
};

}  // namespace torvi
