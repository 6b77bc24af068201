#pragma once

#include "foundation/containers/weak.h"
#include "foundation/messages/message_object.h"
#include "url/url.h"

namespace torvi {

class MessageHandler;

/// Loads a site-preference file, asks the user and, on consent, applies it.
class SitePrefsLoader final : private MessageObject {
 public:
  /// The question is put in the window of `asker`; a file that outlives its asker is dropped.
  SitePrefsLoader(const Url& url, MessageHandler& asker);

  Status Start();
  bool IsDone() const { return done_; }

 private:
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;
  void Listen();
  void AskAndApply();

  UrlInUse url_;
  Weak<MessageHandler> asker_;
  bool done_ = false;
};

}  // namespace torvi
