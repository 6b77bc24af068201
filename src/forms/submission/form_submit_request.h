#pragma once

#include "document/link_target.h"
#include "foundation/status.h"
#include "platform/geometry.h"

namespace torvi {

class EsThread;
class DocumentParts;
class HtmlElement;

/// Carries one submission from the submit to the opened request: validation, the request, and its target, or the
/// load of new values for the form.
class FormSubmitRequest {
 public:
  struct Options {
    bool script_submit = false;  ///< form.submit(), which is not validated.
    LinkDisposition disposition;
  };

  FormSubmitRequest(DocumentParts& document, HtmlElement& form, HtmlElement* submitter, Point position,
                    EsThread* thread, Options options);

  /// STATUS_ERROR when the submit is refused now; STATUS_OK also when validation stopped it.
  [[nodiscard]] Status Run();

 private:
  /// What the controls' validity allows.
  enum class Verdict { Submit, Stop, WaitForScripts };

  Verdict Validate(bool fire_events);
  [[nodiscard]] Status Process();
  [[nodiscard]] Status ReplaceValues(const class Url& request);
  /// The script thread that ran invalid handlers has finished: validate again and go on.
  void OnThreadFinished();

  DocumentParts& document_;
  HtmlElement& form_;
  HtmlElement* submitter_;
  Point position_;
  EsThread* thread_;
  Options options_;
};

/// The console's warning when a form is sent although a field is longer than its maxlength.
inline constexpr char16_t kMaxlengthWarning[] =
    u"Form had field with violated maxlength property. Submitted anyway for compatibility reasons.";

}  // namespace torvi
