#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"
#include "url/url.h"

namespace torvi {

class Timer;

/// A question for the user name and password of a server or a proxy.
struct DialogRequest {
  enum class Kind : uint8_t { Server, ServerRetry, Proxy, ProxyRetry };

  Kind kind = Kind::Server;
  /// The URL whose load waits. Its id is the request id.
  Url url;
  /// The server or proxy that asks.
  WideString host_name;
  uint16_t port = 0;
  /// The name last tried, as a proposal.
  WideString user_name;
  WideString realm;
  WideString message;
  /// The window of this handler, when it has one, is the place to ask.
  MessageHandler* handler = nullptr;
};

enum class HandOffState : uint8_t { Added, Activated, Cancelled };

/// Puts the questions of the UrlHandOffList to the user.
class UrlHandOffListener {
 public:
  virtual ~UrlHandOffListener() = default;
  /// False when nobody can be asked: the load then shows what the server sent.
  virtual bool OnAuthenticationRequired(const DialogRequest& request) = 0;
  virtual void OnHandOffChanged(UrlId request_id, HandOffState state) = 0;
};

/// The loads that wait for the user's credentials. One answer serves all loads that wait on the same realm.
class UrlHandOffList : public Singleton<UrlHandOffList> {
 public:
  UrlHandOffList();
  ~UrlHandOffList();

  void SetListener(UrlHandOffListener* listener) { listener_ = listener; }
  bool HasListener() const { return listener_ != nullptr; }

  /// The user's answers. An id that no longer waits is ignored.
  void Activate(WideView user_name, WideView password, UrlId request_id);
  void Cancel(UrlId request_id);

  /// For loaders: `answer` is called once, with credentials or with null, unless the entry is removed first. Null
  /// with `asked` false means that nobody could be asked.
  struct Credentials {
    NarrowString user_name;
    NarrowString password;
  };
  using Answer = std::function<void(const Credentials* given, bool asked)>;
  void Add(DialogRequest request, Answer answer);
  void Remove(UrlId request_id);

 private:
  struct Entry;

  void Resolve(UrlId request_id, const Credentials* credentials, bool asked = true);
  void AskNext();
  std::unique_ptr<Entry> Take(const std::function<bool(const Entry&)>& matches);

  UrlHandOffListener* listener_ = nullptr;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::unique_ptr<Timer> ask_timer_;
};

}  // namespace torvi
