// Loads one resource for a load-and-save client, reading its text as it arrives.
#pragma once

#include <memory>

#include "foundation/messages/message_object.h"
#include "foundation/strings/wide_string.h"
#include "url/url.h"

namespace torvi {

class DomEnvironment;
class MessageHandler;
class UrlDataDescriptor;

/// How a load ended: completed, failed, or failed because memory ran out while its text was read or delivered.
enum class LoadEnd { Completed, Failed, OutOfMemory };

/// Hears what a load brings, in this order: the response headers once, each piece of text, and then the end.
class LSLoaderClient {
 public:
  virtual ~LSLoaderClient() = default;
  /// The first response of the final URL has arrived.
  virtual void OnResponseHeaders(const Url& url) = 0;
  /// Text decoded so far that was not delivered before; `url` is the final URL. A delivery that runs out of memory
  /// ends the load.
  virtual void OnResponseText(const Url& url, WideView text) = 0;
  /// The load has ended: completed, failed, or cut at a redirect to another origin (which counts as completed). The
  /// loader may be deleted here.
  virtual void OnLoadEnded(const Url& url, LoadEnd end) = 0;
  /// A HEAD request ends at its first response.
  virtual bool EndsAtHeaders() const { return false; }
  /// Whether data that the browser holds and that the expiry settings still take as fresh may serve the load in
  /// place of the network. A file is read anew in any case.
  virtual bool MayUseStoredData() const { return false; }
};

/// Starts a URL load on a message handler of its own, so that only its own messages reach it. Redirects to another
/// scheme, host or port are never followed: such a response ends the load. While it runs, the loader is listed with
/// the environment of its document, which stops it when the document goes.
class LSLoader final : public MessageObject {
 public:
  LSLoader(LSLoaderClient& client, DomEnvironment& environment);
  ~LSLoader() override;

  /// A file, data or other local address is read at once; an HTTP one is loaded anew unless the client may take
  /// fresh stored data. STATUS_ERROR when the load was refused at once; the client has then heard nothing.
  Status Start(const Url& url, const Url& referrer);
  /// The client hears no more.
  void Stop();
  bool IsRunning() const { return running_; }

  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;

 private:
  void ListenTo(UrlId id);
  void Feed();
  void End(LoadEnd end);
  /// Ends the load at `redirect`, whose own response is the answer, as at a redirect that the load did not follow.
  void EndAtRedirect(const Url& redirect);

  LSLoaderClient& client_;
  DomEnvironment& environment_;
  std::unique_ptr<MessageHandler> handler_;
  Url url_;
  std::unique_ptr<UrlDataDescriptor> descriptor_;
  bool running_ = false;
  bool headers_told_ = false;
};

}  // namespace torvi
