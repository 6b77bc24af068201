#pragma once

#include <functional>

#include "foundation/messages/message_handler.h"
#include "url/inline_load_listener.h"

namespace torvi {

class UrlDataDescriptor;
class XmlInputSource;
class XmlParserContext;

/// Loads the text of an XML document or external entity: as an inline load of a document, or else by itself.
class XmlUrlLoader final : InlineLoadListener, MessageObject {
 public:
  enum class Progress { Waiting, MoreStored, Complete, Failed };

  /// `on_news` is called when Read has something new to say, possibly during Start.
  XmlUrlLoader(Url url, std::function<void()> on_news, std::function<bool(const Url&)> allow_redirect);
  ~XmlUrlLoader() override;

  /// Through `context` when there is one, else by itself with `handler`.
  bool Start(XmlParserContext* context, MessageHandler* handler, const Url& referrer);

  /// Moves one buffer of text to `source`. Whenever the load has been redirected since, the owner is first asked
  /// whether it may read where the load has got to; if not, the load has failed.
  Progress Read(XmlInputSource& source);
  bool IsRedirectRefused() const { return redirect_refused_; }
  /// All the text that is stored.
  WideString Reread() const;

 private:
  void OnProgress(const Url&) override { on_news_(); }
  void OnFinished(const Url&) override { on_news_(); }
  bool OnRedirected(const Url& url, const Url& target) override;
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;
  void ListenTo(UrlId id);
  bool HasFailed() const;

  UrlInUse url_;
  std::function<void()> on_news_;
  std::function<bool(const Url&)> allow_redirect_;
  MessageHandlerRef handler_;
  std::unique_ptr<UrlDataDescriptor> descriptor_;
  Url allowed_url_;  ///< The end of the redirects that have been agreed to.
  bool refused_ = false;
  bool redirect_refused_ = false;
};

}  // namespace torvi
