#pragma once

#include <functional>
#include <memory>

#include "browsing/es_thread_info.h"
#include "foundation/containers/weak.h"
#include "url/url.h"

namespace torvi {

class EsThread;
class FramesDocument;

/// Holds a form submission, and the script that made it, until the user interface has allowed or refused it.
/// Destroying it withdraws the question: a later answer does nothing.
class FormSubmitConfirmation : public WeakTarget {
 public:
  using Submit = std::function<void(EsThread* thread)>;

  FormSubmitConfirmation(EsThread* thread, Submit submit);
  ~FormSubmitConfirmation();

  /// The answer may come before this returns.
  void Ask(const FramesDocument& source, const Url& target);

 private:
  void OnAnswer(bool yes);

  /// The script that made the submission waits for the answer.
  std::unique_ptr<HeldEsThread> script_;
  Submit submit_;
};

}  // namespace torvi
