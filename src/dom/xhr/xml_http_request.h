// XMLHttpRequest: a small state machine over an HTTP request, whose load reports the response as it arrives.
#pragma once

#include <memory>
#include <optional>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"
#include "dom/ls/ls_loader.h"
#include "dom/threads/es_async_interface.h"
#include "dom/threads/es_thread.h"
#include "foundation/containers/weak.h"

namespace torvi {

class DomEnvironment;
class DomHTTPRequest;

class DomXMLHttpRequest final : public DomObject, private LSLoaderClient, private EsAsyncResultCallback {
 public:
  static constexpr DomKind kKind = DomKind::XmlHttpRequest;

  /// Null when memory runs out.
  static DomXMLHttpRequest* Make(DomEnvironment& environment);
  ~DomXMLHttpRequest() override;

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  // Methods of the prototype.
  /// A user or password that is no string names none.
  DomResult<void> open(const DomCall& call, WideView method, WideView url, std::optional<bool> asynchronous,
                       std::optional<WideView> user, std::optional<WideView> password);
  DomResult<EsExportedValue> send(const DomCall& call, const EsExportedValue& body);
  /// A synchronous send made again once its load has ended, or while it still runs.
  static DomResult<EsExportedValue> ResumeSend(const DomCall& call, DomXMLHttpRequest& self);
  DomResult<void> abort();
  DomResult<WideString> getAllResponseHeaders();
  DomResult<WideString> getResponseHeader(WideView name);
  DomResult<void> setRequestHeader(WideView name, WideView value);

  /// Adds the constructor to a window. May raise.
  static void InstallConstructor(DomObject& window, DomEnvironment& environment);

 private:
  class SenderListener;

  explicit DomXMLHttpRequest(DomEnvironment& environment) : environment_(environment) {}

  /// The state that a change waits behind: the pending one when there is one.
  int EffectiveState() const { return pending_state_ ? pending_state_ : ready_state_; }
  /// Delivers the change now or, while the sending script or a handler runs, once they have ended.
  Status SetReadyState(int state, EsThread* thread);
  Status AdvanceReadyState(EsThread* thread);
  Status CallHandler(EsObject& function, bool wants_completion, EsThread* thread);
  void SetStatusFromResponse(const Url& url);
  /// Ends the running load and forgets every state that waits.
  void StopLoad();
  void UpdateKeepAlive();
  void UnblockSender();
  /// The response text parsed as XML when `parse`; an empty document otherwise.
  Status MakeResponseDocument(const Url& url, bool parse);
  /// What a synchronous send gives: the response document, or null.
  EsExportedValue ResponseDocumentValue() const;
  /// The credentials and the body of the request to send; an answer for the call when they cannot be had.
  DomResult<void> PrepareBody(const DomCall& call, const EsExportedValue& body);
  /// Starts the load. A synchronous send from a script's thread, `blocks`, suspends the script until it ends.
  DomResult<EsExportedValue> StartLoad(const Url& url, const Url& origin, bool blocks, EsThread* thread);
  /// Ends a request whose load never started, after its state has become "sent": it is done, with an empty response.
  EsExportedValue EndWithoutLoad(const Url& url, bool blocks, EsThread* thread);

  // The load.
  void OnResponseHeaders(const Url& url) override;
  void OnResponseText(const Url& url, WideView text) override;
  void OnLoadEnded(const Url& url, LoadEnd end) override;
  bool EndsAtHeaders() const override;

  /// An onreadystatechange handler has ended.
  Status HandleResult(Source source, Outcome outcome, const EsExportedValue& value) override;
  void SenderSignalled(int signal);

  DomEnvironment& environment_;
  int status_ = 0;
  WideString status_text_;
  int ready_state_ = 0;
  int pending_state_ = 0;
  DomHTTPRequest* request_ = nullptr;
  std::unique_ptr<LSLoader> loader_;
  EsObject* onreadystatechange_ = nullptr;
  EsObject* onload_ = nullptr;
  WideString response_text_;
  EsObject* response_document_ = nullptr;
  std::optional<WideString> response_headers_;
  bool handler_running_ = false;
  Weak<EsThread> handler_thread_;
  bool asynchronous_ = true;
  std::optional<WideString> user_name_;
  std::optional<WideString> password_;
  SenderListener* sender_listener_ = nullptr;
  /// The script thread that a synchronous send() blocks until the load has ended.
  Weak<EsThread> blocked_thread_;
  bool load_ended_ = false;
  std::optional<int> keep_alive_slot_;
};

/// The methods of the XMLHttpRequest prototype.
DomPrototypeMethods DomXhrPrototypeMethods();

}  // namespace torvi
