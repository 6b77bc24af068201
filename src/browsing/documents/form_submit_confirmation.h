#pragma once

#include <functional>
#include <memory>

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
  void ReleaseThread();

  Weak<EsThread> thread_;
  Submit submit_;
  bool holds_thread_ = false;
};

}  // namespace torvi
