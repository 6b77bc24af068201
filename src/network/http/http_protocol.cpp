/*
 * Runs one connection to an HTTP server or proxy and the queue of requests assigned to it.
 * Responses arrive in the order of the queue, so the front entry is the one being answered, and
 * later entries may already be written when pipelining is allowed. SendQueuedRequests writes
 * heads, ProcessReceivedData passes input to Consume, and FinishResponse moves on to the next
 * entry. An entry whose request is null stands for an abandoned request whose response still has
 * to be read past. Once closing_ is set no request is accepted, and RequeueRequests hands those
 * that cannot be served here back to record_.
 */
#include "network/http/http_protocol.h"

#include <algorithm>

#include "foundation/core/status_condition.h"
#include "foundation/time/clock.h"
#include "network/http/http_request.h"
#include "network/http/http_server_record.h"
#include "network/http/http_tunnel.h"
#include "network/network_manager.h"
#include "prefs/collections/network_prefs.h"

namespace torvi {
namespace {

using Step = HttpResponseReader::Step;

// The fifth failed attempt is final, since the counter is raised before it is compared: 3 becomes
// 4 and the request is tried again, 4 becomes 5 and it fails.
constexpr int kMaxAttempts = 5;
constexpr uint32_t kContinueWaitMs = 1500;
constexpr uint32_t kFinalResponseWaitMs = 40'000;
// The time limits below are tested only at this interval, so they can be noticed up to about three
// seconds late.
constexpr uint32_t kWatchdogIntervalMs = 3000;
constexpr double kStalledPipelineMs = 6000;
constexpr double kIdleLifetimeMs = 120'000;
/// How long a response that announced an empty body and a closing connection waits for a body to begin.
constexpr uint32_t kEmptyBodyWaitMs = 1000;
/// Reading this much of an unwanted body is cheaper than a new connection.
constexpr uint64_t kLargestDiscardedBody = 16 * 1024;
/// After this many reads the other messages get their turn.
constexpr int kReadsPerEvent = 16;

UrlError ProxyErrorFor(UrlError error) {
  switch (error) {
    case UrlError::HostNotFound: return UrlError::ProxyNotFound;
    case UrlError::NetworkUnavailable: return UrlError::ProxyUnavailable;
    case UrlError::ConnectionRefused: return UrlError::ProxyRefused;
    case UrlError::ConnectFailed: return UrlError::ProxyConnectFailed;
    default: return error;
  }
}

/// Whether the connection just ended, as opposed to being refused by a link below.
bool IsLostConnection(UrlError error) {
  return error == UrlError::None || error == UrlError::ConnectionLost || error == UrlError::ConnectionTimedOut;
}

}  // namespace

HttpProtocol::HttpProtocol(HttpServerRecord& record, const HttpTunnel* tunnel)
    : record_(record), tunnel_(tunnel), last_activity_ms_(GetRuntimeMS()) {
  watchdog_.Start(kWatchdogIntervalMs);
}

void HttpProtocol::Guarded(void (HttpProtocol::*step)()) {
  // An error raised by the step comes back as a status here, so it ends this connection and fails
  // the current request instead of passing on to the caller.
  const Status status = TrapFrame::Run([&] { (this->*step)(); });
  RecordStatusCondition(status);
  if (IsError(status)) Close(UrlError::Internal);
}

// The queue.

bool HttpProtocol::CanAcceptRequest() const {
  // Without a maximum announced by the server, the number of requests is not limited. The count
  // covers all requests ever added, including those removed again.
  if (closing_ || (keep_alive_maximum_ && requests_assigned_ >= keep_alive_maximum_)) return false;
  // Nothing is made to wait behind an upload or a form.
  return std::ranges::none_of(queue_,
                              [](const Entry& entry) { return entry.request && entry.request->HasSideEffects(); });
}

size_t HttpProtocol::CountRequests() const {
  return static_cast<size_t>(std::ranges::count_if(queue_, [](const Entry& entry) { return entry.request; }));
}

void HttpProtocol::AddRequest(HttpRequest& request) {
  queue_.push_back({&request});
  request.protocol_ = this;
  ++requests_assigned_;
  // A connection may have been idle for up to two minutes. Without a fresh start time the watchdog
  // would count that as silence of the new request.
  if (queue_.size() == 1) last_activity_ms_ = GetRuntimeMS();
  SetIdle(false);
  // Before the connection is established the request just waits in the queue;
  // ConnectionEstablished sends it.
  if (established_) send_timer_.Start(0);
  request.SetProgressInformation(ProgressKind::RequestQueued, 0, record_.peer_.server->DisplayName());
}

void HttpProtocol::RemoveRequest(HttpRequest& request) {
  const auto entry = std::ranges::find(queue_, &request, &Entry::request);
  if (entry == queue_.end()) return;
  if (entry->stage == Stage::Unwritten) {
    queue_.erase(entry);
    // An established connection with nothing left to do may still become idle and be used again;
    // one that is still connecting is given up.
    if (queue_.empty()) established_ ? send_timer_.Start(0) : Close(UrlError::None);
    return;
  }
  // The entry itself must stay, because the response to a written request will still arrive and
  // has to be told apart from those behind it.
  entry->request = nullptr;
  if (entry != queue_.begin()) return RequeueRequests(static_cast<size_t>(entry - queue_.begin()) + 1);
  // The rest of a wanted body would hold up the requests behind it for as long as the server takes to send it.
  const bool drains = !request.body_wanted_ && entry->stage == Stage::Written &&
                      reader_.BodyBytesLeft().value_or(UINT64_MAX) <= kLargestDiscardedBody;
  // Draining needs a known remainder of at most 16384 bytes; an unknown length counts as too much.
  // Closing sends the requests behind this one elsewhere.
  if (!drains) Close(UrlError::None);
}

size_t HttpProtocol::CountUnwrittenRequests() const {
  if (queue_.empty()) return 0;
  // The front entry is not counted even if it is unwritten, because it is next on this connection.
  // TakeUnsentRequest relies on the same range.
  return static_cast<size_t>(std::ranges::count(queue_.begin() + 1, queue_.end(), Stage::Unwritten, &Entry::stage));
}

HttpRequest* HttpProtocol::TakeUnsentRequest() {
  if (CountUnwrittenRequests() == 0) return nullptr;
  const auto entry = std::ranges::find(queue_.begin() + 1, queue_.end(), Stage::Unwritten, &Entry::stage);
  HttpRequest* request = entry->request;
  queue_.erase(entry);
  request->protocol_ = nullptr;
  return request;
}

void HttpProtocol::MarkClose() {
  closing_ = true;
  if (queue_.empty()) Close(UrlError::None);
}

void HttpProtocol::SetProgressInformation(ProgressKind kind, uint64_t number, WideView text) {
  // This kind is a command rather than a report, and the number 0 extends it to the server's other
  // connections.
  if (kind == ProgressKind::FinishConnection) return FinishConnection(number == 0);
  if (HttpRequest* request = Current()) request->SetProgressInformation(kind, number, text);
}

void HttpProtocol::FinishConnection(bool others_too) {
  closing_ = true;
  // The request in front is the one this connection is for, written or not; those queued behind it that have not
  // left go to other connections.
  const auto unwritten = std::find_if(queue_.begin() + (queue_.empty() ? 0 : 1), queue_.end(),
                                      [](const Entry& entry) { return entry.stage == Stage::Unwritten; });
  // Requests are written in queue order, so everything behind the first unwritten entry is
  // unwritten too. If there is none, the index equals the queue's size and nothing moves.
  RequeueRequests(static_cast<size_t>(unwritten - queue_.begin()));
  if (others_too) record_.ResetConnections(this);
}

MessageHandler* HttpProtocol::RequestingHandler() const { return Current() ? Current()->RequestingHandler() : nullptr; }

NarrowString HttpProtocol::PageAddress() const { return Current() ? Current()->Target().Address() : NarrowString(); }

// Writing.

void HttpProtocol::ConnectionEstablished() {
  established_ = true;
  // A link below may have connected anew; what was written to the old connection is gone.
  std::erase_if(queue_, [](const Entry& entry) { return !entry.request; });
  // Assigning a new entry resets the stage and the pipelined mark, so that SendQueuedRequests
  // writes the request again from its head.
  for (Entry& entry : queue_) entry = {entry.request};
  SendQueuedRequests();
}

void HttpProtocol::RequestMoreData() {
  if (!queue_.empty() && queue_.front().stage == Stage::SendingBody) WriteBodyPiece(queue_.front());
}

void HttpProtocol::SendQueuedRequests() {
  // There is no return here, because BecomeIdle may take over a request from record_, which the
  // loop then writes. If it closes the connection instead, the queue is empty and nothing is sent.
  if (queue_.empty()) BecomeIdle();
  // Heads that go out together leave in one write, so that a pipeline costs no more packets than it must.
  NarrowString heads;
  for (size_t index = 0; index < queue_.size(); ++index) {
    Entry& entry = queue_[index];
    if (entry.stage != Stage::Unwritten) continue;
    // Stopping at the first entry that may not be pipelined, rather than skipping it, keeps the
    // order in which responses will be matched.
    if (index > 0 && !MayPipeline(queue_[index - 1], entry)) break;
    entry.pipelined = index > 0;
    // The reader must be set up for the front request before its answer can come. For pipelined
    // entries TurnToNextRequest does this when they reach the front.
    if (index == 0) BeginResponse();
    WriteHead(entry, heads);
  }
  if (heads.empty()) return;
  SendData(AsBytes(heads));
  Wipe(heads);
}

bool HttpProtocol::MayPipeline(const Entry& ahead, const Entry& entry) const {
  const HttpServerKnowledge& server = record_.knowledge_;
  if (!server.IsKnownHttp11() || !server.pipelining || !server.persistent || server.never_persistent ||
      !server.reliable)
    return false;
  const auto is_simple = [](const Entry& candidate) {
    const HttpRequest* request = candidate.request;
    // A null request is not simple, so nothing is written behind an abandoned one. A request that
    // has failed before is sent on its own.
    return request && !request->HasSideEffects() && !request->body_ && request->failed_attempts_ == 0;
  };
  return is_simple(ahead) && is_simple(entry);
}

void HttpProtocol::WriteHead(Entry& entry, NarrowString& heads) {
  HttpRequest& request = *entry.request;
  NarrowString head = request.ComposeHeaders(record_);
  const bool has_body = request.body_ && !request.body_->AtEnd();
  // Waiting for the go-ahead comes before sending the body. An upload with nothing left to read
  // counts as written at once.
  entry.stage = request.expects_continue_ ? Stage::AwaitingContinue : has_body ? Stage::SendingBody : Stage::Written;
  if (request.expects_continue_) continue_timer_.Start(kContinueWaitMs);
  // A pipelined head does not restart the clock, or new requests could hide that the front one has
  // gone unanswered.
  if (!entry.pipelined) last_activity_ms_ = GetRuntimeMS();
  heads += head;
  Wipe(head);
  request.SetProgressInformation(ProgressKind::RequestSent, 0, record_.peer_.server->DisplayName());
}

void HttpProtocol::WriteBodyPiece(Entry& entry) {
  UploadStream& body = *entry.request->body_;
  ByteVector piece(NetworkBufferBytes());
  const size_t size = body.Read(piece);
  // The stage decides whether RequestMoreData sends another piece, so it becomes Written together
  // with the last one.
  entry.stage = body.AtEnd() ? Stage::Written : Stage::SendingBody;
  last_activity_ms_ = GetRuntimeMS();
  SendData(ByteView(piece).first(size));
  Wipe(piece);
  SetProgressInformation(ProgressKind::BytesSent, size);
  if (body.AtEnd()) SetProgressInformation(ProgressKind::UploadComplete);
}

void HttpProtocol::OnContinueTimeOut() {
  if (!Current()) return;
  // One timer serves two waits. While the go-ahead is awaited, running out means the server
  // ignores the expectation, and the body is sent anyway. Later it limits the wait for the final
  // response, which is extended as long as the upload is still under way.
  if (queue_.front().stage == Stage::AwaitingContinue) {
    record_.knowledge_.answers_expect = false;
    return WriteBodyPiece(queue_.front());
  }
  if (queue_.front().stage == Stage::SendingBody) return continue_timer_.Start(kFinalResponseWaitMs);
  record_.SetNonCompliant100Continue();
  Close(UrlError::NoFinalResponse);
}

// Reading.

void HttpProtocol::BeginResponse() {
  const HttpRequest& request = *Current();
  // Only the first response on a connection may be of the ancient kind, and only while the server
  // is not known to speak HTTP/1.1.
  const bool may_be_ancient = responses_finished_ == 0 && !record_.knowledge_.IsKnownHttp11();
  reader_ = HttpResponseReader({request.Method(), request.Target().SpeaksToProxy(), may_be_ancient});
  delay_reported_ = false;
  empty_body_wait_.Stop();
}

void HttpProtocol::ProcessReceivedData() {
  const std::span<uint8_t> buffer = NetworkManager::Get().ReadBuffer();
  // The same buffer is filled by each read, so Consume has to deal with the input before the next
  // one. Consume may also stop the connection, which ends the loop.
  for (int reads = 0; reads < kReadsPerEvent && !stopped_; ++reads) {
    const size_t size = ReadData(buffer);
    if (size == 0) return;
    last_activity_ms_ = GetRuntimeMS();
    Consume(AsText(buffer.first(size)));
  }
}

void HttpProtocol::Consume(std::string_view input) {
  while (!stopped_) {
    // Stray line ends between responses are tolerated; anything else closes the connection, and
    // unwritten requests are tried elsewhere.
    if (queue_.empty() || queue_.front().stage == Stage::Unwritten) {
      // Nobody asked for this, so the stream is out of step.
      if (input.find_first_not_of("\r\n") != input.npos) Close(UrlError::None);
      return;
    }
    std::string_view body;
    switch (reader_.Read(input, body)) {
      case Step::NeedMoreData: return;
      case Step::Error: return HandleFormatError();
      case Step::Head: reader_.HasFinalHead() ? HandleFinalHead() : HandleInterimResponse(); break;
      case Step::Body:
        // The body of an abandoned request is read and dropped, which is how the connection is
        // drained for the next one.
        if (HttpRequest* request = Current()) request->ReceiveBody(AsBytes(body));
        break;
      case Step::Finished: FinishResponse(); break;
    }
  }
}

void HttpProtocol::HandleInterimResponse() {
  Entry& entry = queue_.front();
  if (reader_.Info().status != kHttpContinue || !entry.request->body_) return;
  // From the first go-ahead on, the final answer has a time of its own to come, whether the body waited for it or
  // had already set off.
  const bool awaiting = entry.stage == Stage::AwaitingContinue;
  // Further 100 responses do not extend a wait that is already running.
  if (!awaiting && continue_timer_.IsRunning()) return;
  continue_timer_.Start(kFinalResponseWaitMs);
  SetProgressInformation(ProgressKind::ContinueReceived);
  if (awaiting) WriteBodyPiece(entry);
}

void HttpProtocol::HandleFinalHead() {
  const HttpResponseInfo& response = reader_.Info();
  continue_timer_.Stop();
  record_.LearnFrom(response);
  if (response.keep_alive_maximum && !keep_alive_maximum_) keep_alive_maximum_ = response.keep_alive_maximum;
  // Marking the entry as written keeps RequestMoreData from sending more of the body. If the final
  // response came before the upload was complete, the server could take the rest for a new
  // request, so the connection is not used again.
  const bool body_cut_short = std::exchange(queue_.front().stage, Stage::Written) != Stage::Written;
  const bool old_proxy = record_.is_proxy_ && !NetworkPrefs::Get().Boolean(NetworkPref::EnableHttp11ForProxy);
  // The requests behind this one will get no answer here and move to other connections. Otherwise
  // the send timer gives them another chance to be pipelined, now that record_ has learned from
  // this response.
  if (response.closes_connection || record_.knowledge_.never_persistent || body_cut_short || old_proxy)
    RequeueRequests(1);
  else if (queue_.size() > 1)
    send_timer_.Start(0);
  if (response.doubts_empty_body) empty_body_wait_.Start(kEmptyBodyWaitMs);
  Current()->ReceiveHead(response, GetSecurityInfo());
}

void HttpProtocol::HandleFormatError() {
  record_.CountFailure();
  // On a reused connection the garbage may be the tail of the response before.
  HttpRequest* request = Current();
  const bool may_be_leftover = request && responses_finished_ > 0 && !request->response_identity_;
  // Closing without an error leaves the request in the queue, from where Close requeues it. A
  // request with side effects is not repeated and fails with BadResponse.
  if (may_be_leftover && !request->HasSideEffects() && ++request->failed_attempts_ < kMaxAttempts)
    return Close(UrlError::None);
  Close(UrlError::BadResponse);
}

void HttpProtocol::FinishResponse() {
  HttpRequest* request = queue_.front().request;
  // Copied because TurnToNextRequest replaces the reader, and with it the response information,
  // before the request is told.
  const ParameterList trailers = reader_.Info().trailers;
  queue_.pop_front();
  ++responses_finished_;
  if (request) request->protocol_ = nullptr;
  Guarded(&HttpProtocol::TurnToNextRequest);
  // Comes last, when the queue and the reader already belong to the next request and this one is
  // detached.
  if (request) request->Finish(trailers);
}

void HttpProtocol::TurnToNextRequest() {
  // An empty queue closes the connection only if it was already closing. An abandoned request in
  // front closes it in any case, rather than reading a response nobody wants.
  if (queue_.empty() ? closing_ : !Current()) return Close(UrlError::None);
  if (Current()) BeginResponse();
  send_timer_.Start(0);
}

// Ending.

void HttpProtocol::BecomeIdle() {
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  if (!CanAcceptRequest() || prefs.Boolean(NetworkPref::NoConnectionKeepalive) ||
      prefs.Boolean(NetworkPref::OfflineMode))
    return Close(UrlError::None);
  // Before going idle, the connection offers itself to record_, which may have a request for it.
  if (HttpRequest* request = record_.Rebalance()) return AddRequest(*request);
  SetIdle(true);
}

void HttpProtocol::OnWatchdog() {
  watchdog_.Start(kWatchdogIntervalMs);
  const double quiet_ms = GetRuntimeMS() - last_activity_ms_;
  if (!Current()) {
    // An idle connection may be quiet for 120 seconds, but one still draining an abandoned
    // response only for 6.
    if (quiet_ms > (queue_.empty() ? kIdleLifetimeMs : kStalledPipelineMs)) Close(UrlError::None);
    return;
  }
  if (established_ && quiet_ms > kStalledPipelineMs) {
    // Silence after pipelining is counted against the server, and all requests are tried again
    // elsewhere. If the front request was sent on its own it keeps waiting, and only those behind
    // it leave.
    if (queue_.front().pipelined && !reader_.HasReceivedAnything()) {
      record_.CountFailure();
      return Close(UrlError::None);
    }
    if (queue_.size() > 1) RequeueRequests(1);
  }
  // A response that has fallen silent is late whether or not its head came; one that is still arriving is not, since
  // a script cut off there would run half.
  const double delayed_ms = NetworkPrefs::Get().Integer(NetworkPref::HttpLoadingDelayedTimeout) * 1000.0;
  // The flag is set only when the limit is passed, so the delay is reported once per response;
  // BeginResponse clears it.
  if (quiet_ms > delayed_ms && !std::exchange(delay_reported_, true))
    SetProgressInformation(ProgressKind::LoadingDelayed);
}

/// A server that keeps the connection open after announcing an empty body is taken at its word. Once a body has begun,
/// it ends with the connection.
void HttpProtocol::OnEmptyBodyWaitOver() {
  if (!Current() || !reader_.HasReceivedBody()) ConnectionClosed(UrlError::None);
}

void HttpProtocol::ConnectionClosed(UrlError error) {
  closing_ = true;
  if (const HttpResponseInfo* challenge = tunnel_ ? tunnel_->Challenge() : nullptr; challenge && Current()) {
    HttpRequest* request = Current();
    // Taken off the queue before Close, which would otherwise requeue it. The request learns of
    // the challenge only after the connection is gone.
    queue_.pop_front();
    request->protocol_ = nullptr;
    Close(UrlError::None);
    return request->ReportTunnelChallenge(*challenge);
  }
  if (error == UrlError::None) {
    // A body without a length ends with the connection, so the reader is told of the end and then
    // run once more on empty input to finish the response. If that does not stop the connection,
    // the front request was interrupted.
    reader_.EndOfStream();
    Consume({});
  }
  if (!stopped_) Close(Current() ? VerdictOn(queue_.front(), error) : UrlError::None);
}

/// The error with which the request that the connection's end interrupted fails; None to try it again.
UrlError HttpProtocol::VerdictOn(const Entry& entry, UrlError error) {
  HttpRequest& request = *entry.request;
  if (!IsLostConnection(error)) return request.Target().proxy ? ProxyErrorFor(error) : error;
  const bool written = entry.stage != Stage::Unwritten;
  if (written && reader_.HasFinalHead()) {
    if (queue_.size() > 1 && queue_[1].pipelined) record_.CountFailure();
    // With the head already delivered, a retry is possible only if the server is still thought
    // reliable and the request can be repeated after a partial body.
    if (!record_.knowledge_.reliable || !request.CanRepeatAfterShortBody()) return UrlError::IncompleteBody;
  } else if (written && (request.HasSideEffects() || request.Method() == HttpMethod::Options)) {
    // The server may have acted on a request with side effects before the connection broke, so it
    // is not sent twice. An unwritten one can still be repeated.
    return UrlError::ConnectionLost;
  }
  if (++request.failed_attempts_ < kMaxAttempts) {
    request.SetProgressInformation(ProgressKind::RequestRepeated);
    return UrlError::None;
  }
  if (!established_) return request.Target().proxy ? UrlError::ProxyConnectFailed : UrlError::ConnectFailed;
  // From now on MayPipeline refuses this server, and a short body is no longer answered with a
  // retry.
  record_.knowledge_.reliable = false;
  return UrlError::RepeatedFailure;
}

void HttpProtocol::RequeueRequests(size_t from) {
  // Set before any request is handed back, so that CanAcceptRequest refuses to take it on this
  // connection again.
  closing_ = true;
  while (queue_.size() > from) {
    const auto entry = queue_.begin() + static_cast<ptrdiff_t>(from);
    HttpRequest* request = entry->request;
    queue_.erase(entry);
    if (!request) continue;
    // Must precede StartRequest, because a connection that accepts the request sets this pointer
    // to itself.
    request->protocol_ = nullptr;
    record_.StartRequest(*request);
  }
}

void HttpProtocol::Close(UrlError failure) {
  if (stopped_) return;
  HttpRequest* failed = failure == UrlError::None ? nullptr : Current();
  if (failed) {
    // Detaching the failed request makes RequeueRequests skip it; without a failure the current
    // request is requeued with the others.
    queue_.front().request = nullptr;
    failed->protocol_ = nullptr;
  }
  // The base class is called directly because HttpProtocol::Stop would clear the queue before its
  // requests could be requeued.
  ProtocolComm::Stop();
  RequeueRequests(0);
  record_.RemoveConnection(*this);
  // After RemoveConnection only this local pointer is used, no member of the connection.
  if (failed) failed->Fail(failure);
}

void HttpProtocol::Stop() {
  // Unlike Close, this neither requeues nor fails the requests; they are only detached, and what
  // becomes of them is left to the caller.
  stopped_ = closing_ = true;
  for (const Entry& entry : queue_)
    if (entry.request) entry.request->protocol_ = nullptr;
  queue_.clear();
  send_timer_.Stop();
  continue_timer_.Stop();
  watchdog_.Stop();
  empty_body_wait_.Stop();
  ProtocolComm::Stop();
}

}  // namespace torvi
