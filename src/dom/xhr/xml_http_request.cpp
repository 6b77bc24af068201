/*
 * Implements the script object XMLHttpRequest as a state number from 0 to 4 wrapped around one
 * HTTP request. open() makes the request, send() checks its URL and starts a loader, and the
 * loader's callbacks fill in status, headers and text until OnLoadEnded builds the response
 * document. Handlers hear of a state through SetReadyState, which delivers it or parks it in
 * pending_state_ while a handler or the sending script runs; AdvanceReadyState later delivers what
 * was parked, in order. A synchronous send blocks its thread instead and continues in ResumeSend.
 * UpdateKeepAlive holds the object against collection while any of this is under way.
 */
#include "dom/xhr/xml_http_request.h"

#include <algorithm>

#include "dom/core/dom_exception.h"
#include "dom/dom_environment.h"
#include "dom/ls/dom_http_request.h"
#include "dom/ls/ls_parser.h"
#include "dom/ls/ls_serializer.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_implementation.h"
#include "dom/nodes/node_values.h"
#include "dom/origin/security_manager.h"
#include "dom/threads/script_scheduler.h"
#include "dom/window/dom_window.h"
#include "foundation/strings/ascii.h"
#include "network/auth/auth_credentials.h"
#include "script/heap/es_heap.h"
#include "url/url_api.h"

namespace torvi {
namespace {

constexpr int kUnsent = 0;
constexpr int kOpened = 1;
constexpr int kSent = 2;
constexpr int kReceiving = 3;
constexpr int kDone = 4;

// Each byte becomes one UTF-16 unit of the same value. The step through unsigned char matters
// where char is signed: byte 0xE9 gives U+00E9, while a direct cast would give 0xFFE9.
WideString WidenBytes(std::string_view bytes) {
  WideString wide(bytes.size(), u'\0');
  std::ranges::transform(bytes, wide.begin(),
                         [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
  return wide;
}

EsThread* CurrentThread(const DomCall& call) { return call.Caller() ? call.Caller()->GetCurrentThread() : nullptr; }

/// The value of the first header line of that name, ignoring case; the value keeps its trailing spaces.
WideView FindHeaderValue(WideView headers, WideView name) {
  // The result is a view into the header text and lives only as long as that text. In "HTTP/1.1
  // 200 OK\r\nContent-Type:  text/html" the first line has no colon and is passed over; in the
  // second the colon is at 12, two spaces are skipped and the value starts at 15.
  size_t start = 0;
  while (start < headers.size()) {
    while (start < headers.size() && (headers[start] == u'\r' || headers[start] == u'\n')) ++start;
    size_t end = headers.find_first_of(u"\r\n", start);
    if (end == WideView::npos) end = headers.size();
    const WideView line = headers.substr(start, end - start);
    start = end;
    const size_t colon = line.find(u':');
    if (colon == WideView::npos || !EqualsIgnoreCase(line.substr(0, colon), name)) continue;
    size_t value = colon + 1;
    while (value < line.size() && line[value] == u' ') ++value;
    return line.substr(value);
  }
  return {};
}

/// The constructor, which makes a new object whether it is called with new or not.
class DomXMLHttpRequestConstructor final : public DomObject {
 public:
  explicit DomXMLHttpRequestConstructor(DomEnvironment& environment) : environment_(environment) {}

  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override { return Construct(call, result); }
  EsCallResult Construct(const EsHostCall&, EsExportedValue& result) override {
    DomXMLHttpRequest* request = DomXMLHttpRequest::Make(environment_);
    if (!request) return EsCallResult::NoMemory;
    result = request->GetEngineObject();
    return EsCallResult::Value;
  }
  void Initialize(EsHostRuntime& runtime) override {
    if (EsObject* prototype = DomRuntime::From(&runtime)->GetPrototype(DomPrototype::XmlHttpRequest))
      DomAddConstant(*this, "prototype", prototype, kEsConstant);
  }

 private:
  DomEnvironment& environment_;
};

}  // namespace

/// Hears the end of the script that called send(): the states that arrived meanwhile are delivered after it.
class DomXMLHttpRequest::SenderListener final : public EsThreadListener {
 public:
  explicit SenderListener(DomXMLHttpRequest& owner) : owner_(&owner) {}
  Status OnSignal(EsThread&, int signal) override {
    if (signal == static_cast<int>(EsThread::Signal::Notice) || !owner_) return STATUS_OK;
    DomXMLHttpRequest* owner = std::exchange(owner_, nullptr);
    // Cleared before the owner is told, because SetReadyState and AdvanceReadyState hold states
    // back for as long as this pointer is set.
    owner->sender_listener_ = nullptr;
    owner->SenderSignalled(signal);
    return STATUS_OK;
  }
  // Called by the request's destructor, as the thread may still signal this listener after the
  // request is gone.
  void Forget() { owner_ = nullptr; }

 private:
  DomXMLHttpRequest* owner_;
};

DomXMLHttpRequest* DomXMLHttpRequest::Make(DomEnvironment& environment) {
  DomRuntime& runtime = environment.GetRuntime();
  return Bind(std::unique_ptr<DomXMLHttpRequest>(new DomXMLHttpRequest(environment)), runtime,
              runtime.GetPrototype(DomPrototype::XmlHttpRequest), "XMLHttpRequest");
}

DomXMLHttpRequest::~DomXMLHttpRequest() {
  if (sender_listener_) sender_listener_->Forget();
  if (loader_) loader_->Stop();
}

void DomXMLHttpRequest::InstallConstructor(DomObject& window, DomEnvironment& environment) {
  DomAddFunctionObject(window, "XMLHttpRequest", std::make_unique<DomXMLHttpRequestConstructor>(environment),
                       "XMLHttpRequest", "", false);
}

// The request, the handlers and the response document are held as plain pointers, so marking them
// here is what keeps them from being collected while this object lives.
void DomXMLHttpRequest::GCTrace(EsHeap& heap) {
  if (request_) heap.Mark(request_->GetEngineObject());
  heap.Mark(onreadystatechange_);
  heap.Mark(onload_);
  heap.Mark(response_document_);
}

// Properties.

EsGetResult DomXMLHttpRequest::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  if (name == u"onreadystatechange")
    return onreadystatechange_ ? FoundObject(value, onreadystatechange_) : FoundNull(value);
  if (name == u"onload") return onload_ ? FoundObject(value, onload_) : FoundNull(value);
  return DomObject::GetName(name, value, access);
}

EsPutResult DomXMLHttpRequest::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  if (name == u"onreadystatechange" || name == u"onload") {
    (name == u"onload" ? onload_ : onreadystatechange_) = AsObject(value);
    return EsPutResult::Done;
  }
  return DomObject::PutName(name, value, access);
}

EsGetResult DomXMLHttpRequest::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  // Status and text can be read from state 3 on, the document only in state 4, since it is built
  // when the load ends. Earlier reads raise InvalidState.
  const bool has_response = ready_state_ >= kReceiving;
  switch (atom) {
    case DomAtom::ReadyState: return FoundNumber(value, ready_state_);
    case DomAtom::Status:
      if (!has_response) return GetThrowDomException(DomExceptionCode::InvalidState, value);
      return FoundNumber(value, status_);
    case DomAtom::StatusText:
      if (!has_response) return GetThrowDomException(DomExceptionCode::InvalidState, value);
      return FoundText(value, status_text_);
    case DomAtom::ResponseText:
      if (!has_response) return GetThrowDomException(DomExceptionCode::InvalidState, value);
      return FoundText(value, response_text_);
    case DomAtom::ResponseXML:
      if (ready_state_ != kDone) return GetThrowDomException(DomExceptionCode::InvalidState, value);
      return response_document_ ? FoundObject(value, response_document_) : FoundNull(value);
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

EsPutResult DomXMLHttpRequest::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::ReadyState:
    case DomAtom::Status:
    case DomAtom::StatusText:
    case DomAtom::ResponseText:
    case DomAtom::ResponseXML: return EsPutResult::Done;
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

// States.

Status DomXMLHttpRequest::SetReadyState(int state, EsThread* thread) {
  // Repeating the current state calls no handler. Later pieces of a response ask for state 3 again
  // and end here, as does open() on a request that is already opened.
  if (state == ready_state_) return STATUS_OK;
  if (handler_running_ || sender_listener_) {
    // Only the furthest state is kept. If 3 and then 4 arrive during the handler for 2, the
    // pending state is 4, and AdvanceReadyState still passes through 3. The maximum also keeps the
    // change to 2 in StartLoad from hiding a parked 4 when the load ended inside Start. To go
    // back, as open() does, the pending state has to be cleared first by StopLoad.
    pending_state_ = std::max(pending_state_, state);
    UpdateKeepAlive();
    return STATUS_OK;
  }
  if (state == pending_state_) pending_state_ = 0;
  ready_state_ = state;
  Status status = STATUS_OK;
  if (onreadystatechange_) status = CallHandler(*onreadystatechange_, true, thread);
  // A failed request reaches state 4 too, so onload runs for it as well. No completion is asked
  // for, so later states do not wait for this handler.
  if (IsOk(status) && state == kDone && onload_) status = CallHandler(*onload_, false, thread);
  UpdateKeepAlive();
  return status;
}

Status DomXMLHttpRequest::AdvanceReadyState(EsThread* thread) {
  // Without a handler to wait for, the states that waited are delivered one after the other at once.
  while (pending_state_ && !handler_running_ && !sender_listener_) {
    // One step up towards the parked state: from 1 with 4 parked, script sees 2, 3 and 4. A parked
    // state that is not above the current one belongs to a new request, so with 4 shown and 2
    // parked the steps are 1 and 2.
    const int next = ready_state_ < pending_state_ ? ready_state_ + 1 : kOpened;
    RETURN_IF_ERROR(SetReadyState(next, thread));
  }
  UpdateKeepAlive();
  return STATUS_OK;
}

Status DomXMLHttpRequest::CallHandler(EsObject& function, bool wants_completion, EsThread* thread) {
  const Status status = environment_.GetAsyncInterface().CallFunction(function, GetEngineObject(), {},
                                                                      wants_completion ? this : nullptr, thread);
  // Only lack of memory counts as a failure. A call refused for another reason leaves
  // handler_running_ false, so later states are not held up for a completion that will not come.
  if (status == STATUS_NO_MEMORY) return status;
  if (IsOk(status) && wants_completion) {
    handler_running_ = true;
    handler_thread_ = thread;
  }
  return STATUS_OK;
}

Status DomXMLHttpRequest::HandleResult(Source, Outcome, const EsExportedValue&) {
  // The outcome is ignored: a handler that threw lets the next state through like one that
  // returned. The flag has to fall first, since AdvanceReadyState delivers nothing while it is
  // set.
  handler_running_ = false;
  return AdvanceReadyState(handler_thread_.get());
}

void DomXMLHttpRequest::SenderSignalled(int signal) {
  if (signal == static_cast<int>(EsThread::Signal::Notice)) return;
  IgnoreStatus(AdvanceReadyState(nullptr));
}

void DomXMLHttpRequest::UpdateKeepAlive() {
  // Script may drop its last reference while a load or a handler is under way. A collection would
  // then destroy the object, and the destructor stops the load. Call this after a change to any of
  // these members.
  const bool busy = loader_ || handler_running_ || pending_state_ || sender_listener_ || blocked_thread_;
  DomObject& window = environment_.GetWindow();
  if (!window.Is(DomKind::Window)) {
    // A runtime without a window keeps the object for as long as it lives.
    if (busy && !keep_alive_slot_ && GetDomRuntime() && IsOk(GetDomRuntime()->KeepAlive(*this))) keep_alive_slot_ = -1;
    return;
  }
  auto& dom_window = static_cast<DomWindow&>(window);
  // The optional itself tells whether a slot is held, so slot number 0 counts as held. A refused
  // registration leaves it empty, and the next call tries again.
  if (busy && !keep_alive_slot_) {
    int slot = 0;
    if (IsOk(dom_window.KeepAlive(*GetEngineObject(), slot))) keep_alive_slot_ = slot;
  } else if (!busy && keep_alive_slot_) {
    dom_window.ReleaseKeepAlive(*std::exchange(keep_alive_slot_, std::nullopt));
  }
}

void DomXMLHttpRequest::StopLoad() {
  // The handler flag and the sender's listener stay as they are, so an open() called inside a
  // handler has its state 1 parked until that handler ends.
  loader_.reset();
  pending_state_ = 0;
  load_ended_ = false;
  UnblockSender();
}

void DomXMLHttpRequest::UnblockSender() {
  EsThread* thread = blocked_thread_.get();
  // Forgotten before the thread is released, because ResumeSend suspends again for as long as this
  // is set.
  blocked_thread_ = nullptr;
  // A load can end inside Start, before StartLoad has blocked the thread. There is nothing to
  // release then.
  if (thread && thread->GetBlockType() == EsThread::BlockType::ExternalOperation)
    IgnoreStatus(thread->Unblock(EsThread::BlockType::ExternalOperation));
}

// The response.

void DomXMLHttpRequest::SetStatusFromResponse(const Url& url) {
  const int code = url.HttpResponseCode();
  // A 304 is shown to script as 200, though its status text is passed on as it came.
  status_ = code == 304 ? 200 : code;
  status_text_ = WidenBytes(url.HttpResponseText());
}

void DomXMLHttpRequest::OnResponseHeaders(const Url& url) {
  if (!response_headers_) response_headers_ = WidenBytes(url.RawResponseHeaders());
  SetStatusFromResponse(url);
}

void DomXMLHttpRequest::OnResponseText(const Url& url, WideView text) {
  // A redirect that was not followed ends the request with the redirect's status and nothing of its body.
  if (url.HttpResponseCode() / 100 == 3 && url.GetResponseHeader("Location")) return;
  SetStatusFromResponse(url);
  IgnoreStatus(SetReadyState(kReceiving, blocked_thread_.get()));
  response_text_.append(text);
}

bool DomXMLHttpRequest::EndsAtHeaders() const {
  return request_ && EqualsIgnoreCase(request_->method(), std::u16string_view(u"HEAD"));
}

void DomXMLHttpRequest::OnLoadEnded(const Url& url, LoadEnd end) {
  if (end == LoadEnd::Completed) {
    SetStatusFromResponse(url);
  } else {
    // A transfer that broke, or a response that did not fit, is lost whole: the request ends as one that never had
    // an answer, and the memory of what came goes back to the page.
    status_ = 0;
    WideString().swap(status_text_);
    WideString().swap(response_text_);
    response_headers_.reset();
  }
  load_ended_ = true;
  // Built before state 4 is announced, because the handler for that state may read the document.
  IgnoreStatus(MakeResponseDocument(url, end == LoadEnd::Completed));
  EsThread* waiting = blocked_thread_.get();
  // The loader is the caller of this method, so it has to live until the return. Moving it out
  // empties loader_ at once, and UpdateKeepAlive no longer counts a running load.
  std::unique_ptr<LSLoader> ended = std::move(loader_);
  IgnoreStatus(SetReadyState(kDone, waiting));
  UnblockSender();
  UpdateKeepAlive();
  // The loader returns from this call without touching itself again, so it may go now.
}

Status DomXMLHttpRequest::MakeResponseDocument(const Url& url, bool parse) {
  DomXMLDocument* document = nullptr;
  // A response that is not well-formed XML, or none at all, leaves the document empty.
  const Status status = LSParseDocument(environment_, parse ? WideView(response_text_) : WideView(), url, document);
  // Any other parse error is no failure here: script then gets a document without content and not
  // null.
  if (RanOutOfMemory(status)) return status;
  if (!document) {
    DomRuntime* runtime = GetDomRuntime();
    if (!runtime) return STATUS_ERROR;
    RETURN_IF_ERROR(DomXMLDocument::Make(*runtime, nullptr, true, document));
  }
  response_document_ = document->GetEngineObject();
  return STATUS_OK;
}

// Methods.

DomResult<void> DomXMLHttpRequest::open(const DomCall& call, WideView method, WideView url,
                                        std::optional<bool> asynchronous, std::optional<WideView> user,
                                        std::optional<WideView> password) {
  // Only methods that go out as they are named: anything else would be sent as some other request.
  if (!DomHTTPRequest::IsKnownMethod(method)) return DomExceptionCode::Syntax;

  // A new request starts from nothing: the old load stops, and what it left is forgotten.
  StopLoad();
  status_ = 0;
  status_text_.clear();
  user_name_.reset();
  password_.reset();
  asynchronous_ = asynchronous.value_or(true);
  if (user) user_name_ = WideString(*user);
  if (password) password_ = WideString(*password);

  DomRuntime* runtime = GetDomRuntime();
  request_ = runtime ? DomHTTPRequest::Make(*runtime, url, method) : nullptr;
  // With no request, send() does nothing and setRequestHeader() raises InvalidState until a later
  // open() succeeds.
  if (!request_) return DomFailure::NoMemory();
  response_text_.clear();
  response_document_ = nullptr;
  response_headers_.reset();
  if (RanOutOfMemory(SetReadyState(kOpened, CurrentThread(call)))) return DomFailure::NoMemory();
  return {};
}

EsExportedValue DomXMLHttpRequest::ResponseDocumentValue() const {
  return response_document_ ? EsExportedValue(response_document_) : EsExportedValue(nullptr);
}

DomResult<void> DomXMLHttpRequest::PrepareBody(const DomCall& call, const EsExportedValue& body_value) {
  DomHTTPRequest& request = *request_;
  // Both parts are needed: a user name without a password sends no credentials.
  if (user_name_ && password_) {
    const NarrowString credentials = MakeBasicCredentials(ToUtf8(*user_name_), ToUtf8(*password_));
    if (!credentials.empty()) request.SetHeader(u"Authorization", WidenBytes(credentials));
  }
  DomHTTPOutputStream* output = request.output_stream();
  if (!output) return {};
  WideString body;
  // A string goes out as it stands, an object has to be a node, and any other value, such as null
  // or a number, sends an empty body.
  if (const WideString* text = AsString(body_value)) body = *text;
  if (EsObject* object = AsObject(body_value)) {
    // A node goes out as the XML text that a serializer writes of it.
    DomObject* node = DomObject::FromEngineObject(object);
    if (!node || !node->Is(DomKind::Node)) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
    if (!DomObject::CheckRuntimeAccess(*node, call.Caller())) return DomFailure::Failed();
    DomLSSerializer* serializer = DomLSSerializer::Make(environment_);
    if (!serializer) return DomFailure::NoMemory();
    const Status written = serializer->Serialize(static_cast<DomNode&>(*node), std::nullopt, body);
    if (written == STATUS_NO_MEMORY) return DomFailure::NoMemory();
    if (IsError(written)) {
      EsExportedValue thrown;
      const EsCallResult answer = DomLSException::Throw(*serializer, LsExceptionCode::Serialize, thrown);
      return DomFailure::FromAnswer(answer, std::move(thrown));
    }
  }
  if (IsError(output->SetText(body))) return DomFailure::NoMemory();
  return {};
}

EsExportedValue DomXMLHttpRequest::EndWithoutLoad(const Url& url, bool blocks, EsThread* thread) {
  blocked_thread_ = nullptr;
  loader_.reset();
  load_ended_ = true;
  IgnoreStatus(MakeResponseDocument(url, false));
  IgnoreStatus(SetReadyState(kDone, thread));
  return blocks ? ResponseDocumentValue() : EsExportedValue();
}

DomResult<EsExportedValue> DomXMLHttpRequest::StartLoad(const Url& url, const Url& origin, bool blocks,
                                                        EsThread* thread) {
  loader_ = std::make_unique<LSLoader>(static_cast<LSLoaderClient&>(*this), environment_);
  load_ended_ = false;
  // Set before Start, since a load may end inside it and OnLoadEnded clears this pointer to say
  // so.
  if (blocks) blocked_thread_ = thread;
  const Status started = loader_->Start(url, origin);
  if (RanOutOfMemory(SetReadyState(kSent, thread))) return DomFailure::NoMemory();
  if (IsError(started)) return EndWithoutLoad(url, blocks, thread);
  UpdateKeepAlive();
  if (!blocks) return EsExportedValue(nullptr);
  // The load may have ended while it started, as a local one may.
  if (!blocked_thread_) return ResponseDocumentValue();
  // The thread blocks first; the call then answers with a suspension that carries this object, and
  // continues in ResumeSend once UnblockSender has released the thread.
  thread->Block(EsThread::BlockType::ExternalOperation);
  return DomFailure::Suspend(*GetEngineObject());
}

DomResult<EsExportedValue> DomXMLHttpRequest::ResumeSend(const DomCall& call, DomXMLHttpRequest& self) {
  // A call resumed too early suspends again. Afterwards the answer is the document, or null when
  // abort() cut the load short.
  if (self.blocked_thread_) return DomFailure::Suspend(*self.GetEngineObject());
  if (self.EffectiveState() < kSent) IgnoreStatus(self.SetReadyState(kSent, CurrentThread(call)));
  return self.ResponseDocumentValue();
}

DomResult<EsExportedValue> DomXMLHttpRequest::send(const DomCall& call, const EsExportedValue& body) {
  EsThread* thread = CurrentThread(call);
  // Without a preceding open(), or once the request is sent, the call does nothing and raises
  // nothing.
  if (EffectiveState() != kOpened || !request_) return EsExportedValue();
  // The state has not changed yet, so a body that cannot be made leaves the request opened and
  // send() can be called again.
  DOM_RETURN_IF_FAILED(PrepareBody(call, body));
  const Url& origin = environment_.GetOriginUrl();
  Url url;
  const Status prepared = request_->PrepareUrl(url, DomHTTPRequest::BaseUrlOf(environment_));
  if (RanOutOfMemory(prepared)) return DomFailure::NoMemory();

  const bool allowed =
      IsOk(prepared) && CheckSecurity(SecurityCheck::Load, {.url = origin, .environment = &environment_},
                                      SecurityCheckContext::FromUrl(url));
  const bool blocks = !asynchronous_ && thread && allowed;
  if (!blocks && thread && !sender_listener_) {
    // Installed before the first SetReadyState below, so that the states of a send that does not
    // block are parked until the calling script ends. This class keeps only a plain pointer, which
    // the listener clears itself when it fires. One listener serves several sends of the same
    // script.
    sender_listener_ = new SenderListener(*this);
    thread->AddListener(*sender_listener_);
  }
  // An address that makes no request, such as one that does not parse, fails as a load that cannot start does.
  if (IsError(prepared)) {
    if (RanOutOfMemory(SetReadyState(kSent, thread))) return DomFailure::NoMemory();
    return EndWithoutLoad(url, false, thread);
  }
  if (!allowed) {
    IgnoreStatus(SetReadyState(kSent, thread));
    EsExportedValue thrown;
    const EsCallResult answer = CallThrowException("Error", WideView(), 0, thrown);
    return DomFailure::FromAnswer(answer, std::move(thrown));
  }
  return StartLoad(url, origin, blocks, thread);
}

DomResult<void> DomXMLHttpRequest::abort() {
  StopLoad();
  // Written directly and not through SetReadyState, so no handler hears of it. The old response
  // text stays in place, but it cannot be read below state 3 and open() clears it.
  ready_state_ = kUnsent;
  UpdateKeepAlive();
  return {};
}

DomResult<WideString> DomXMLHttpRequest::getAllResponseHeaders() {
  if (ready_state_ < kReceiving) return DomExceptionCode::InvalidState;
  return response_headers_.value_or(WideString());
}

DomResult<WideString> DomXMLHttpRequest::getResponseHeader(WideView name) {
  if (ready_state_ < kReceiving) return DomExceptionCode::InvalidState;
  return WideString(response_headers_ ? FindHeaderValue(*response_headers_, name) : WideView());
}

DomResult<void> DomXMLHttpRequest::setRequestHeader(WideView name, WideView value) {
  // The effective state is asked, so headers can be set even while state 1 is still parked behind
  // a running handler.
  if (EffectiveState() != kOpened || !request_) return DomExceptionCode::InvalidState;
  if (request_->SetHeader(name, value) == HeaderRefusal::Invalid) return DomExceptionCode::Syntax;
  return {};
}

namespace {

// send has a second entry, ResumeSend, for a synchronous call that was suspended. overrideMimeType
// is bound to a no-op, so scripts can call it without effect.
constexpr DomMethod kMethods[] = {
    DomBind<&DomXMLHttpRequest::open, "ssb--", "ss">("open"),
    DomBind<&DomXMLHttpRequest::send, "", "", DomOrigin::Checked, &DomXMLHttpRequest::ResumeSend>("send"),
    DomBind<&DomXMLHttpRequest::abort, "", "">("abort"),
    DomBind<&DomXMLHttpRequest::getAllResponseHeaders, "", "">("getAllResponseHeaders"),
    DomBind<&DomXMLHttpRequest::getResponseHeader, "", "s">("getResponseHeader"),
    DomBind<&DomXMLHttpRequest::setRequestHeader, "ss-", "ss">("setRequestHeader"),
    {DomNativeNoOp, "overrideMimeType", "-"},
};

}  // namespace

DomPrototypeMethods DomXhrPrototypeMethods() { return {.methods = kMethods}; }

}  // namespace torvi
